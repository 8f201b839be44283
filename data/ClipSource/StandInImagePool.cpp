/*
 * Recycles image buffers in front of another image factory. An image enters the pool's list when
 * ToConstImage freezes it, and the list keeps one reference to it; once that is the only reference
 * left, the buffer counts as free. CreateImage looks for a free buffer of the same size and kind
 * before it asks the factory for a new one, and TrimFree bounds the bytes that lie free. The list,
 * the limit and the reuse counter are shared under one mutex; the copy calls and ToImage go
 * straight to the factory.
 */
#include "StandInImagePool.h"

#include <qvl/Result.h>

namespace clipsource {

namespace {
uint64_t BytesOf(qvl::IConstImage* image)
{
    return static_cast<uint64_t>(image->GetHeight()) * static_cast<uint64_t>(image->GetStride());
}
}  // namespace

StandInImagePool::StandInImagePool(qvl::IImageFactory* factory, uint64_t maxFreeBytes)
    : m_factory(factory), m_maxFreeBytes(maxFreeBytes)
{
}

int StandInImagePool::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<qvl::IImageFactory>(qvl::IImageFactory::IID(), this),
                                qvl::QueryPart<qvl::IImageFactory>(qvl::IObject::IID(), this),
                                qvl::QueryPart<qvl::IImageFactory>(qvl::IObjectBase::IID(), this)});
}

int StandInImagePool::CreateImage(int width, int height, int format, int repres, int orientation, qvl::IImage** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    {
        std::lock_guard<std::recursive_mutex> guard(m_mutex);
        // Images may have become free since the last call without the pool being told, so the
        // limit is applied again before the search.
        TrimFree();
        for (auto it = m_handedOut.begin(); it != m_handedOut.end(); ++it) {
            qvl::IConstImage* image = it->Get();
            // Only the pool's own reference left: nobody uses it any more.
            if (image->GetRefCount() != 1 || image->GetWidth() != width || image->GetHeight() != height ||
                image->GetFormat() != format || image->GetRepres() != repres ||
                image->GetOrientation() != orientation)
                continue;
            // Moving the reference out before erasing keeps the count at 1, which the hand-over
            // below relies on.
            qvl::Ref<qvl::IConstImage> free = std::move(*it);
            m_handedOut.erase(it);
            qvl::IConstImage* unique = free.Detach();
            // The hand-over needs the only reference; it takes the buffer over.
            const int r = m_factory->ToImage(unique, out);
            unique->Release();
            if (r >= 0) {
                ++m_reused;
                return r;
            }
            // The entry is already erased and the iterator no longer valid, so after a failed
            // hand-over the search ends and a new image is created instead.
            break;
        }
    }
    return m_factory->CreateImage(width, height, format, repres, orientation, out);
}

int StandInImagePool::ToConstImage(qvl::IImage* image, qvl::IConstImage** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    qvl::Ref<qvl::IConstImage> frozen;
    QVL_FORWARD_FAILURE(m_factory->ToConstImage(image, frozen.OutParam()));
    std::lock_guard<std::recursive_mutex> guard(m_mutex);
    // The list stores a second reference while frozen still holds the first, so the TrimFree that
    // follows cannot take the new image for a free one.
    m_handedOut.push_back(frozen);
    TrimFree();
    *out = frozen.Detach();
    return 0;
}

void StandInImagePool::TrimFree()
{
    uint64_t free = 0;
    // Newest first: the oldest free buffers go when there are too many.
    for (auto it = m_handedOut.end(); it != m_handedOut.begin();) {
        --it;
        if ((*it)->GetRefCount() != 1)
            continue;
        free += BytesOf(it->Get());
        // The bytes of a dropped buffer stay in the sum, so once the limit is passed all older
        // free buffers go too: with a limit of 10 and free sizes 4, 8 and 1 from the newest, the
        // sums are 4, 12 and 13, and only the first stays.
        if (free > m_maxFreeBytes)
            it = m_handedOut.erase(it);
    }
}

int StandInImagePool::CreateImageCopy(qvl::IConstImage* source, qvl::IImage** out)
{
    return m_factory->CreateImageCopy(source, out);
}

int StandInImagePool::CreateConstImageCopy(qvl::IConstImage* source, qvl::IConstImage** out)
{
    return m_factory->CreateConstImageCopy(source, out);
}

int StandInImagePool::ToImage(qvl::IConstImage* image, qvl::IImage** out)
{
    return m_factory->ToImage(image, out);
}

void StandInImagePool::SetMaxFreeBytes(uint64_t bytes)
{
    std::lock_guard<std::recursive_mutex> guard(m_mutex);
    m_maxFreeBytes = bytes;
    // A lower limit takes effect at once; with 0, every free buffer that has any bytes is dropped.
    TrimFree();
}

uint64_t StandInImagePool::GetMaxFreeBytes()
{
    std::lock_guard<std::recursive_mutex> guard(m_mutex);
    return m_maxFreeBytes;
}

uint64_t StandInImagePool::GetReuseCount()
{
    std::lock_guard<std::recursive_mutex> guard(m_mutex);
    return m_reused;
}

}  // namespace clipsource
