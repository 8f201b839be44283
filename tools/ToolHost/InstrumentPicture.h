// An instrument's read-only picture behind the writable image face through
// which the views take the pictures of their overlays. The views only read
// it: its pixels are those of the instrument's image, under no lock, and
// every write is refused.
#pragma once

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/Ref.h>
#include <qvl/interfaces/IImage.h>

class CInstrumentPicture : public qvl::IImage, public qvl::ObjectImpl {
public:
    explicit CInstrumentPicture(qvl::IConstImage* picture);

    // The picture as the views take it: the instrument's image itself when
    // it has the writable face, else the picture wrapped; none for none.
    static qvl::Ref<qvl::IImage> ForView(qvl::IConstImage* picture);

    QVL_IMPLEMENT_OBJECT(CInstrumentPicture)
    int QueryInterface(const char* id, void** out) override;

    int GetWidth() override { return m_picture->GetWidth(); }
    int GetHeight() override { return m_picture->GetHeight(); }
    int GetFormat() override { return m_picture->GetFormat(); }
    int GetRepres() override { return m_picture->GetRepres(); }
    int GetOrientation() override { return m_picture->GetOrientation(); }
    int GetPixelSize() override { return m_picture->GetPixelSize(); }
    int GetStride() override { return m_picture->GetStride(); }

    const void* GetConstData() override { return m_picture->GetData(); }
    void* GetData() override { return nullptr; }
    void LockForRead() override {}
    void LockForWrite() override {}
    void Unlock() override {}
    bool IsLockedForRead() override { return false; }
    bool IsLockedForWrite() override { return false; }
    int ConvertFormat(int) override { return qvl::STATUS_NOT_SUPPORTED; }
    int SetOrientation(int) override { return qvl::STATUS_NOT_SUPPORTED; }

private:
    qvl::Ref<qvl::IConstImage> m_picture;
};
