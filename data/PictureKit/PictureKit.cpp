#include "PictureKit.h"

#include "QvlException.h"

#include <qvl/utils/StringUtils.h>

#include <exiv2/exiv2.hpp>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <mutex>
#include <new>

namespace PictureKit {

namespace {

void FreeImageErrorHandler(FREE_IMAGE_FORMAT, const char* message)
{
    QVL_LOG_AS(CPictureKit, qvl::LOG_INFO, "FreeImageErrorHandler")
        << "Free image error: " << (message != nullptr ? message : "");
}

std::string TiffText(const char* module, const char* format, va_list arguments)
{
    // The log's numbers are C's, whatever the user's locale.
    const qvl::utils::CLocaleScope numbers;
    char text[512];
    std::vsnprintf(text, sizeof text, format != nullptr ? format : "", arguments);
    return std::string(module != nullptr ? module : "libtiff") + ": " + text;
}

// libtiff writes its warnings and errors to the console unless given a
// handler. Reading a TIFF, the image library asks libtiff for every tag it
// knows of, and libtiff reports each one this file does not use as an
// "Internal error, unknown tag": a hundred lines of nothing a user can act on.
// Those and the warnings go to the log at the debug level; another error is
// the reason a picture cannot be read, and is kept at the level of the image
// library's own errors.
void TiffWarningHandler(const char* module, const char* format, va_list arguments)
{
    QVL_LOG_AS(CPictureKit, qvl::LOG_DEBUG, "TiffWarningHandler")
        << "libtiff warning: " << TiffText(module, format, arguments);
}

void TiffErrorHandler(const char* module, const char* format, va_list arguments)
{
    const std::string text = TiffText(module, format, arguments);
    if (format != nullptr && std::strstr(format, "unknown tag") != nullptr)
        QVL_LOG_AS(CPictureKit, qvl::LOG_DEBUG, "TiffErrorHandler") << "libtiff: " << text;
    else
        QVL_LOG_AS(CPictureKit, qvl::LOG_INFO, "TiffErrorHandler") << "libtiff error: " << text;
}

// Exiv2's XMP parser shares state between threads unless given a lock.
std::recursive_mutex& XmpLock()
{
    static std::recursive_mutex lock;
    return lock;
}

void LockXmp(void* data, bool lockUnlock)
{
    auto* lock = static_cast<std::recursive_mutex*>(data);
    if (lockUnlock)
        lock->lock();
    else
        lock->unlock();
}

int CvDepth(int repres)
{
    switch (repres) {
    case qvl::IR_8U:
        return CV_8U;
    case qvl::IR_16U:
        return CV_16U;
    case qvl::IR_32B:
        return CV_32F;
    case qvl::IR_64:
        return CV_64F;
    default:
        return -1;
    }
}

}  // namespace

CPictureKit::CPictureKit()
{
    FreeImage_SetOutputMessage(FreeImageErrorHandler);
    TIFFSetWarningHandler(TiffWarningHandler);
    TIFFSetErrorHandler(TiffErrorHandler);
    Exiv2::XmpParser::initialize(LockXmp, &XmpLock());
    Exiv2::XmpProperties::registerNs("VelquorNamespace/", "velquor");
}

// The XMP toolkit keeps the lock function and the namespace given above
// for the process: they go with the kit, and with them every call into
// this library and the namespace's strings, which the toolkit frees only
// when told.
CPictureKit::~CPictureKit() { Exiv2::XmpParser::terminate(); }

int CPictureKit::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<IPictureKit3>(IPictureKit3::IID(), this),
                                qvl::QueryPart<IPictureKit3>(IPictureKit2::IID(), this),
                                qvl::QueryPart<IPictureKit3>(IPictureKit1::IID(), this),
                                qvl::QueryPart<IPictureKit3>(IPictureKit::IID(), this),
                                qvl::QueryPart<IPictureKit3>(qvl::IObject::IID(), this),
                                qvl::QueryPart<IPictureKit3>(qvl::IObjectBase::IID(), this),
                                qvl::QueryPart<qvl::IImportsContainer>(qvl::IImportsContainer::IID(), this)});
}

