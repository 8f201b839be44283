/*
 * Holds pixels that are read but not written, moved in from an Image and moved on by TakeBuffer,
 * so neither step copies pixel bytes.
 */
#include "ConstImage.h"

#include "Image.h"

namespace qvl {

// The base part is built before m_buffer, so TakeBuffer can already write the descriptor into this
// object.
ConstImage::ConstImage(Image& from) : m_buffer(from.TakeBuffer(*this)) {}

int ConstImage::QueryInterface(const char* id, void** out)
{
    return QueryFromTable(
        id, out,
        {QueryPart<IConstImage>(IConstImage::IID(), this), QueryPart<IConstImage>(IImageBase::IID(), this),
         QueryPart<IConstImage>(IObject::IID(), this), QueryPart<IConstImage>(IObjectBase::IID(), this)});
}

const void* ConstImage::GetData() { return m_valid && !m_buffer.empty() ? m_buffer.data() : nullptr; }

PixelBuffer ConstImage::TakeBuffer(ImageBase& to)
{
    // Invalidates this image, so GetData returns null from here on.
    to.TakeDescriptor(*this);
    PixelBuffer buffer;
    buffer.swap(m_buffer);
    return buffer;
}

}  // namespace qvl
