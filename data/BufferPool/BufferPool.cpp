/*
 * Hands out images made by another factory and keeps a reference to each, so that an image nobody
 * else holds can serve a later request of the same shape. CreateImage searches the list from the
 * newest entry and asks the wrapped factory only when no free entry matches; copies and
 * conversions that succeed end up in the same list. Insert makes room under the byte limit, then
 * puts the entry in front, so eviction works from the back. One recursive mutex guards the list,
 * the byte count, the limit and the factory, which InitializeInternal or SetImageFactory must
 * supply first.
 */
#include "BufferPool.h"

#include <qvl/PlugDLL.h>
#include <qvl/interfaces/ICollection.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace BufferPool {

namespace {
// Clamps instead of narrowing, so a pool of 3 GiB, 3221225472 bytes, reads as 2147483647 and not
// as a negative number.
int Saturated(uint64_t value) { return value > static_cast<uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(value); }
}  // namespace

CBufferPool::~CBufferPool()
{
    // The entries move to a local list under the lock and are released after it. The factory goes
    // last, once no pooled image is left.
    std::list<Entry> entries;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        entries.swap(m_images);
        m_poolSize = 0;
    }
    entries.clear();
    m_imageFactory = nullptr;
}

int CBufferPool::QueryInterface(const char* id, void** out)
{
    // With several interface bases the address depends on the base chosen, so each id names its
    // base. The plain object ids all go through IBufferPool1 and give one and the same pointer.
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<IBufferPool1>(IBufferPool1::IID(), this),
                                qvl::QueryPart<IBufferPool1>(IBufferPool::IID(), this),
                                qvl::QueryPart<IBufferPool1>(qvl::IImageFactory::IID(), this),
                                qvl::QueryPart<IBufferPool1>(qvl::IObject::IID(), this),
                                qvl::QueryPart<IBufferPool1>(qvl::IObjectBase::IID(), this),
                                qvl::QueryPart<IBufferPoolTestInerface>(IBufferPoolTestInerface::IID(), this),
                                qvl::QueryPart<qvl::IImportsContainer>(qvl::IImportsContainer::IID(), this)});
}

uint64_t CBufferPool::SizeOf(qvl::IImageBase* image)
{
    // Widened before the multiplication, since a stride of 1 << 30 with 4 rows already exceeds an
    // int. An image without rows counts as 0 bytes but still takes an entry.
    const int64_t stride = image->GetStride();
    const int64_t height = image->GetHeight();
    return stride > 0 && height > 0 ? static_cast<uint64_t>(stride * height) : 0;
}

qvl::Ref<qvl::IImageFactory> CBufferPool::Factory()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_imageFactory;
}

int CBufferPool::CreateImage(int width, int height, int format, int repres, int orientation, qvl::IImage** out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    // Held to the end, so two threads cannot pick the same free entry. The mutex has to be
    // recursive, because the path through AddToPool locks it again in Insert, MakeRoom and
    // RemoveOldestFree.
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Before the imports are loaded, or when no factory was found, there is
    // nothing to create images with.
    QVL_RETURN_FAIL_IF_NULL(m_imageFactory.Get());
    auto taken = m_images.end();
    for (auto it = m_images.begin(); it != m_images.end(); ++it) {
        qvl::IImageBase* base = it->Base();
        // An entry is free when the pool's own reference is the only one. All five properties must
        // agree, and the pixels are handed out as the last holder left them.
        if (IsFree(*it) && base->GetWidth() == width && base->GetHeight() == height && base->GetFormat() == format &&
            base->GetRepres() == repres && base->GetOrientation() == orientation) {
            taken = it;
            break;
        }
    }
    if (taken == m_images.end()) {
        qvl::Ref<qvl::IImage> created;
        QVL_FORWARD_FAILURE(
            m_imageFactory->CreateImage(width, height, format, repres, orientation, created.OutParam()));
        *out = qvl::Ref<qvl::IImage>(created).Detach();
        AddToPool(std::move(created));
        return qvl::STATUS_OK;
    }
    if (!taken->image) {
        // A frozen entry: the factory thaws only an image referenced once, so
        // the entry lets go first. A failed thaw leaves no image behind, so
        // the entry goes and its bytes with it.
        qvl::Ref<qvl::IConstImage> frozen = std::move(taken->frozen);
        const uint64_t size = taken->size;
        qvl::Ref<qvl::IImage> thawed;
        const int status = m_imageFactory->ToImage(frozen.Get(), thawed.OutParam());
        if (status < 0 || !thawed) {
            m_images.erase(taken);
            m_poolSize -= std::min(m_poolSize, size);
            QVL_FORWARD_FAILURE(status < 0 ? status : qvl::STATUS_FAIL);
        }
        taken->image = std::move(thawed);
        // The thawed entry becomes the newest. The splice relinks the list node without copying
        // it, so taken stays valid for the line that fills out.
        if (taken != m_images.begin())
            m_images.splice(m_images.begin(), m_images, taken);
    }
    *out = qvl::Ref<qvl::IImage>(taken->image).Detach();
    return qvl::STATUS_OK;
}

