/*
 * Holds pixels behind a table of row pointers, either in a buffer of its own (SimpleImage) or in
 * one that belongs to the caller (ExternalImageWrapper). Create is the common way in: it keeps an
 * image whose geometry already matches, and otherwise calls Free and then the class's Allocate,
 * which ends in SetGeometry and BuildRows. Row pointers are computed from the data pointer, so
 * that has to be set first. CopyFrom and Assign copy between any two images and re-create the
 * destination when its geometry differs.
 */
#include "PvxImage.h"

#include <algorithm>
#include <cstring>

namespace pvx {

namespace {

// The single row of a wrapper that has no buffer yet.
uint8_t g_placeholder[4] = {0, 0, 0, 0};

}  // namespace

// An unknown format or an unknown sample type counts as -1 and makes the product negative, which
// Allocate takes as a refusal: an unknown format with 4-byte samples gives -4. RGBA with 16-bit
// samples gives 8.
int BytesPerPixel(int format, int sampleType)
{
    int channels = -1;
    switch (format) {
    case kLuminance:
        channels = 1;
        break;
    case kRgb:
    case kBgr:
        channels = 3;
        break;
    case kRgba:
        channels = 4;
        break;
    default:
        break;
    }
    int bytes = -1;
    switch (sampleType) {
    case kUInt8:
        bytes = 1;
        break;
    case kUInt16:
        bytes = 2;
        break;
    case kInt32:
    case kFloat32:
        bytes = 4;
        break;
    case kFloat64:
        bytes = 8;
        break;
    default:
        break;
    }
    return channels * bytes;
}

// Rows are packed without padding: 1920 x 1080 in 8-bit RGB takes 6220800 bytes.
int PixelArraySize(int width, int height, int format, int sampleType)
{
    return width * BytesPerPixel(format, sampleType) * height;
}

bool Image::Create(int w, int h, int f, int s, int order, double g)
{
    // A match leaves pixels and attachment as they are, so callers must not expect a cleared
    // image.
    if (valid && w == width && h == height && f == format && s == sampleType && order == rowOrder && g == gamma)
        return true;
    if (valid)
        Free();
    valid = Allocate(w, h, f, s, order, g);
    return valid;
}

void Image::Lock(bool, bool) { ++lockCount; }

void Image::Unlock() { --lockCount; }

// The fields come before BuildRows, which reads height and the row size from them. An attachment
// of the earlier image is dropped.
void Image::SetGeometry(int w, int h, int f, int s, int order, double g)
{
    width = w;
    height = h;
    format = f;
    sampleType = s;
    rowOrder = order;
    gamma = g;
    attachment = Ref<Attachment>();
    BuildRows();
}

void Image::FreeRows()
{
    delete[] rows;
    rows = nullptr;
}

// Moves the pixels themselves and leaves the row table alone. An odd height keeps its middle row:
// with 5 rows, 0 swaps with 4 and 1 with 3.
void Image::SetRowOrder(int code)
{
    if (code == rowOrder)
        return;
    const int bytes = GetRowBytes();
    for (int i = 0; i < height / 2; ++i)
        std::swap_ranges(rows[i], rows[i] + bytes, rows[height - 1 - i]);
    rowOrder = code;
}

// Starts as a valid image of one pixel, so rows can be used at once. During construction the
// virtual calls reach this class's Allocate and BuildRows, not those of a class derived from it.
SimpleImage::SimpleImage() { Create(1, 1, kRgb, kUInt8, 1, 2.2); }

SimpleImage::~SimpleImage() { Free(); }

int SimpleImage::GetMemorySize() const { return BytesPerPixel(format, sampleType) * height * width + 176; }

int SimpleImage::GetRowBytes() const { return BytesPerPixel(format, sampleType) * width; }

// Forgets the buffer without deleting it, so someone else must own it by then. The row table is
// not rebuilt here.
void SimpleImage::ResetData()
{
    data = nullptr;
    ownsData = true;
}

bool SimpleImage::Allocate(int w, int h, int f, int s, int order, double g)
{
    // A negative size would make the array allocation throw.
    if (w < 0 || h < 0 || BytesPerPixel(f, s) < 0)
        return false;
    // The new samples are uninitialised; whoever creates the image has to fill them.
    data = new uint8_t[static_cast<size_t>(PixelArraySize(w, h, f, s))];
    SetGeometry(w, h, f, s, order, g);
    return true;
}

// Leaves valid as it was; Create and CopyFrom set it from the outcome of the Allocate that
// follows.
void SimpleImage::Free()
{
    if (ownsData)
        delete[] data;
    data = nullptr;
    FreeRows();
}

void SimpleImage::BuildRows()
{
    rows = new uint8_t*[static_cast<size_t>(height)];
    for (int i = 0; i < height; ++i)
        rows[i] = data + static_cast<size_t>(i) * static_cast<size_t>(GetRowBytes());
}

ExternalImageWrapper::ExternalImageWrapper()
{
    // No buffer exists yet, and Allocate would refuse a null one. The flag lifts that check and
    // makes BuildRows point the single row at the placeholder, which all wrappers share and which
    // is large enough for one 8-bit RGB pixel.
    constructing = true;
    Reset();
    Create(1, 1, kRgb, kUInt8, 1, 2.2);
    constructing = false;
}

// The pixels belong to the caller; just the row table is released.
ExternalImageWrapper::~ExternalImageWrapper() { FreeRows(); }

void ExternalImageWrapper::Reset()
{
    data = nullptr;
    extHeight = 0;
    extWidth = 0;
    extRowBytes = 0;
    extFormat = kRgb;
    extSampleType = kUInt8;
    extRowOrder = 1;
    extGamma = 2.2;
}

bool ExternalImageWrapper::Attach(void* buffer, int w, int h, int rowBytes, int f, int s, int order, double g)
{
    data = static_cast<uint8_t*>(buffer);
    extWidth = w;
    extHeight = h;
    extRowBytes = rowBytes;
    extFormat = f;
    extSampleType = s;
    extRowOrder = order;
    extGamma = g;
    // Rows shorter than the pixels would read past the end of the buffer.
    const int pixelBytes = BytesPerPixel(f, s);
    if (rowBytes < w * pixelBytes) {
        // With data null, Allocate refuses and Attach returns false. Ten 8-bit RGB pixels need 30
        // bytes: a row of 28 is turned down, while 32 is accepted with 2 bytes of padding.
        data = nullptr;
        extRowBytes = 0;
    }
    // A new buffer of the same geometry needs its own rows.
    if (valid)
        Free();
    valid = false;
    return Create(w, h, f, s, order, g);
}

bool ExternalImageWrapper::Allocate(int w, int h, int f, int s, int order, double g)
{
    if (!constructing) {
        // The caller's buffer cannot grow, so width, height and bytes per pixel must stay as
        // attached. RGB to BGR passes; RGB to RGBA, 3 against 4 bytes, does not.
        if (data == nullptr || w != extWidth || h != extHeight ||
            BytesPerPixel(f, s) != BytesPerPixel(extFormat, extSampleType))
            return false;
    }
    SetGeometry(w, h, f, s, order, g);
    return true;
}

void ExternalImageWrapper::BuildRows()
{
    if (constructing) {
        rows = new uint8_t*[1];
        rows[0] = g_placeholder;
        return;
    }
    rows = new uint8_t*[static_cast<size_t>(height)];
    // Steps by the caller's row size, which may include padding.
    for (int i = 0; i < height; ++i)
        rows[i] = data + static_cast<size_t>(i) * static_cast<size_t>(extRowBytes);
}

bool CopyFrom(Image& destination, const Image& source)
{
    if (&destination == &source)
        return source.valid;
    if (!destination.valid || destination.width != source.width || destination.height != source.height ||
        destination.format != source.format || destination.sampleType != source.sampleType ||
        destination.rowOrder != source.rowOrder || !(destination.gamma == source.gamma)) {
        destination.Free();
        if (!destination.Allocate(source.width, source.height, source.format, source.sampleType, source.rowOrder,
                                  source.gamma)) {
            destination.valid = false;
            return false;
        }
    }
    // Lock changes the lock count, hence the cast; the source's pixels are not modified.
    Image& from = const_cast<Image&>(source);
    from.Lock(true, false);
    destination.Lock(false, true);
    // Copies row by row and pixel bytes alone, since the two images may have different row sizes;
    // padding in a wrapped buffer stays untouched.
    const size_t bytes = static_cast<size_t>(BytesPerPixel(destination.format, destination.sampleType)) *
                         static_cast<size_t>(destination.width);
    for (int i = 0; i < destination.height; ++i)
        std::memcpy(destination.rows[i], source.rows[i], bytes);
    if (source.attachment)
        destination.attachment = Ref<Attachment>(source.attachment->Clone());
    destination.valid = source.valid;
    destination.Unlock();
    from.Unlock();
    return destination.valid;
}

// An invalid source is ignored and the destination keeps its contents. A failed copy is not
// reported either, so callers have to check the destination.
void Assign(Image& destination, const Image& source)
{
    if (&destination != &source && source.valid)
        CopyFrom(destination, source);
}

}  // namespace pvx
