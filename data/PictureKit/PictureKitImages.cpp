// Reading and writing image files and side-by-side stereo pairs.
#include "PictureKit.h"

#include "QvlException.h"

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

namespace PictureKit {

namespace {

// Keeps an image locked for as long as the scope lasts.
class ScopedLock {
public:
    // A null image makes the whole object do nothing, which lets the writers pass the result of a
    // failed IImage query for a constant image. The pointer is not counted as a reference, so the
    // owner of the image must outlive the lock.
    ScopedLock(qvl::IImage* image, bool write) : m_image(image)
    {
        if (m_image == nullptr)
            return;
        if (write)
            m_image->LockForWrite();
        else
            m_image->LockForRead();
    }
    ~ScopedLock() { Release(); }
    void Release()
    {
        if (m_image != nullptr)
            m_image->Unlock();
        // Clearing the pointer keeps the destructor from unlocking a second time after an early
        // Release.
        m_image = nullptr;
    }

private:
    qvl::IImage* m_image;
};

std::vector<int> EncoderParameters(int quality)
{
    // JPEG quality is passed on as it is, while PNG takes a compression level from 0 to 9 that
    // runs the other way: quality 100 gives 0, 75 gives 25 * 9 / 100 = 2, and 0 gives 9. PNG stays
    // lossless, so there the value affects size and speed only. Quality is expected within 0 to
    // 100, as nothing clamps it here.
    return {cv::IMWRITE_JPEG_QUALITY, quality, cv::IMWRITE_PNG_COMPRESSION, ((100 - quality) * 9) / 100};
}

void CheckedWrite(const std::string& path, const cv::Mat& picture, const std::vector<int>& parameters)
{
    // imwrite picks the encoder from the extension of the path and takes colour pixels as BGR with
    // the top row first, so callers must bring them into that layout. It reports failure by false
    // or by an exception; the latter reaches RunInternalFunction as a std::exception.
    if (!cv::imwrite(path, picture, parameters))
        PK_RAISE(qvl::STATUS_FAIL, "Cannot write image to \"" + path + "\".");
}

// The pixels of an image for reading; a mutable image is locked meanwhile.
const void* ReadablePixels(qvl::IConstImage* image, qvl::Ref<qvl::IImage>* mutableImage)
{
    *mutableImage = qvl::QueryRef<qvl::IImage>(image);
    // No lock is taken here: both callers open a ScopedLock on the mutable image before they ask
    // for its pixels.
    return *mutableImage ? (*mutableImage)->GetConstData() : image->GetData();
}

std::string LowerExtension(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder name: "a.b/picture" has no extension, while
    // "a.b/Pair.JPS" gives "jps".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::string();
    std::string extension = path.substr(dot + 1);
    // The parameter is an unsigned char because tolower is undefined for negative values, which
    // plain char can yield for bytes above 127.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return extension;
}

std::string TemporaryName(const std::string& target, const std::string& extension)
{
    // Each thread has its own generator, seeded once, so concurrent writers need no lock around
    // it.
    static thread_local std::mt19937_64 random{std::random_device{}()};
    const char* digits = "0123456789abcdef";
    // Each percent sign becomes a random hexadecimal digit, 16 in all or 64 random bits, which
    // makes a clash between two writers very unlikely. The extension stays readable at the end
    // because imwrite depends on it.
    std::string name = "%%%%-%%%%-%%%%-%%%%." + extension;
    for (char& c : name)
        if (c == '%')
            c = digits[random() % 16];
    const size_t slash = target.find_last_of('/');
    // The name stays in the target's folder, and so normally on the same file system, because a
    // rename cannot move a file across file systems. For "/d/pair.jps" the result starts with
    // "/d/"; a target without a slash gives a bare name.
    return slash == std::string::npos ? name : target.substr(0, slash + 1) + name;
}

}  // namespace

int CPictureKit::ReadImage(const char* path, qvl::IImage** image, int format, int orientation)
{
    // A null factory selects the imported one, and null metadata skips reading the metadata.
    return ReadImageWithFactory(path, nullptr, image, nullptr, format, orientation);
}

int CPictureKit::ReadImageWithFactory(const char* path, qvl::IImageFactory* factory, qvl::IImage** image,
                                      qvl::ISimpleMap** metadata, int format, int orientation)
{
    QVL_RETURN_EPOINTER_IF_NULL(path);
    QVL_RETURN_EPOINTER_IF_NULL(image);
    return RunInternalFunction([&] { ReadImageBody(path, factory, image, metadata, format, orientation); });
}

void CPictureKit::ReadImageBody(const char* path, qvl::IImageFactory* factory, qvl::IImage** image,
                                qvl::ISimpleMap** metadata, int format, int orientation)
{
    const int in_format = format;
    PK_PRECOND(in_format == qvl::IF_BGR || in_format == qvl::IF_RGB || in_format == qvl::IF_RGBA);
    qvl::Ref<qvl::IImageFactory> chosen =
        factory != nullptr ? qvl::Ref<qvl::IImageFactory>(factory) : GetImageFactory();
    qvl::IImageFactory* in_pFactory = chosen.Get();
    PK_PRECOND(in_pFactory != nullptr);
    // The path goes to the file system as the bytes it is: a name that is no
    // UTF-8 text still names the file.
    CBitmapConverter::Bitmap bitmap;
    {
        // The file is read once, and the same bytes are probed and decoded, so the format found is
        // that of the data used. The inner scope frees these bytes before the image is created.
        std::string bytes = CBitmapConverter::ReadFile(path);
        const FREE_IMAGE_FORMAT fileFormat = CBitmapConverter::Probe(bytes, path);
        if (fileFormat == FIF_JPEG) {
            // JPEG takes its own road because its reader delivers pixels and metadata in one pass.
            ReadJpegBody(path, bytes, in_pFactory, image, metadata, format, orientation);
            return;
        }
        m_converter.Decode(bytes, fileFormat, format, path, &bitmap);
    }
    const int width = int(FreeImage_GetWidth(bitmap.handle));
    const int height = int(FreeImage_GetHeight(bitmap.handle));
    // The representation comes from the decoded bitmap, whereas ReadJpegBody fixes it at IR_8U.
    const int repres = bitmap.repres;
    const int in_orient = orientation;
    // Holds the new image until the end, so an exception releases it and leaves the caller's
    // pointer untouched.
    qvl::Ref<qvl::IImage> created;
    qvl::IImage** out_ppImage = created.OutParam();
    PK_CALL_NAMED(in_pFactory->CreateImage(width, height, in_format, repres, in_orient, out_ppImage),
                  "in_pFactory->CreateImage( width, height, in_format, repres, in_orient, out_ppImage)");
    {
        ScopedLock lock(created.Get(), true);
        // Bits per pixel, from bytes per channel and channel count: 8-bit RGB gives 1 * 3 * 8 =
        // 24, and 16-bit RGBA gives 2 * 4 * 8 = 64.
        const int bits = qvl::GetImageRepresentationBytes(repres) * qvl::GetImageFormatChannelsCount(format) * 8;
        // FreeImage keeps the bottom row first, so the last argument tells the copy whether the
        // image wants the top row first.
        CBitmapConverter::CopyRows(bitmap.handle, created->GetData(), created->GetStride(), bits,
                                   orientation == qvl::IO_TOPLEFT);
        // This comes before *image is assigned, so a metadata read that throws fails the whole
        // call and yields no image.
        if (metadata != nullptr)
            ReadImageMetadataInternal(path, metadata, true, "");
    }
    *image = created.Detach();
}

void CPictureKit::ReadJpegBody(const char* path, const std::string& bytes, qvl::IImageFactory* in_pFactory,
                               qvl::IImage** image, qvl::ISimpleMap** metadata, int in_format, int in_orient)
{
    // The map is created even when the caller wants no metadata, because the reader takes one to
    // fill while it decodes.
    qvl::Ref<qvl::IFactory> mapFactory = GetSimpleMapFactory();
    PK_POINTER(mapFactory.Get());
    qvl::Ref<qvl::IObject> mapObject;
    PK_CALL(mapFactory->CreateObject(mapObject.OutParam()));
    qvl::Ref<qvl::ISimpleMap> map = qvl::QueryRef<qvl::ISimpleMap>(mapObject.Get());
    PK_POINTER(map.Get());
    // The local owner keeps the wrapper loaded through the decoding, even if OnShutdown clears the
    // member meanwhile.
    std::shared_ptr<PelluxTagProbeWrapper> reader = GetPelluxReader();
    PK_POINTER(reader.get());
    int width = 0, height = 0, bytesPerPixel = 0;
    cv::Mat pixels;
    // The bytes that were checked are the ones decoded; the call is told as
    // the reader's whole-file read.
    PK_CALL_NAMED(reader->ReadAllJPGFromBytes(bytes, map.Get(), &width, &height, &bytesPerPixel, pixels),
                  "reader->ReadAllJPG(path, map.Get(), \"\", &width, &height, &bytesPerPixel, pixels)");
    qvl::Ref<qvl::IImage> created;
    qvl::IImage** out_ppImage = created.OutParam();
    PK_CALL_NAMED(in_pFactory->CreateImage(width, height, in_format, qvl::IR_8U, in_orient, out_ppImage),
                  "in_pFactory->CreateImage( width, height, in_format, qvl::IR_8U, in_orient, out_ppImage)");
    ScopedLock lock(created.Get(), true);
    const int channels = in_format == qvl::IF_RGBA ? 4 : 3;
    // Wraps the image's own buffer. Its size and type match what the conversions below produce, so
    // OpenCV writes into it instead of allocating another one.
    cv::Mat target(height, width, CV_8UC(channels), created->GetData());
    const bool grey = pixels.channels() == 1;
    // The first row serves colour pixels, which arrive as RGB, and the second grey ones. The
    // columns do not line up: column 1 means BGR in the first row but RGB in the second. The -1 is
    // never used, since RGB to RGB is a plain copy.
    static const int kCodes[2][3] = {{cv::COLOR_RGB2RGBA, cv::COLOR_RGB2BGR, -1},
                                     {cv::COLOR_GRAY2RGBA, cv::COLOR_GRAY2RGB, cv::COLOR_GRAY2BGR}};
    if (in_format == qvl::IF_RGBA)
        cv::cvtColor(pixels, target, kCodes[grey][0]);
    else if (in_format == qvl::IF_BGR)
        cv::cvtColor(pixels, target, grey ? kCodes[1][2] : kCodes[0][1]);
    else if (grey)
        cv::cvtColor(pixels, target, kCodes[1][1]);
    else
        pixels.copyTo(target);
    // The codec delivers the top row first; the rows must follow the
    // orientation that the image states, as on the other roads.
    if (in_orient == qvl::IO_BOTTOMLEFT)
        cv::flip(target, target, 0);
    if (metadata != nullptr) {
        // A fresh iterator without a value means that the reader found no entries; the general
        // metadata reader is then tried without Pellux. Otherwise the filled map itself goes to
        // the caller.
        qvl::Ref<qvl::ISimpleMapIterator> entries;
        if (map->GetIterator(entries.OutParam()) >= 0 && entries && entries->GetValue() != nullptr)
            *metadata = map.Detach();
        else
            ReadImageMetadataInternal(path, metadata, false, "");
    }
    // Unlocks before the handover, so the caller receives an image that this function no longer
    // holds locked.
    lock.Release();
    *image = created.Detach();
}

int CPictureKit::ReadSideBySideImage(const char* path, qvl::IImage** left, qvl::IImage** right, int format,
                                     int orientation)
{
    QVL_RETURN_EPOINTER_IF_NULL(path);
    QVL_RETURN_EPOINTER_IF_NULL(left);
    QVL_RETURN_EPOINTER_IF_NULL(right);
    return RunInternalFunction([&] { ReadSideBySideBody(path, left, right, format, orientation); });
}

void CPictureKit::ReadSideBySideBody(const char* path, qvl::IImage** left, qvl::IImage** right, int in_format,
                                     int in_orient)
{
    PK_PRECOND(in_format == qvl::IF_BGR || in_format == qvl::IF_RGB || in_format == qvl::IF_RGBA);
    CBitmapConverter::Bitmap bitmap;
    // JPEG files take this road too; there is no branch to ReadJpegBody for pairs.
    m_converter.LoadAndConvert(path, in_format, &bitmap);
    const int fullWidth = int(FreeImage_GetWidth(bitmap.handle));
    const int height = int(FreeImage_GetHeight(bitmap.handle));
    // Halving an odd width would drop a column: 641 / 2 is 320, and two halves cover only 640. The
    // check precedes the creation of either image.
    if (fullWidth % 2 != 0)
        PK_RAISE(PK_ODD_SIDE_BY_SIDE_WIDTH, "Only images with even width may be read as side by side.");
    const int width = fullWidth / 2;
    const int repres = bitmap.repres;
    const int bits = qvl::GetImageRepresentationBytes(repres) * qvl::GetImageFormatChannelsCount(in_format) * 8;
    qvl::Ref<qvl::IImageFactory> factory = GetImageFactory();
    PK_POINTER(factory.Get());
    // The first pass makes the left image and the second the right. Each is handed over at the end
    // of its own pass, so *left is set before the right image is created.
    for (int half = 0; half < 2; ++half) {
        qvl::Ref<qvl::IImage> created;
        qvl::IImage** out_ppImage = created.OutParam();
        PK_CALL_NAMED(
            CPictureKit::GetImageFactory()->CreateImage(width, height, in_format, repres, in_orient, out_ppImage),
            "CPictureKit::GetImageFactory()->CreateImage( width, height, in_format, repres, in_orient, "
            "out_ppImage)");
        {
            ScopedLock lock(created.Get(), true);
            // The view shares the bitmap's pixels, and its right and bottom edges are exclusive.
            // With a full width of 1280 the passes cover columns 0 to 639 and 640 to 1279.
            FIBITMAP* view = FreeImage_CreateView(bitmap.handle, unsigned(half * width), 0,
                                                  unsigned((half + 1) * width), unsigned(height));
            // RunInternalFunction turns this exception into STATUS_OUT_OF_MEMORY.
            if (view == nullptr)
                throw std::bad_alloc();
            CBitmapConverter::CopyRows(view, created->GetData(), created->GetStride(), bits,
                                       in_orient == qvl::IO_TOPLEFT);
            // Frees the view only; the pixels belong to the full bitmap, which the second pass
            // still needs.
            FreeImage_Unload(view);
        }
        *(half == 0 ? left : right) = created.Detach();
    }
}

int CPictureKit::WriteImage(const char* path, qvl::IConstImage* image, int quality)
{
    QVL_RETURN_EPOINTER_IF_NULL(path);
    QVL_RETURN_EPOINTER_IF_NULL(image);
    return RunInternalFunction([&] { WriteImageBody(path, image, quality); });
}

void CPictureKit::WriteImageBody(const char* path, qvl::IConstImage* in_pImage, int quality)
{
    PK_PRECOND(in_pImage->GetRepres() == qvl::IR_8U || in_pImage->GetRepres() == qvl::IR_16U);
    const int uChannelsCount = qvl::GetImageFormatChannelsCount(in_pImage->GetFormat());
    // Grey and three-channel images pass; RGBA is refused here although the readers can produce
    // it.
    PK_PRECOND(uChannelsCount == 1 || uChannelsCount == 3);
    qvl::Ref<qvl::IImage> mutableImage = qvl::QueryRef<qvl::IImage>(in_pImage);
    // The lock must be taken before the pixel pointer is fetched, and it does nothing for a
    // constant image.
    ScopedLock lock(mutableImage.Get(), false);
    const void* pixels = ReadablePixels(in_pImage, &mutableImage);
    PK_POINTER(pixels);
    const int depth = in_pImage->GetRepres() == qvl::IR_8U ? CV_8U : CV_16U;
    // Wraps the caller's pixels without copying them. The const_cast only satisfies the
    // constructor of cv::Mat; the pixels are read and never changed through it.
    const cv::Mat own(in_pImage->GetHeight(), in_pImage->GetWidth(), CV_MAKETYPE(depth, uChannelsCount),
                      const_cast<void*>(pixels));
    const bool exchange = uChannelsCount == 3 && in_pImage->GetFormat() != qvl::IF_BGR;
    const bool flip = in_pImage->GetOrientation() != qvl::IO_TOPLEFT;
    // Pixels that already have the encoder's layout are written straight from the caller's buffer,
    // so the read lock lasts through the encoding.
    if (!exchange && !flip) {
        CheckedWrite(path, own, EncoderParameters(quality));
        return;
    }
    // Channel swap and flip need a buffer of their own, or they would alter the caller's image.
    // cvtColor allocates it as it converts; clone does so when only a flip is due.
    cv::Mat copy;
    if (exchange)
        cv::cvtColor(own, copy, cv::COLOR_RGB2BGR);
    else
        copy = own.clone();
    // The pixels are copied by now, so other threads need not wait for the flip and the encoding.
    lock.Release();
    if (flip)
        cv::flip(copy, copy, 0);
    CheckedWrite(path, copy, EncoderParameters(quality));
}

int CPictureKit::WriteSideBySideImage(const char* path, qvl::IConstImage* left, qvl::IConstImage* right, int quality)
{
    QVL_RETURN_EPOINTER_IF_NULL(path);
    QVL_RETURN_EPOINTER_IF_NULL(left);
    QVL_RETURN_EPOINTER_IF_NULL(right);
    return RunInternalFunction([&] { WriteSideBySideBody(path, left, right, quality); });
}

void CPictureKit::WriteSideBySideBody(const char* path, qvl::IConstImage* in_pLeftImage,
                                      qvl::IConstImage* in_pRightImage, int quality)
{
    const int iLeftChannelsNum = qvl::GetImageFormatChannelsCount(in_pLeftImage->GetFormat());
    const int iRightChannelsNum = qvl::GetImageFormatChannelsCount(in_pRightImage->GetFormat());
    // Only the channel counts must agree, not the formats: an RGB left and a BGR right image may
    // be joined, as each half is converted on its own below.
    PK_PRECOND(iLeftChannelsNum == iRightChannelsNum);
    PK_PRECOND(iLeftChannelsNum == 1 || iLeftChannelsNum == 3);
    const int width = in_pLeftImage->GetWidth();
    const int height = in_pLeftImage->GetHeight();
    if (iLeftChannelsNum == 3) {
        PK_PRECOND(qvl::GetImageFormatChannelsCount(in_pLeftImage->GetFormat()) == 3);
        PK_PRECOND(in_pLeftImage->GetRepres() == qvl::IR_8U || in_pLeftImage->GetRepres() == qvl::IR_16U);
        PK_PRECOND(qvl::GetImageFormatChannelsCount(in_pRightImage->GetFormat()) == 3);
    } else {
        PK_PRECOND(qvl::GetImageFormatChannelsCount(in_pLeftImage->GetFormat()) == 1);
        PK_PRECOND(qvl::GetImageFormatChannelsCount(in_pRightImage->GetFormat()) == 1);
        PK_PRECOND(in_pLeftImage->GetRepres() == qvl::IR_8U || in_pLeftImage->GetRepres() == qvl::IR_16U);
    }
    PK_PRECOND(in_pRightImage->GetRepres() == qvl::IR_8U || in_pRightImage->GetRepres() == qvl::IR_16U);
    PK_PRECOND(in_pLeftImage->GetRepres() == in_pRightImage->GetRepres());
    // The halves share one height, width and element type, which lets a single matrix hold both.
    PK_PRECOND(in_pRightImage->GetWidth() == width && in_pRightImage->GetHeight() == height);
    const int type = CV_MAKETYPE(in_pLeftImage->GetRepres() == qvl::IR_8U ? CV_8U : CV_16U, iLeftChannelsNum);
    cv::Mat joined(height, 2 * width, type);
    qvl::IConstImage* images[2] = {in_pLeftImage, in_pRightImage};
    for (int half = 0; half < 2; ++half) {
        qvl::IConstImage* image = images[half];
        // A view into the joined picture, so the copy, the channel swap and the flip below write
        // directly into this half. Two images 640 wide fill columns 0 to 639 and 640 to 1279.
        cv::Mat part = joined(cv::Rect(half * width, 0, width, height));
        {
            // The inner scope holds the read lock for the copy alone; the later steps work on the
            // joined picture.
            qvl::Ref<qvl::IImage> mutableImage = qvl::QueryRef<qvl::IImage>(image);
            ScopedLock lock(mutableImage.Get(), false);
            const void* pixels = ReadablePixels(image, &mutableImage);
            PK_POINTER(pixels);
            cv::Mat(height, width, type, const_cast<void*>(pixels)).copyTo(part);
        }
        if (iLeftChannelsNum == 3 && image->GetFormat() != qvl::IF_BGR)
            cv::cvtColor(part, part, cv::COLOR_RGB2BGR);
        if (image->GetOrientation() != qvl::IO_TOPLEFT)
            cv::flip(part, part, 0);
    }
    const std::vector<int> parameters = EncoderParameters(quality);
    const std::string target = path;
    const std::string extension = LowerExtension(target);
    // The stereo extensions "jps" and "pns" hold ordinary JPEG and PNG data, but imwrite chooses
    // its encoder by extension, so those two are written under a temporary name first. Other
    // extensions go to imwrite unchanged.
    const char* encoderExtension = extension == "jps" ? "jpg" : extension == "pns" ? "png" : nullptr;
    if (encoderExtension == nullptr) {
        CheckedWrite(target, joined, parameters);
        return;
    }
    const std::string temporary = TemporaryName(target, encoderExtension);
    CheckedWrite(temporary, joined, parameters);
    // On POSIX systems the rename replaces an existing target in one step, so a reader sees the
    // old file or the complete new one.
    if (std::rename(temporary.c_str(), target.c_str()) != 0) {
        // The error text is taken first, because building the message could change errno.
        const std::string reason = std::strerror(errno);
        PK_RAISE(qvl::STATUS_FAIL, "Cannot rename \"" + temporary + "\" to \"" + target + "\": " + reason);
    }
}

}  // namespace PictureKit
