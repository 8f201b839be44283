// A band of whole rows of a frozen image, sharing its pixels: the halves of
// an over-under frame are such bands, so they need no copy. The band keeps
// the image it shows alive.
#pragma once

#include <qvl/helpers/Ref.h>
#include <qvl/ObjectImpl.h>
#include <qvl/interfaces/IImage.h>

#include <cstdint>

namespace clipsource {

class RowsImage : public qvl::IConstImage, public qvl::ObjectImpl {
public:
    // Rows top ... top + height - 1 as stored in memory.
    RowsImage(qvl::IConstImage* image, int top, int height) : m_image(image), m_top(top), m_height(height) {}

    QVL_IMPLEMENT_OBJECT(RowsImage)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<qvl::IConstImage>(qvl::IConstImage::IID(), this),
                                    qvl::QueryPart<qvl::IConstImage>(qvl::IImageBase::IID(), this),
                                    qvl::QueryPart<qvl::IConstImage>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<qvl::IConstImage>(qvl::IObjectBase::IID(), this)});
    }
    int GetWidth() override { return m_image->GetWidth(); }
    int GetHeight() override { return m_height; }
    int GetFormat() override { return m_image->GetFormat(); }
    int GetRepres() override { return m_image->GetRepres(); }
    int GetOrientation() override { return m_image->GetOrientation(); }
    int GetPixelSize() override { return m_image->GetPixelSize(); }
    int GetStride() override { return m_image->GetStride(); }
    const void* GetData() override
    {
        const auto* data = static_cast<const uint8_t*>(m_image->GetData());
        return data == nullptr ? nullptr : data + size_t(m_top) * size_t(m_image->GetStride());
    }

private:
    qvl::Ref<qvl::IConstImage> m_image;
    int m_top;
    int m_height;
};

}  // namespace clipsource
