#include "DeferredImage.h"

#include "ImageLoader.h"
#include "ItemFiles.h"

#include <PictureKit/IPictureKit.h>

namespace vk {

CDeferredImage::CDeferredImage(std::string path, int width, int height, int format, int repres, int orientation)
    : m_path(std::move(path)),
      m_width(width),
      m_height(height),
      m_format(format),
      m_repres(repres),
      m_orientation(orientation),
      m_pixelSize(qvl::GetImageFormatChannelsCount(format) * qvl::GetImageRepresentationBytes(repres))
{
}

int CDeferredImage::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<qvl::IConstImage>(qvl::IConstImage::IID(), this),
                                qvl::QueryPart<qvl::IConstImage>(qvl::IImageBase::IID(), this),
                                qvl::QueryPart<IDeferredPixels>(IDeferredPixels::IID(), this),
                                qvl::QueryPart<qvl::IConstImage>(qvl::IObject::IID(), this),
                                qvl::QueryPart<qvl::IConstImage>(qvl::IObjectBase::IID(), this)});
}

const void* CDeferredImage::GetData()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_read) {
        m_read = true;
        // The imports are asked for now, not held: an image may outlive
        // the loader's imports, never the loader's library.
        qvl::Ref<PictureKit::IPictureKit2> kit = CImageLoader::GetImport<PictureKit::IPictureKit2>("ImageUtils");
        qvl::Ref<qvl::IImageFactory> factory = CImageLoader::GetImport<qvl::IImageFactory>("Image");
        qvl::Ref<qvl::IImage> read;
        if (kit && factory &&
            kit->ReadImageWithFactory(m_path.c_str(), factory.Get(), read.OutParam(), nullptr, m_format,
                                      m_orientation) >= 0 &&
            read) {
            // A file changed since its header was read is not this picture.
            if (read->GetWidth() == m_width && read->GetHeight() == m_height && read->GetRepres() == m_repres &&
                read->GetStride() == GetStride()) {
                qvl::Ref<qvl::IConstImage> frozen;
                if (FreezeImage(factory.Get(), read, &frozen) >= 0)
                    m_pixels = frozen;
            } else {
                QVL_LOG_ERROR(CImageLoader) << "Cannot show \"" << m_path << "\": the file has changed since it was "
                                            << "opened (" << read->GetWidth() << " x " << read->GetHeight()
                                            << " pixels, where it had " << m_width << " x " << m_height << ").";
            }
        }
    }
    return m_pixels ? m_pixels->GetData() : nullptr;
}

bool CDeferredImage::ArePixelsRead()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_read;
}

}  // namespace vk