void CBufferPool::AddToPool(qvl::Ref<qvl::IImage> image)
{
    Entry entry;
    entry.size = SizeOf(image.Get());
    entry.image = std::move(image);
    Insert(std::move(entry));
}

void CBufferPool::AddToPool(qvl::Ref<qvl::IConstImage> image)
{
    Entry entry;
    entry.size = SizeOf(image.Get());
    entry.frozen = std::move(image);
    Insert(std::move(entry));
}

void CBufferPool::Insert(Entry entry)
{
    // Room is made before the entry joins the list, so a new image cannot evict itself. One larger
    // than the limit empties the list and is then kept alone.
    MakeRoom(entry.size);
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_poolSize += entry.size;
    m_images.push_front(std::move(entry));
}

void CBufferPool::MakeRoom(uint64_t needed)
{
    std::list<Entry> evicted;  // released after the lock: in-use images may call back
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (m_images.empty() || m_maxPoolSize == 0 || needed + m_poolSize <= m_maxPoolSize)
            return;
        // Free entries go first, oldest to newest; after the first miss the back entry goes even
        // if it is in use. With 100 (held), 200 (free), 300 (held) and 400 (free) bytes from
        // oldest to newest and a limit of 350, the total falls from 1000 to 800, 400 and 300.
        bool searchFree = true;
        while (!m_images.empty() && needed + m_poolSize > m_maxPoolSize) {
            if (searchFree && RemoveOldestFree())
                continue;
            searchFree = false;
            m_poolSize -= std::min(m_poolSize, m_images.back().size);
            // Eviction drops only the pool's reference, so a holder's image stays valid; it just
            // does not come back for reuse.
            evicted.splice(evicted.end(), m_images, std::prev(m_images.end()));
        }
    }
}

bool CBufferPool::RemoveOldestFree()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    for (auto it = m_images.rbegin(); it != m_images.rend(); ++it) {
        if (IsFree(*it)) {
            m_poolSize -= std::min(m_poolSize, it->size);
            // A reverse iterator refers to the element before its base, so the base of the next
            // one is the plain iterator to this entry.
            m_images.erase(std::next(it).base());
            return true;
        }
    }
    return false;
}

void CBufferPool::RemoveFromPool(const void* identity)
{
    // Declared before the lock and therefore destroyed after it, so the images are released once
    // this function has given up its lock.
    std::list<Entry> removed;
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    for (auto it = m_images.begin(); it != m_images.end();) {
        auto next = std::next(it);
        if (it->Identity() == identity) {
            m_poolSize -= std::min(m_poolSize, it->size);
            removed.splice(removed.end(), m_images, it);
        }
        it = next;
    }
}

void CBufferPool::ClearUnused()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    for (auto it = m_images.begin(); it != m_images.end();) {
        if (IsFree(*it)) {
            m_poolSize -= std::min(m_poolSize, it->size);
            it = m_images.erase(it);
        } else {
            ++it;
        }
    }
}

// The copy may land in a reused image, but not in a pooled source: the caller's reference keeps
// that entry from being free.
int CBufferPool::CreateImageCopy(qvl::IConstImage* source, qvl::IImage** out)
{
    QVL_CHECK_PRECOND(source != nullptr);
    QVL_CHECK_PRECOND(out != nullptr);
    qvl::Ref<qvl::IImage> copy;
    QVL_FORWARD_FAILURE(CreateImage(source->GetWidth(), source->GetHeight(), source->GetFormat(), source->GetRepres(),
                                    source->GetOrientation(), copy.OutParam()));
    // A lock that the source's holder took already stays as it is: the read
    // lock taken here would turn the holder's write lock into a read lock,
    // and the unlock after the copy would leave the holder without any.
    qvl::Ref<qvl::IImage> sourceImage = qvl::QueryRef<qvl::IImage>(source);
    const bool lockSource = sourceImage && !sourceImage->IsLockedForRead() && !sourceImage->IsLockedForWrite();
    if (lockSource)
        sourceImage->LockForRead();
    copy->LockForWrite();
    const uint8_t* from = static_cast<const uint8_t*>(sourceImage ? sourceImage->GetConstData() : source->GetData());
    uint8_t* to = static_cast<uint8_t*>(copy->GetData());
    int status = qvl::STATUS_OK;
    // An image without rows has no pixels to copy.
    if (to == nullptr) {
    } else if (from == nullptr) {
        status = qvl::STATUS_FAIL;
    } else {
        // The pooled image may be packed where the source is padded: copy
        // whole rows only when the strides agree, else each row's pixels.
        const size_t fromStride = static_cast<size_t>(std::max(0, source->GetStride()));
        const size_t toStride = static_cast<size_t>(std::max(0, copy->GetStride()));
        const size_t rows = static_cast<size_t>(std::max(0, source->GetHeight()));
        if (fromStride == toStride) {
            std::memcpy(to, from, fromStride * rows);
        } else {
            // For 5 RGB pixels, a source stride of 32 and a copy stride of 15 give 15 bytes a row,
            // while each side advances by its own stride.
            const size_t row = std::min(fromStride, toStride);
            for (size_t y = 0; y < rows; ++y)
                std::memcpy(to + y * toStride, from + y * fromStride, row);
        }
    }
    copy->Unlock();
    if (lockSource)
        sourceImage->Unlock();
    // Checked only after the unlocks, so a failed copy leaves no lock behind on the pooled image.
    QVL_FORWARD_FAILURE(status);
    *out = copy.Detach();
    return qvl::STATUS_OK;
}

