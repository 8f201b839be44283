// Pictures as their loaders read them: the image library tells a file's
// format by its content, and by its name only where the content tells
// nothing (camera raw files carry no signature of their own), among the
// formats the loaders advertise; it decodes PNG, BMP and camera raw files,
// and TIFF files through the TIFF library, and the JPEG library decodes
// JPEG files, the side-by-side ones as well.
#include "LoaderHeaders.h"

#include <FreeImage.h>
#include <jpeglib.h>
#include <tiffio.h>

#include <csetjmp>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace LoaderHeaders {

namespace {

// ---- The image library, reading from the file through its own calls

struct ImageStream {
    CHeaderFile* file;
    uint64_t at = 0;
};

unsigned DLL_CALLCONV ReadStream(void* buffer, unsigned size, unsigned count, fi_handle handle)
{
    auto* stream = static_cast<ImageStream*>(handle);
    if (size == 0)
        return 0;
    const uint64_t got = stream->file->ReadAt(stream->at, buffer, uint64_t(size) * count);
    stream->at += got;
    return unsigned(got / size);
}

unsigned DLL_CALLCONV WriteNoImage(void*, unsigned, unsigned, fi_handle) { return 0; }

int DLL_CALLCONV SeekStream(fi_handle handle, long offset, int origin)
{
    auto* stream = static_cast<ImageStream*>(handle);
    const int64_t base = origin == SEEK_CUR   ? int64_t(stream->at)
                         : origin == SEEK_END ? int64_t(stream->file->Size())
                                              : 0;
    if (base + offset < 0)
        return -1;
    stream->at = uint64_t(base + offset);
    return 0;
}

long DLL_CALLCONV TellStream(fi_handle handle) { return long(static_cast<ImageStream*>(handle)->at); }

// The formats that the image loaders advertise; no other reader of the
// image library is given a file.
bool Advertised(FREE_IMAGE_FORMAT format)
{
    return format == FIF_JPEG || format == FIF_TIFF || format == FIF_PNG || format == FIF_BMP || format == FIF_RAW;
}

// ---- The TIFF library, reading the first directory as the image library
// does for its TIFF reader

struct TiffStream {
    CHeaderFile* file;
    toff_t at = 0;
};

tmsize_t ReadTiff(thandle_t handle, void* buffer, tmsize_t size)
{
    auto* stream = static_cast<TiffStream*>(handle);
    const uint64_t got = size > 0 ? stream->file->ReadAt(stream->at, buffer, uint64_t(size)) : 0;
    stream->at += got;
    return tmsize_t(got);
}

tmsize_t WriteNothing(thandle_t, void*, tmsize_t) { return 0; }

toff_t SeekTiff(thandle_t handle, toff_t offset, int whence)
{
    auto* stream = static_cast<TiffStream*>(handle);
    const toff_t base = whence == SEEK_CUR ? stream->at : whence == SEEK_END ? toff_t(stream->file->Size()) : 0;
    stream->at = base + offset;
    return stream->at;
}

int CloseNothing(thandle_t) { return 0; }

toff_t TiffSize(thandle_t handle) { return toff_t(static_cast<TiffStream*>(handle)->file->Size()); }

int MapNothing(thandle_t, void**, toff_t*) { return 0; }

void UnmapNothing(thandle_t, void*, toff_t) {}

// The library's complaints about this file stay with this reading; the
// program's own handlers are for the pictures it loads.
int Silent(TIFF*, void*, const char*, const char*, va_list) { return 1; }

bool ReadWithTiffLibrary(CHeaderFile& file, LoadedShape* out)
{
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (options == nullptr)
        return false;
    TIFFOpenOptionsSetErrorHandlerExtR(options, Silent, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, Silent, nullptr);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(CHeaderFile::kMaxHeaderBytes));
    TiffStream stream{&file};
    TIFF* tiff = TIFFClientOpenExt("picture", "rm", &stream, ReadTiff, WriteNothing, SeekTiff, CloseNothing, TiffSize,
                                   MapNothing, UnmapNothing, options);
    TIFFOpenOptionsFree(options);
    if (tiff == nullptr)
        return false;
    uint32_t width = 0, height = 0;
    uint16_t bits = 1;
    const bool sized =
        TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) == 1 && TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height) == 1;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFClose(tiff);
    out->width = width;
    out->height = height;
    // Deeper samples are read as 16 bits.
    out->deep = bits > 8;
    return sized && width > 0 && height > 0;
}

