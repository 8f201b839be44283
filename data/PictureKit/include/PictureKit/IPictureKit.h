// The image file utilities: reading and writing image files and side-by-side
// stereo pairs, the system's metadata inside image files, and conversions of
// an image's channel layout. Each version extends the previous one's table.
#pragma once

#include <qvl/interfaces/IImage.h>
#include <qvl/interfaces/ISimpleMap.h>

namespace PictureKit {

// Results beyond the framework's codes.
enum PictureKitStatus : int {
    PK_FAILED_PRECONDITION = -50,
    PK_UNREADABLE_IMAGE = -52,
    PK_ODD_SIDE_BY_SIDE_WIDTH = -53,
};

struct IPictureKit : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.qvl.example.IPictureKit/1.0")
    virtual int ReadImage(const char* path, qvl::IImage** image, int format, int orientation) = 0;
    virtual int ReadSideBySideImage(const char* path, qvl::IImage** left, qvl::IImage** right, int format,
                                    int orientation) = 0;
    // quality: JPEG quality 0..100; PNG files get compression (100 - quality) * 9 / 100.
    virtual int WriteImage(const char* path, qvl::IConstImage* image, int quality) = 0;
    virtual int WriteSideBySideImage(const char* path, qvl::IConstImage* left, qvl::IConstImage* right,
                                     int quality) = 0;
    // The buffer holds pixels of the actual format and orientation; afterwards
    // it matches the format and orientation that the image states.
    virtual int ConvertImage(int actualFormat, int actualOrientation, qvl::IImage* image) = 0;
    virtual int ReadImageMetadata(const char* path, qvl::ISimpleMap** metadata) = 0;
    virtual int WriteImageMetadata(const char* path, qvl::ISimpleMap* metadata) = 0;

protected:
    ~IPictureKit() = default;
};

struct IPictureKit1 : IPictureKit {
    QVL_INTERFACE_ID("com.velquor.qvl.example.IPictureKit/1.1")
    using IPictureKit::ReadImageMetadata;
    using IPictureKit::WriteImageMetadata;
    virtual int ReadImageMetadata(const char* path, qvl::ISimpleMap** metadata, const char* key) = 0;
    virtual int WriteImageMetadata(const char* path, qvl::ISimpleMap* metadata, bool compressed, bool encrypted,
                                   const char* key) = 0;

protected:
    ~IPictureKit1() = default;
};

struct IPictureKit2 : IPictureKit1 {
    QVL_INTERFACE_ID("com.velquor.qvl.example.IPictureKit/1.2")
    // A null factory means the imported one; a null metadata address means
    // that no metadata is wanted.
    virtual int ReadImageWithFactory(const char* path, qvl::IImageFactory* factory, qvl::IImage** image,
                                     qvl::ISimpleMap** metadata, int format, int orientation) = 0;

protected:
    ~IPictureKit2() = default;
};

struct IPictureKit3 : IPictureKit2 {
    QVL_INTERFACE_ID("com.velquor.qvl.example.IPictureKit/1.3")
    // The image may be a qvl::IImage or a qvl::IConstImage; its pixels are
    // read without a lock. A conversion between formats needs a factory.
    virtual int ConvertToConstImage(qvl::IImageFactory* factory, qvl::IConstImage* image, int format,
                                    qvl::IConstImage** out) = 0;
    virtual int ConvertToImage(qvl::IImageFactory* factory, qvl::IConstImage* image, int format, qvl::IImage** out) = 0;
    // Hands the image itself out when it already has the format.
    virtual int GetConstImageInFormat(qvl::IImageFactory* factory, qvl::IImageBase* image, int format,
                                      qvl::IConstImage** out) = 0;
    virtual int GetImageInFormat(qvl::IImageFactory* factory, qvl::IImageBase* image, int format,
                                 qvl::IImage** out) = 0;

protected:
    ~IPictureKit3() = default;
};

}  // namespace PictureKit