int CPictureKit::OnImportsLoaded()
{
    const std::string folder = m_libraryFolder.empty() ? CNamedLibrary::ProgramFolder() : m_libraryFolder;
    std::atomic_store(&m_quobe, std::make_shared<QuobeTagProbeWrapper>(folder, "libTagProbe.so"));
    // Without its libraries every JPEG read fails; the binding itself says
    // nothing.
    auto pellux = std::make_shared<PelluxTagProbeWrapper>(folder);
    std::atomic_store(&m_pellux, pellux);
    m_converter.Build();
    m_colourTable = {
        {{qvl::IF_GRAY, qvl::IF_RGB}, cv::COLOR_GRAY2RGB},   {{qvl::IF_GRAY, qvl::IF_RGBA}, cv::COLOR_GRAY2RGBA},
        {{qvl::IF_GRAY, qvl::IF_BGR}, cv::COLOR_GRAY2BGR},   {{qvl::IF_RGB, qvl::IF_GRAY}, cv::COLOR_RGB2GRAY},
        {{qvl::IF_RGB, qvl::IF_RGBA}, cv::COLOR_RGB2RGBA},   {{qvl::IF_RGB, qvl::IF_BGR}, cv::COLOR_RGB2BGR},
        {{qvl::IF_RGBA, qvl::IF_GRAY}, cv::COLOR_RGBA2GRAY}, {{qvl::IF_RGBA, qvl::IF_RGB}, cv::COLOR_RGBA2RGB},
        {{qvl::IF_RGBA, qvl::IF_BGR}, cv::COLOR_RGBA2BGR},   {{qvl::IF_BGR, qvl::IF_GRAY}, cv::COLOR_BGR2GRAY},
        {{qvl::IF_BGR, qvl::IF_RGB}, cv::COLOR_BGR2RGB},     {{qvl::IF_BGR, qvl::IF_RGBA}, cv::COLOR_BGR2RGBA},
    };
    return qvl::STATUS_OK;
}

int CPictureKit::OnShutdown()
{
    std::atomic_store(&m_quobe, std::shared_ptr<QuobeTagProbeWrapper>());
    std::atomic_store(&m_pellux, std::shared_ptr<PelluxTagProbeWrapper>());
    return qvl::STATUS_OK;
}

int CPictureKit::RunInternalFunction(const std::function<void()>& work)
{
    std::string error;
    // A file refused for what it holds is told by its reason, which a user
    // reads in the log and its box; the status and the place that raised it
    // are for the console.
    std::string logged;
    int code = 0;
    try {
        work();
    } catch (const CQvlException& e) {
        error = e.what();
        code = e.Status();
        if (code == PK_UNREADABLE_IMAGE)
            logged = e.Detail();
    } catch (const std::bad_alloc& e) {
        error = e.what();
        code = qvl::STATUS_OUT_OF_MEMORY;
    } catch (const std::exception& e) {
        error = e.what();
        code = qvl::STATUS_FAIL;
    }
    if (error.empty() && code == 0)
        return 0;
    std::cerr << error << std::endl;
    if (code < 0)
        QVL_LOG_AS(CPictureKit, qvl::LOG_ERROR, "RunInternalFunction") << (logged.empty() ? error : logged);
    return code;
}

int CPictureKit::ConvertImage(int actualFormat, int actualOrientation, qvl::IImage* image)
{
    QVL_RETURN_EPOINTER_IF_NULL(image);
    return RunInternalFunction([&] {
        const int targetFormat = image->GetFormat();
        const int targetOrient = image->GetOrientation();
        if (targetFormat == actualFormat && targetOrient == actualOrientation)
            return;
        const int in_actualFormat = actualFormat, in_actualOrient = actualOrientation;
        PK_PRECOND(in_actualFormat == qvl::IF_BGR || in_actualFormat == qvl::IF_RGB);
        PK_PRECOND(targetFormat == qvl::IF_BGR || targetFormat == qvl::IF_RGB);
        PK_PRECOND(in_actualOrient == qvl::IO_BOTTOMLEFT || in_actualOrient == qvl::IO_TOPLEFT);
        PK_PRECOND(targetOrient == qvl::IO_BOTTOMLEFT || targetOrient == qvl::IO_TOPLEFT);
        qvl::IImage* io_pImage = image;
        PK_PRECOND(io_pImage->GetRepres() == qvl::IR_8U);
        image->LockForWrite();
        struct Unlock {
            qvl::IImage* image;
            ~Unlock() { image->Unlock(); }
        } unlock{image};
        cv::Mat pixels(image->GetHeight(), image->GetWidth(), CV_8UC3, image->GetData());
        if (targetFormat != actualFormat)
            cv::cvtColor(pixels, pixels, cv::COLOR_RGB2BGR);
        if (targetOrient != actualOrientation)
            cv::flip(pixels, pixels, 0);
    });
}

