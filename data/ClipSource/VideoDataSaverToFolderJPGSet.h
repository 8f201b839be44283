// Saves every frame of a video into a folder as numbered JPEG files
// (image0.jpg, or image00.jpg ... for more frames), each with the frame's
// metadata. Frames are taken in mono layout through a controller of the
// saver's own, which stays the video's current controller, and written in
// parallel; afterwards the video has its cache mode again.
#pragma once

#include <vk/IDataSaverToFolder.h>
#include <vk/IVideoData.h>

#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/Singleton.h>
#include <qvl/helpers/Logger.h>
#include <qvl/ObjectImpl.h>
#include <qvl/interfaces/IPlugin.h>

#include <string>

namespace vk {

class CVideoDataSaverToFolderJPGSet : public IDataSaverToFolder,
                                      public qvl::IImportsContainer,
                                      public qvl::Singleton<CVideoDataSaverToFolderJPGSet, IDataSaverToFolder>,
                                      public qvl::ImportsContainerImpl<CVideoDataSaverToFolderJPGSet>,
                                      public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CVideoDataSaverToFolderJPGSet)
    QVL_IMPLEMENT_IMPORTS_CONTAINER(CVideoDataSaverToFolderJPGSet)
    QVL_CLASS_ID("com.velquor.vk.CVideoDataSaverToFolderJPGSet/1.0")

    int QueryInterface(const char* id, void** out) override;
    int SaveData(const char* folder, IData* data) override;

    // One frame into the folder; 0 when the image and its metadata were written.
    int SaveImageToFolder(const char* folder, IVideoData7* video, int index);
    // "image" + the index padded with zeros to the digits of the frame count + ".jpg".
    static std::string FileNameOf(int index, int frameCount);

private:
    int SaveFrames(const char* folder, IVideoData7* video);
};

}  // namespace vk
