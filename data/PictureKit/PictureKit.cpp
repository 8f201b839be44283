#include "PictureKit.h"

#include "QvlException.h"

#include <exiv2/exiv2.hpp>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <tiffio.h>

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
    QVL_LOG_INFO(CPictureKit) << "Free image error: " << (message != nullptr ? message : "");
}

std::string TiffText(const char* module, const char* format, va_list arguments)
{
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
    QVL_LOG_DEBUG(CPictureKit) << "libtiff warning: " << TiffText(module, format, arguments);
}

void TiffErrorHandler(const char* module, const char* format, va_list arguments)
{
    const std::string text = TiffText(module, format, arguments);
    if (format != nullptr && std::strstr(format, "unknown tag") != nullptr)
        QVL_LOG_DEBUG(CPictureKit) << "libtiff: " << text;
    else
        QVL_LOG_INFO(CPictureKit) << "libtiff error: " << text;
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
                               {qvl::QueryPart<IPictureKit4>(IPictureKit4::IID(), this),
                                qvl::QueryPart<IPictureKit3>(IPictureKit3::IID(), this),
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
    int code = 0;
    try {
        work();
    } catch (const CQvlException& e) {
        error = e.what();
        code = e.Status();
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
        QVL_LOG_ERROR(CPictureKit) << error;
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

int CPictureKit::ConvertToImage(qvl::IImageFactory* factory, qvl::IConstImage* image, int format, qvl::IImage** out)
{
    QVL_CHECK_PRECOND(image != nullptr && out != nullptr);
    qvl::Ref<qvl::IImageFactory> chosen =
        factory != nullptr ? qvl::Ref<qvl::IImageFactory>(factory) : GetImageFactory();
    if (format == image->GetFormat()) {
        QVL_RETURN_FAIL_IF_NULL(chosen.Get());
        return chosen->CreateImageCopy(image, out);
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
    // A mutable source hands its pixels out under a lock only; one that the
    // caller holds already is kept as it is.
    qvl::Ref<qvl::IImage> sourceImage = qvl::QueryRef<qvl::IImage>(image);
    const bool lockSource = sourceImage && !sourceImage->IsLockedForRead() && !sourceImage->IsLockedForWrite();
    if (lockSource)
        sourceImage->LockForRead();
    const void* from = sourceImage ? sourceImage->GetConstData() : image->GetData();
    int status = qvl::STATUS_OK;
    created->LockForWrite();
    try {
        const cv::Mat source(image->GetHeight(), image->GetWidth(),
                             CV_MAKETYPE(depth, qvl::GetImageFormatChannelsCount(image->GetFormat())),
                             const_cast<void*>(from));
        cv::Mat target(created->GetHeight(), created->GetWidth(),
                       CV_MAKETYPE(depth, qvl::GetImageFormatChannelsCount(format)), created->GetData());
        if (from == nullptr) {
            status = qvl::STATUS_FAIL;
        } else {
            cv::cvtColor(source, target, code->second);
            // cvtColor must write into our buffer, never into one of its own.
            if (target.data != created->GetData())
                status = qvl::STATUS_FAIL;
        }
    } catch (const cv::Exception& e) {
        // OpenCV's exceptions end here: they must not cross the interface.
        QVL_LOG_ERROR(CPictureKit) << e.what();
        status = qvl::STATUS_FAIL;
    }
    created->Unlock();
    if (lockSource)
        sourceImage->Unlock();
    QVL_FORWARD_FAILURE(status);
    *out = created.Detach();
    return qvl::STATUS_OK;
}

int CPictureKit::ConvertToConstImage(qvl::IImageFactory* factory, qvl::IConstImage* image, int format,
                                     qvl::IConstImage** out)
{
    QVL_CHECK_PRECOND(image != nullptr && out != nullptr);
    qvl::Ref<qvl::IImageFactory> chosen =
        factory != nullptr ? qvl::Ref<qvl::IImageFactory>(factory) : GetImageFactory();
    QVL_RETURN_FAIL_IF_NULL(chosen.Get());
    if (format == image->GetFormat())
        return chosen->CreateConstImageCopy(image, out);
    qvl::Ref<qvl::IImage> converted;
    QVL_FORWARD_FAILURE(ConvertToImage(factory, image, format, converted.OutParam()));
    return chosen->CreateConstImageCopy(reinterpret_cast<qvl::IConstImage*>(converted.Get()), out);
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
    return ConvertToImage(factory, reinterpret_cast<qvl::IConstImage*>(image), format, out);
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
    return ConvertToConstImage(factory, reinterpret_cast<qvl::IConstImage*>(image), format, out);
}

}  // namespace PictureKit