bool ReadWithImageLibrary(CHeaderFile& file, FreeImageIO& io, ImageStream& stream, FREE_IMAGE_FORMAT format,
                          LoadedShape* out)
{
    stream.at = 0;
    FIBITMAP* header = FreeImage_LoadFromHandle(format, &io, &stream, FIF_LOAD_NOPIXELS);
    if (header == nullptr)
        return false;
    out->width = FreeImage_GetWidth(header);
    out->height = FreeImage_GetHeight(header);
    out->deep = FreeImage_GetImageType(header) != FIT_BITMAP;
    FreeImage_Unload(header);
    return out->width > 0 && out->height > 0;
}

// ---- The JPEG library, reading the markers up to the first scan

struct JpegSource {
    jpeg_source_mgr manager;
    CHeaderFile* file;
    uint64_t at;
    JOCTET buffer[4096];
};

struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf exit;
};

void StartSource(j_decompress_ptr) {}

boolean FillSource(j_decompress_ptr info)
{
    auto* source = reinterpret_cast<JpegSource*>(info->src);
    const uint64_t got = source->file->ReadAt(source->at, source->buffer, sizeof source->buffer);
    source->at += got;
    if (got == 0) {
        // An end marker in place of what is missing, as the library asks.
        source->buffer[0] = 0xFF;
        source->buffer[1] = JPEG_EOI;
        source->manager.bytes_in_buffer = 2;
    } else {
        source->manager.bytes_in_buffer = size_t(got);
    }
    source->manager.next_input_byte = source->buffer;
    return TRUE;
}

// Segments the library passes over are skipped, not read.
void SkipSource(j_decompress_ptr info, long bytes)
{
    auto* source = reinterpret_cast<JpegSource*>(info->src);
    if (bytes <= 0)
        return;
    if (size_t(bytes) <= source->manager.bytes_in_buffer) {
        source->manager.next_input_byte += bytes;
        source->manager.bytes_in_buffer -= size_t(bytes);
        return;
    }
    source->at += uint64_t(bytes) - source->manager.bytes_in_buffer;
    source->manager.bytes_in_buffer = 0;
}

void EndSource(j_decompress_ptr) {}

void Fail(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->exit, 1); }

void Quiet(j_common_ptr) {}

// Plain data only between setjmp and longjmp.
bool ReadJpegFrame(JpegSource* source, JpegErrors* errors, jpeg_decompress_struct* info, uint64_t* width,
                   uint64_t* height)
{
    info->err = jpeg_std_error(&errors->manager);
    errors->manager.error_exit = Fail;
    errors->manager.output_message = Quiet;
    if (setjmp(errors->exit) != 0) {
        jpeg_destroy_decompress(info);
        return false;
    }
    jpeg_create_decompress(info);
    source->manager.init_source = StartSource;
    source->manager.fill_input_buffer = FillSource;
    source->manager.skip_input_data = SkipSource;
    source->manager.resync_to_restart = jpeg_resync_to_restart;
    source->manager.term_source = EndSource;
    source->manager.bytes_in_buffer = 0;
    source->manager.next_input_byte = nullptr;
    info->src = &source->manager;
    const bool read = jpeg_read_header(info, TRUE) == JPEG_HEADER_OK;
    *width = info->image_width;
    *height = info->image_height;
    jpeg_destroy_decompress(info);
    return read;
}

bool ReadWithJpegLibrary(CHeaderFile& file, LoadedShape* out)
{
    JpegSource source{};
    source.file = &file;
    JpegErrors errors{};
    jpeg_decompress_struct info{};
    if (!ReadJpegFrame(&source, &errors, &info, &out->width, &out->height))
        return false;
    // The JPEG road decodes 8-bit samples whatever the frame holds.
    out->deep = false;
    return out->width > 0 && out->height > 0;
}

}  // namespace

bool ReadPicture(CHeaderFile& file, const std::string& extension, LoadedShape* out)
{
    FreeImageIO io{ReadStream, WriteNoImage, SeekStream, TellStream};
    ImageStream stream{&file};
    FREE_IMAGE_FORMAT format = FreeImage_GetFileTypeFromHandle(&io, &stream, 0);
    if (format == FIF_UNKNOWN)
        format = FreeImage_GetFIFFromFilename(("picture." + extension).c_str());
    if (!Advertised(format) || !FreeImage_FIFSupportsNoPixels(format))
        return false;
    if (format == FIF_JPEG)
        return ReadWithJpegLibrary(file, out);
    if (format == FIF_TIFF)
        return ReadWithTiffLibrary(file, out);
    return ReadWithImageLibrary(file, io, stream, format, out);
}

}  // namespace LoaderHeaders
