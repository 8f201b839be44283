// The image file utilities export.
#pragma once

#include "BitmapConverter.h"
#include "PelluxTagProbeWrapper.h"
#include "QuobeTagProbeWrapper.h"

#include <PictureKit/IPictureKit.h>
#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/Singleton.h>
#include <qvl/helpers/Logger.h>
#include <qvl/ObjectImpl.h>
#include <qvl/interfaces/IPlugin.h>
#include <qvl/interfaces/ISerializer.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace PictureKit {

// Reads, writes and converts images, and keeps the state that those jobs share. OnImportsLoaded
// comes before other work: it builds the bitmap converter, fills the colour table and creates the
// two tag probe wrappers, which OnShutdown drops again. Image reads and writes refuse null
// pointers and then run a throwing body inside RunInternalFunction, which turns exceptions into
// status codes. JPEG files go through the Pellux wrapper when read as one image; other formats and
// side-by-side pairs go through the bitmap converter. Conversions that take a factory return their
// status directly.
class CPictureKit : public IPictureKit3,
                    public qvl::Singleton<CPictureKit, IPictureKit3>,
                    public qvl::IImportsContainer,
                    public qvl::ImportsContainerImpl<CPictureKit>,
                    public qvl::ObjectImpl {
public:
    // Installs the message handlers of FreeImage and libtiff and sets up Exiv2's XMP parser, all
    // of which are process-wide settings.
    CPictureKit();
    ~CPictureKit() override;

    QVL_IMPLEMENT_OBJECT(CPictureKit)
    QVL_IMPLEMENT_IMPORTS_STORAGE(CPictureKit)
    QVL_CLASS_ID("com.velquor.vk.CPictureKit/1.2")
    int QueryInterface(const char* id, void** out) override;
    // Reads the library folder once, so a SetLibraryFolder call made later does not move wrappers
    // that exist already.
    int OnImportsLoaded() override;
    int OnShutdown() override;

    // Import accessors; null (with the import diagnostics) when absent.
    static qvl::Ref<qvl::ILogger> Logger() { return GetImport<qvl::ILogger>("Logger"); }
    static qvl::Ref<qvl::IImageFactory> GetImageFactory() { return GetImport<qvl::IImageFactory>("ImageFactory"); }
    static qvl::Ref<qvl::ISerializerFactory> GetSerializerFactory()
    {
        return GetImport<qvl::ISerializerFactory>("SerializerFactory");
    }
    static qvl::Ref<qvl::IStringFactory> GetStringFactory() { return GetImport<qvl::IStringFactory>("StringFactory"); }
    static qvl::Ref<qvl::IFactory> GetSimpleMapFactory() { return GetImport<qvl::IFactory>("SimpleMapFactory"); }

    // The folder that the outside libraries are loaded from; the program's
    // folder unless set before the imports are loaded.
    void SetLibraryFolder(const std::string& folder) { m_libraryFolder = folder; }

    int ReadImage(const char* path, qvl::IImage** image, int format, int orientation) override;
    int ReadSideBySideImage(const char* path, qvl::IImage** left, qvl::IImage** right, int format,
                            int orientation) override;
    int WriteImage(const char* path, qvl::IConstImage* image, int quality) override;
    int WriteSideBySideImage(const char* path, qvl::IConstImage* left, qvl::IConstImage* right, int quality) override;
    // The two arguments describe the pixels as they lie in memory; the image's own format and
    // orientation are the target. An image that states BGR, passed with IF_RGB, gets its bytes
    // swapped in place and keeps its label. Only 8-bit RGB and BGR are converted.
    int ConvertImage(int actualFormat, int actualOrientation, qvl::IImage* image) override;
    int ReadImageMetadata(const char* path, qvl::ISimpleMap** metadata) override;
    int WriteImageMetadata(const char* path, qvl::ISimpleMap* metadata) override;
    int ReadImageMetadata(const char* path, qvl::ISimpleMap** metadata, const char* key) override;
    int WriteImageMetadata(const char* path, qvl::ISimpleMap* metadata, bool compressed, bool encrypted,
                           const char* key) override;
    int ReadImageWithFactory(const char* path, qvl::IImageFactory* factory, qvl::IImage** image,
                             qvl::ISimpleMap** metadata, int format, int orientation) override;
    int ConvertToConstImage(qvl::IImageFactory* factory, qvl::IConstImage* image, int format,
                            qvl::IConstImage** out) override;
    int ConvertToImage(qvl::IImageFactory* factory, qvl::IConstImage* image, int format, qvl::IImage** out) override;
    int GetConstImageInFormat(qvl::IImageFactory* factory, qvl::IImageBase* image, int format,
                              qvl::IConstImage** out) override;
    // An image that is mutable and in the wanted format already is returned itself with a new
    // reference, so writing to the result then changes the input. ConvertToImage makes a separate
    // image instead.
    int GetImageInFormat(qvl::IImageFactory* factory, qvl::IImageBase* image, int format, qvl::IImage** out) override;

    // Runs the work of a file operation: its failures become the result, the
    // standard error stream and an ERROR log line. The plug-in's log lines
    // name their function without its class.
    int RunInternalFunction(const std::function<void()>& work);

    // Hands out a shared owner, so a wrapper in use outlives OnShutdown. The result is null before
    // OnImportsLoaded and after OnShutdown.
    std::shared_ptr<QuobeTagProbeWrapper> GetQuobeReader() const { return std::atomic_load(&m_quobe); }
    std::shared_ptr<PelluxTagProbeWrapper> GetPelluxReader() const { return std::atomic_load(&m_pellux); }

    // Metadata inside image files.
    qvl::Ref<qvl::ISimpleMap> ReadImageVKMetadataInternal(const std::string& path, const char* key);
    // ReadJpegBody passes false for pelluxAllowed, because that reader has run by then and
    // delivered no entries.
    void ReadImageMetadataInternal(const std::string& path, qvl::ISimpleMap** out, bool pelluxAllowed, const char* key);
    void WriteImageMetadataInternal(const std::string& path, qvl::ISimpleMap* metadata, bool compressed, bool encrypted,
                                    const char* key);
    std::string SerializeImageMetadata(qvl::ISimpleMap* metadata, bool compressed, bool encrypted, const char* key);
    std::string BuildQuobeUserComment(qvl::ISimpleMap* metadata);

private:
    // The conversions of either kind of image, each read through the
    // interface it answers.
    int ConvertAnyToImage(qvl::IImageFactory* factory, qvl::IImageBase* image, int format, qvl::IImage** out);
    int ConvertAnyToConstImage(qvl::IImageFactory* factory, qvl::IImageBase* image, int format, qvl::IConstImage** out);
    // Like the other bodies below, this one reports failure by throwing, so it must run inside
    // RunInternalFunction.
    void ReadImageBody(const char* path, qvl::IImageFactory* factory, qvl::IImage** image, qvl::ISimpleMap** metadata,
                       int format, int orientation);
    // Decodes the bytes of the JPEG file at path, read and probed already.
    void ReadJpegBody(const char* path, const std::string& bytes, qvl::IImageFactory* factory, qvl::IImage** image,
                      qvl::ISimpleMap** metadata, int format, int orientation);
    void ReadSideBySideBody(const char* path, qvl::IImage** left, qvl::IImage** right, int format, int orientation);
    void WriteSideBySideBody(const char* path, qvl::IConstImage* left, qvl::IConstImage* right, int quality);
    void WriteImageBody(const char* path, qvl::IConstImage* image, int quality);

    std::string m_libraryFolder;
    CBitmapConverter m_converter;
    // Maps a pair of source and target format to the cvtColor code, for example {IF_RGB, IF_GRAY}
    // to COLOR_RGB2GRAY. A pair that is not found makes the conversion return
    // STATUS_NOT_SUPPORTED; equal formats are copied before the lookup.
    std::map<std::pair<int, int>, int> m_colourTable;
    // Both wrappers are replaced with atomic_store and read with atomic_load; plain access would
    // race with OnShutdown on another thread.
    std::shared_ptr<QuobeTagProbeWrapper> m_quobe;
    std::shared_ptr<PelluxTagProbeWrapper> m_pellux;
};

}  // namespace PictureKit