// The pool and this function both hold the fresh copy. Convert makes the pool let go, which brings
// the count from 2 to 1 before the factory freezes it.
int CBufferPool::CreateConstImageCopy(qvl::IConstImage* source, qvl::IConstImage** out)
{
    QVL_CHECK_PRECOND(source != nullptr);
    QVL_CHECK_PRECOND(out != nullptr);
    qvl::Ref<qvl::IImage> copy;
    QVL_FORWARD_FAILURE(CreateImageCopy(source, copy.OutParam()));
    qvl::IImage* raw = copy.Detach();  // ToConstImage needs the only outside reference
    qvl::Ref<qvl::IImage> held = qvl::Ref<qvl::IImage>::Adopt(raw);
    QVL_FORWARD_FAILURE(ToConstImage(held.Get(), out));
    return qvl::STATUS_OK;
}

template <class From, class To>
int CBufferPool::Convert(From* image, To** out, int (qvl::IImageFactory::*convert)(From*, To**))
{
    QVL_CHECK_PRECOND(image != nullptr);
    QVL_CHECK_PRECOND(out != nullptr);
    // The pool's own reference would make the factory refuse, so the entry leaves first. It does
    // not come back if the conversion then fails.
    if (image->GetRefCount() > 1)
        RemoveFromPool(image);
    // A reference of its own keeps the factory alive while the conversion runs without the pool's
    // lock.
    qvl::Ref<qvl::IImageFactory> factory = Factory();
    QVL_RETURN_FAIL_IF_NULL(factory.Get());
    qvl::Ref<To> converted;
    QVL_FORWARD_FAILURE((factory.Get()->*convert)(image, converted.OutParam()));
    *out = qvl::Ref<To>(converted).Detach();
    AddToPool(std::move(converted));
    return qvl::STATUS_OK;
}

int CBufferPool::ToConstImage(qvl::IImage* image, qvl::IConstImage** out)
{
    return Convert(image, out, &qvl::IImageFactory::ToConstImage);
}

int CBufferPool::ToImage(qvl::IConstImage* image, qvl::IImage** out)
{
    return Convert(image, out, &qvl::IImageFactory::ToImage);
}

int CBufferPool::GetMaxPoolSize(int* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // The limit travels as the int that set it: a caller that reads it back
    // as unsigned (every open movie raises it past 2 GiB in the end) gets
    // exactly the value stored, where a saturated int would lose the raise.
    *out = static_cast<int>(static_cast<uint32_t>(m_maxPoolSize));
    return qvl::STATUS_OK;
}

int CBufferPool::SetMaxPoolSize(int bytes)
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        // Through uint32_t, -1 becomes 4294967295; widened directly to 64 bits it would become
        // 18446744073709551615.
        m_maxPoolSize = static_cast<uint32_t>(bytes);
    }
    // Applies a lowered limit at once. The lock above is already given up, so evicted images are
    // released without it.
    MakeRoom(0);
    return qvl::STATUS_OK;
}

int CBufferPool::GetPoolSize(int* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    *out = Saturated(m_poolSize);
    return qvl::STATUS_OK;
}

void CBufferPool::SetImageFactory(qvl::IImageFactory* factory)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_imageFactory = factory;
}

int CBufferPool::GetImagesCount()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return static_cast<int>(m_images.size());
}

int CBufferPool::InitializeInternal()
{
    qvl::Ref<qvl::IImageFactory> found;
    if (qvl::Ref<qvl::ICollection> factories = GetImportCollection("ImageFactories")) {
        const int count = factories->GetCount();
        for (int i = 0; i < count; ++i) {
            qvl::Ref<qvl::IObject> item;
            if (factories->GetItem(i, item.OutParam()) < 0 || !item)
                continue;
            qvl::Ref<qvl::IExportProxy> proxy = qvl::QueryRef<qvl::IExportProxy>(item.Get());
            if (!proxy)
                continue;
            const char* id = proxy->GetId();
            // The pool's own export can be in the same collection; wrapping it would make
            // CreateImage call itself without end.
            if (id != nullptr && std::strcmp(id, ClassID()) == 0)
                continue;
            qvl::Ref<qvl::IObject> object;
            proxy->GetObject(object.OutParam());
            if (object)
                found = qvl::QueryRef<qvl::IImageFactory>(object.Get());
            // The first export that is not the pool decides, whether or not it yields a factory.
            break;
        }
    }
    if (!found) {
        QVL_LOG_ERROR(CBufferPool)
            << "No implementation for qvl::IImageFactory provided, cannot initialize image pool!";
        return qvl::STATUS_FAIL;
    }
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_imageFactory = found;
    return qvl::STATUS_OK;
}

}  // namespace BufferPool
