// The Pellux reader: decodes JPEG files through JpgSerializer and turns the
// stage transform of their extra-data block into metadata entries.
#pragma once

#include <qvl/utils/NamedLibrary.h>

#include <qvl/interfaces/ISimpleMap.h>
#include <vk/IExDataSerializer.h>
#include <vk/IJpgSerializer.h>

#include <PictureKit/PictureLimits.h>

#include <opencv2/core.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace PictureKit {

using qvl::CNamedLibrary;

class PelluxTagProbeWrapper {
public:
    // Binds both libraries from the folder at once; a failed binding leaves
    // the reader unusable and is not retried.
    explicit PelluxTagProbeWrapper(const std::string& libraryFolder);
    ~PelluxTagProbeWrapper();

    bool IsReady() const { return m_ready; }
    int ReadMetadata(const char* fileName, qvl::ISimpleMap* metadata, const std::string& prefix);
    // image: 8-bit, one channel for grey pictures, else red, green, blue; rows
    // top first.
    int ReadAllJPG(const char* fileName, qvl::ISimpleMap* metadata, const std::string& prefix, int* width, int* height,
                   int* bytesPerPixel, cv::Mat& image);
    // The same over the bytes of a file that the caller has read already.
    int ReadAllJPGFromBytes(const std::string& bytes, qvl::ISimpleMap* metadata, int* width, int* height,
                            int* bytesPerPixel, cv::Mat& image);

    // The whole file; empty when it is no regular file, larger than
    // kMaxPictureFileBytes, or cannot be read in full.
    static std::string ReadFile(const char* fileName);

private:
    int Bind();
    int LoadJpeg(const void* bytes, size_t size, IJpgSerializer** out);
    void ReadExData(IJpgSerializer* codec, IExDataSerializer* container, qvl::ISimpleMap* metadata);

    // Declared before the entry points: unloaded after the objects are gone.
    CNamedLibrary m_jpgLibrary;
    CNamedLibrary m_exDataLibrary;
    MakeExDataSerializerFn m_makeExData = nullptr;
    MakeJpgSerializerFn m_makeJpg = nullptr;
    bool m_ready = false;
};

}  // namespace PictureKit
