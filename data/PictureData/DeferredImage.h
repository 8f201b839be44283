// A read-only image whose pixels stay in their file until they are first
// asked for: the image items of a project hold these, so that reading a
// project costs the pictures' headers, not their pixels, and only the
// pictures that a view shows are decoded.
#pragma once

#include <vk/IPictureData.h>

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/Ref.h>
#include <qvl/interfaces/IImage.h>

#include <mutex>
#include <string>

namespace vk {

class CDeferredImage : public qvl::IConstImage, public IDeferredPixels, public qvl::ObjectImpl {
public:
    // The descriptor that the header of the file at path gave; the pixels
    // are read with the image loader's imports on the first GetData.
    CDeferredImage(std::string path, int width, int height, int format, int repres, int orientation);

    QVL_IMPLEMENT_OBJECT(CDeferredImage)
    int QueryInterface(const char* id, void** out) override;

    int GetWidth() override { return m_width; }
    int GetHeight() override { return m_height; }
    int GetFormat() override { return m_format; }
    int GetRepres() override { return m_repres; }
    int GetOrientation() override { return m_orientation; }
    int GetPixelSize() override { return m_pixelSize; }
    int GetStride() override { return m_width * m_pixelSize; }
    // Reads the pixels the first time, from any thread; null when the file
    // no longer reads as the picture its header described (the reader has
    // logged why), then and on every later call.
    const void* GetData() override;

    bool ArePixelsRead() override;

private:
    const std::string m_path;
    const int m_width;
    const int m_height;
    const int m_format;
    const int m_repres;
    const int m_orientation;
    const int m_pixelSize;
    std::mutex m_lock;
    bool m_read = false;
    qvl::Ref<qvl::IConstImage> m_pixels;
};

}  // namespace vk
