// A side-by-side frame decoded straight into its two halves. Playback cuts a
// side-by-side frame into exactly these halves, so the decoder writes them
// once and nothing copies them again; whoever asks for the whole frame gets
// it put together on first use.
#pragma once

#include <qvl/helpers/Ref.h>
#include <qvl/ObjectImpl.h>
#include <qvl/interfaces/IImage.h>

#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

namespace clipsource {

class SplitFrameImage : public qvl::IConstImage, public qvl::ObjectImpl {
public:
    // Two halves of equal size and kind: left columns first.
    SplitFrameImage(qvl::IConstImage* left, qvl::IConstImage* right) : m_left(left), m_right(right) {}

    QVL_IMPLEMENT_OBJECT(SplitFrameImage)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<qvl::IConstImage>(qvl::IConstImage::IID(), this),
                                    qvl::QueryPart<qvl::IConstImage>(qvl::IImageBase::IID(), this),
                                    qvl::QueryPart<qvl::IConstImage>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<qvl::IConstImage>(qvl::IObjectBase::IID(), this)});
    }
    int GetWidth() override { return 2 * m_left->GetWidth(); }
    int GetHeight() override { return m_left->GetHeight(); }
    int GetFormat() override { return m_left->GetFormat(); }
    int GetRepres() override { return m_left->GetRepres(); }
    int GetOrientation() override { return m_left->GetOrientation(); }
    int GetPixelSize() override { return m_left->GetPixelSize(); }
    int GetStride() override { return 2 * m_left->GetStride(); }
    const void* GetData() override
    {
        std::call_once(m_joined, [this] { Join(); });
        return m_whole.empty() ? nullptr : m_whole.data();
    }

    qvl::IConstImage* Left() const { return m_left.Get(); }
    qvl::IConstImage* Right() const { return m_right.Get(); }

private:
    void Join()
    {
        const auto* left = static_cast<const uint8_t*>(m_left->GetData());
        const auto* right = static_cast<const uint8_t*>(m_right->GetData());
        const size_t half = size_t(m_left->GetStride());
        const size_t rows = size_t(m_left->GetHeight());
        if (left == nullptr || right == nullptr || size_t(m_right->GetStride()) != half)
            return;
        m_whole.resize(2 * half * rows);
        for (size_t r = 0; r < rows; ++r) {
            std::memcpy(&m_whole[2 * half * r], left + half * r, half);
            std::memcpy(&m_whole[2 * half * r + half], right + half * r, half);
        }
    }

    qvl::Ref<qvl::IConstImage> m_left;
    qvl::Ref<qvl::IConstImage> m_right;
    std::once_flag m_joined;
    std::vector<uint8_t> m_whole;
};

}  // namespace clipsource