namespace {

// An image handed in as either kind: each kind is read through the
// interface it answers, never through the other's slots, which differ in
// what they give (a mutable image hands its pixels out under a lock only).
struct SourceImage {
    explicit SourceImage(qvl::IImageBase* image)
        : constant(qvl::QueryRef<qvl::IConstImage>(image)), writable(qvl::QueryRef<qvl::IImage>(image))
    {
    }
    bool Valid() const { return constant || writable; }
    qvl::Ref<qvl::IConstImage> constant;
    qvl::Ref<qvl::IImage> writable;
};

// Holds the read lock of a mutable image while its pixels are read; a lock
// that the calling thread holds already is kept as it is.
class PixelsOf {
public:
    explicit PixelsOf(const SourceImage& source) : m_image(source.writable)
    {
        if (m_image) {
            m_locked = !m_image->IsLockedForRead() && !m_image->IsLockedForWrite();
            if (m_locked)
                m_image->LockForRead();
            m_data = m_image->GetConstData();
        } else if (source.constant) {
            m_data = source.constant->GetData();
        }
    }
    ~PixelsOf()
    {
        if (m_locked)
            m_image->Unlock();
    }
    PixelsOf(const PixelsOf&) = delete;
    PixelsOf& operator=(const PixelsOf&) = delete;
    const void* Data() const { return m_data; }

private:
    qvl::Ref<qvl::IImage> m_image;
    bool m_locked = false;
    const void* m_data = nullptr;
};

// A copy of the image made by the factory: a constant image is the
// factory's to copy; a mutable one is copied here, under its read lock, as
// the factory takes constant images only.
int CopyImage(qvl::IImageFactory* factory, const SourceImage& source, qvl::IImage** out)
{
    if (source.constant)
        return factory->CreateImageCopy(source.constant.Get(), out);
    qvl::IImage* image = source.writable.Get();
    qvl::Ref<qvl::IImage> copy;
    QVL_FORWARD_FAILURE(factory->CreateImage(image->GetWidth(), image->GetHeight(), image->GetFormat(),
                                             image->GetRepres(), image->GetOrientation(), copy.OutParam()));
    const PixelsOf pixels(source);
    QVL_RETURN_FAIL_IF_NULL(pixels.Data());
    copy->LockForWrite();
    uint8_t* to = static_cast<uint8_t*>(copy->GetData());
    const uint8_t* from = static_cast<const uint8_t*>(pixels.Data());
    const size_t row = size_t(std::min(image->GetStride(), copy->GetStride()));
    for (int y = 0; to != nullptr && y < image->GetHeight(); ++y)
        std::memcpy(to + size_t(y) * size_t(copy->GetStride()), from + size_t(y) * size_t(image->GetStride()), row);
    copy->Unlock();
    QVL_RETURN_FAIL_IF_NULL(to);
    *out = copy.Detach();
    return qvl::STATUS_OK;
}

}  // namespace

int CPictureKit::ConvertToImage(qvl::IImageFactory* factory, qvl::IConstImage* image, int format, qvl::IImage** out)
{
    return ConvertAnyToImage(factory, image, format, out);
}

