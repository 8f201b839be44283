#include "JpegPicture.h"

#include <FileHeaders/PictureHeader.h>

#include <cstdio>

namespace {

// The size and components of the JPEG's first frame header, found by its
// segments as the JPEG library finds it.
bool ReadHeader(fileheaders::ByteSource& source, int* width, int* height, int* components)
{
    fileheaders::PictureSize frame;
    if (fileheaders::ReadJpegFrame(source, &frame) != fileheaders::HeaderRead::Sized || frame.width == 0 ||
        frame.height == 0 || frame.components == 0)
        return false;
    *width = static_cast<int>(frame.width);
    *height = static_cast<int>(frame.height);
    *components = static_cast<int>(frame.components);
    return true;
}

}  // namespace

bool JpegPicture::Open(const char* path)
{
    if (path != nullptr)
        m_path = path;
    if (m_path.empty())
        return false;
    FILE* file = std::fopen(m_path.c_str(), "rb");
    if (file == nullptr)
        return false;
    // However far the frame header lies: the whole file is this picture's.
    fileheaders::FileSource source(fileno(file), UINT64_MAX);
    int width = 0, height = 0, components = 0;
    const bool read = ReadHeader(source, &width, &height, &components);
    std::fclose(file);
    if (!read)
        return false;
    m_width = width;
    m_height = height;
    m_components = components;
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
    fileheaders::MemorySource source(data, size);
    int w = 0, h = 0, c = 0;
    if (!ReadHeader(source, &w, &h, &c))
        return false;
    if (width != nullptr)
        *width = w;
    if (height != nullptr)
        *height = h;
    if (components != nullptr)
        *components = c;
    return true;
}
