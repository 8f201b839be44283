/*
 * Lets a read-only image go where a writable one is expected, wrapping it only if it does not
 * answer to IImage itself.
 */
#include "InstrumentPicture.h"

// The getters use m_picture unchecked, so it must not be null; ForView returns an empty reference
// before reaching this.
CInstrumentPicture::CInstrumentPicture(qvl::IConstImage* picture) : m_picture(picture) {}

qvl::Ref<qvl::IImage> CInstrumentPicture::ForView(qvl::IConstImage* picture)
{
    if (picture == nullptr)
        return qvl::Ref<qvl::IImage>();
    if (qvl::Ref<qvl::IImage> writable = qvl::QueryRef<qvl::IImage>(picture))
        return writable;
    return qvl::Ref<qvl::IImage>(new CInstrumentPicture(picture));
}

int CInstrumentPicture::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<qvl::IImage>(qvl::IImage::IID(), this),
                                qvl::QueryPart<qvl::IImage>(qvl::IImageBase::IID(), this),
                                qvl::QueryPart<qvl::IImage>(qvl::IObject::IID(), this),
                                qvl::QueryPart<qvl::IImage>(qvl::IObjectBase::IID(), this)});
}