int CPictureKit::ConvertAnyToImage(qvl::IImageFactory* factory, qvl::IImageBase* image, int format, qvl::IImage** out)
{
    QVL_CHECK_PRECOND(image != nullptr && out != nullptr);
    const SourceImage source(image);
    if (!source.Valid())
        return qvl::STATUS_NO_INTERFACE;
    qvl::Ref<qvl::IImageFactory> chosen =
        factory != nullptr ? qvl::Ref<qvl::IImageFactory>(factory) : GetImageFactory();
    if (format == image->GetFormat()) {
        QVL_RETURN_FAIL_IF_NULL(chosen.Get());
        return CopyImage(chosen.Get(), source, out);
    }
    auto code = m_colourTable.find({image->GetFormat(), format});
    if (code == m_colourTable.end())
        return qvl::STATUS_NOT_SUPPORTED;
    QVL_CHECK_PRECOND(factory != nullptr);
    const int depth = CvDepth(image->GetRepres());
    if (depth < 0)
        return qvl::STATUS_NOT_SUPPORTED;  // OpenCV converts no 32-bit integers
    qvl::Ref<qvl::IImage> created;
    QVL_FORWARD_FAILURE(factory->CreateImage(image->GetWidth(), image->GetHeight(), format, image->GetRepres(),
                                             image->GetOrientation(), created.OutParam()));
    int status = qvl::STATUS_OK;
    {
        const PixelsOf pixels(source);
        const void* from = pixels.Data();
        created->LockForWrite();
        try {
            const cv::Mat sourcePixels(image->GetHeight(), image->GetWidth(),
                                       CV_MAKETYPE(depth, qvl::GetImageFormatChannelsCount(image->GetFormat())),
                                       const_cast<void*>(from));
            cv::Mat target(created->GetHeight(), created->GetWidth(),
                           CV_MAKETYPE(depth, qvl::GetImageFormatChannelsCount(format)), created->GetData());
            if (from == nullptr) {
                status = qvl::STATUS_FAIL;
            } else {
                cv::cvtColor(sourcePixels, target, code->second);
                // cvtColor must write into our buffer, never into one of its own.
                if (target.data != created->GetData())
                    status = qvl::STATUS_FAIL;
            }
        } catch (const cv::Exception& e) {
            // OpenCV's exceptions end here: they must not cross the interface.
            QVL_LOG_AS(CPictureKit, qvl::LOG_ERROR, "ConvertToImage") << e.what();
            status = qvl::STATUS_FAIL;
        }
        created->Unlock();
    }
    QVL_FORWARD_FAILURE(status);
    *out = created.Detach();
    return qvl::STATUS_OK;
}

int CPictureKit::ConvertToConstImage(qvl::IImageFactory* factory, qvl::IConstImage* image, int format,
                                     qvl::IConstImage** out)
{
    return ConvertAnyToConstImage(factory, image, format, out);
}

int CPictureKit::ConvertAnyToConstImage(qvl::IImageFactory* factory, qvl::IImageBase* image, int format,
                                        qvl::IConstImage** out)
{
    QVL_CHECK_PRECOND(image != nullptr && out != nullptr);
    const SourceImage source(image);
    if (!source.Valid())
        return qvl::STATUS_NO_INTERFACE;
    qvl::Ref<qvl::IImageFactory> chosen =
        factory != nullptr ? qvl::Ref<qvl::IImageFactory>(factory) : GetImageFactory();
    QVL_RETURN_FAIL_IF_NULL(chosen.Get());
    if (format == image->GetFormat() && source.constant)
        return chosen->CreateConstImageCopy(source.constant.Get(), out);
    // The image made here is a mutable one that nobody else holds: its
    // pixels become the constant image's without another copy.
    qvl::Ref<qvl::IImage> converted;
    QVL_FORWARD_FAILURE(ConvertAnyToImage(factory, image, format, converted.OutParam()));
    return chosen->ToConstImage(converted.Get(), out);
}

int CPictureKit::GetImageInFormat(qvl::IImageFactory* factory, qvl::IImageBase* image, int format, qvl::IImage** out)
{
    qvl::Ref<qvl::IImage> fits = qvl::QueryRef<qvl::IImage>(image);
    if (fits && fits->GetFormat() == format) {
        if (out == nullptr)
            return qvl::STATUS_NULL_POINTER;
        *out = fits.Detach();
        return qvl::STATUS_OK;
    }
    return ConvertAnyToImage(factory, image, format, out);
}

int CPictureKit::GetConstImageInFormat(qvl::IImageFactory* factory, qvl::IImageBase* image, int format,
                                       qvl::IConstImage** out)
{
    qvl::Ref<qvl::IConstImage> fits = qvl::QueryRef<qvl::IConstImage>(image);
    if (fits && fits->GetFormat() == format) {
        if (out == nullptr)
            return qvl::STATUS_NULL_POINTER;
        *out = fits.Detach();
        return qvl::STATUS_OK;
    }
    return ConvertAnyToConstImage(factory, image, format, out);
}

}  // namespace PictureKit
