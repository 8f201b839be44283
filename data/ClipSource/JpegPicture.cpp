#include "JpegPicture.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

namespace {

// libjpeg's default error exit ends the process, and throwing through its C
// frames is undefined: the exit jumps back to the header read instead, which
// turns it into false.
struct ErrorManager {
    jpeg_error_mgr base;
    jmp_buf back;
};

[[noreturn]] void ErrorExit(j_common_ptr info) { longjmp(reinterpret_cast<ErrorManager*>(info->err)->back, 1); }

void Silent(j_common_ptr) {}

struct HeaderValues {
    int width;
    int height;
    int components;
};

// libjpeg's own header read, so that whatever its decoder refuses in the
// headers (a frame with no scan after it, a precision or a component count
// it does not decode, a lossless frame, damaged tables) is refused here
// too, before the file is taken for a picture; libjpeg's text of why goes
// to why, when given. Nothing with a destructor lives in this frame: the
// error exit jumps across it.
bool ReadHeader(FILE* file, const unsigned char* data, size_t size, HeaderValues* values, char (*why)[JMSG_LENGTH_MAX])
{
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = ErrorExit;
    errors.base.output_message = Silent;
    if (setjmp(errors.back)) {
        if (why != nullptr)
            errors.base.format_message(reinterpret_cast<j_common_ptr>(&info), *why);
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    if (file != nullptr)
        jpeg_stdio_src(&info, file);
    else
        jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    values->width = static_cast<int>(info.image_width);
    values->height = static_cast<int>(info.image_height);
    values->components = info.num_components;
    jpeg_destroy_decompress(&info);
    return true;
}

}  // namespace

bool JpegPicture::Open(const char* path)
{
    if (path != nullptr)
        m_path = path;
    m_refusal.clear();
    if (m_path.empty())
        return false;
    FILE* file = std::fopen(m_path.c_str(), "rb");
    if (file == nullptr) {
        m_refusal = std::strerror(errno);
        return false;
    }
    HeaderValues values{};
    char why[JMSG_LENGTH_MAX] = "";
    const bool read = ReadHeader(file, nullptr, 0, &values, &why);
    std::fclose(file);
    if (!read) {
        m_refusal = why;
        return false;
    }
    m_width = values.width;
    m_height = values.height;
    m_components = values.components;
    m_valid = true;
    return true;
}

bool JpegPicture::GetInfo(int* width, int* height, int* components, int* channels) const
{
    if (!m_valid)
        return false;
    if (width != nullptr)
        *width = m_width;
    if (height != nullptr)
        *height = m_height;
    if (components != nullptr)
        *components = m_components;
    if (channels != nullptr)
        *channels = m_components;
    return true;
}

bool JpegPicture::ProbeMemory(const unsigned char* data, size_t size, int* width, int* height, int* components)
{
    if (data == nullptr || size == 0)
        return false;
    HeaderValues values{};
    if (!ReadHeader(nullptr, data, size, &values, nullptr))
        return false;
    if (width != nullptr)
        *width = values.width;
    if (height != nullptr)
        *height = values.height;
    if (components != nullptr)
        *components = values.components;
    return true;
}
