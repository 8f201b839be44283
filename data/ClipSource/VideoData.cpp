#include "VideoData.h"

#include <qvl/Result.h>

#include <cstring>

namespace clipsource {

namespace {

bool IsSixteenBit(qvl::IConstImage* image)
{
    return image != nullptr && image->GetRepres() == qvl::IR_16U;
}

qvl::Ref<vk::server::IConstFramePile> MakeStack(std::vector<qvl::Ref<qvl::IConstImage>> images,
                                                qvl::ISimpleMap* metadata)
{
    return qvl::Ref<vk::server::IConstFramePile>(new StandInFramePile(std::move(images), metadata));
}

qvl::Ref<qvl::ISimpleMap> MetadataOf(vk::server::IConstFramePile* stack)
{
    auto* pile = dynamic_cast<StandInFramePile*>(stack);
    return qvl::Ref<qvl::ISimpleMap>(pile != nullptr ? pile->Metadata() : nullptr);
}

}  // namespace

CVideoData::CVideoData(qvl::IImageFactory* images) : m_images(images), m_cache(new framecache::FrameCache())
{
    m_cache->SetLimit(CacheLimitOf(m_cacheMode));
}

CVideoData::~CVideoData()
{
    m_cache->Clear();
}

uint32_t CVideoData::CacheLimitOf(int mode)
{
    switch (mode) {
    case 1:
        return 214748364u;
    case 2:
        return 536870912u;
    case 3:
        // Half the address space left to the process, at most 2 GiB: on a
        // 64-bit system that is always the 2 GiB.
        return 2147483648u;
    default:
        return 0;
    }
}

void CVideoData::SetCacheMode(int mode)
{
    m_cache->SetLimit(CacheLimitOf(mode));
    m_cacheMode = mode;
}

int CVideoData::ClearCache()
{
    return m_cache->Clear();
}

int CVideoData::GetFrameMetadataInternal(unsigned, qvl::ISimpleMap**)
{
    return qvl::STATUS_NOT_IMPLEMENTED;
}

void CVideoData::SetPlaybackView(const PlaybackView& view)
{
    std::lock_guard<std::mutex> guard(m_viewMutex);
    m_view = view;
}

PlaybackView CVideoData::GetPlaybackView()
{
    std::lock_guard<std::mutex> guard(m_viewMutex);
    return m_view;
}

int CVideoData::GetShiftedFrameIndex(unsigned index)
{
    const int count = GetFrameCount();
    if (count <= 0)
        return -1;
    const int shift = GetPlaybackView().framesShift % count;
    return static_cast<int>((static_cast<int64_t>(index) + shift + count) % count);
}

int CVideoData::ReadFresh(unsigned index, bool colour, qvl::IConstImage** image, qvl::ISimpleMap** metadata)
{
    ++m_sourceReads;
    QVL_FORWARD_FAILURE(colour ? getColorDataInternal(index, image) : getRawDataInternal(index, image));
    // A frame without metadata is still a frame.
    if (metadata != nullptr && GetFrameMetadataInternal(index, metadata) < 0)
        *metadata = nullptr;
    return 0;
}

int CVideoData::GetFrame(unsigned index, bool colour, qvl::IConstImage** image, qvl::ISimpleMap** metadata)
{
    QVL_CHECK_PRECOND(static_cast<int64_t>(index) < GetFrameCount());
    qvl::Ref<qvl::IConstImage> frame;
    qvl::Ref<qvl::ISimpleMap> map;
    {
        // Sources read one frame at a time: the read-ahead may be in here too.
        std::lock_guard<std::mutex> guard(m_sourceMutex);
        QVL_FORWARD_FAILURE(ReadFresh(index, colour, frame.OutParam(), map.OutParam()));
    }
    QVL_RETURN_EPOINTER_IF_NULL(frame.Get());
    // A 16-bit frame needs the RAW converter, which this video does not have yet.
    QVL_RETURN_FAIL_IF_NULL(IsSixteenBit(frame.Get()) ? nullptr : frame.Get());
    if (metadata != nullptr)
        *metadata = qvl::Ref<qvl::ISimpleMap>(map).Detach();
    if (image == nullptr)
        return qvl::STATUS_NULL_POINTER;
    *image = frame.Detach();
    return 0;
}

int CVideoData::GetFrameInternal(bool useCache, unsigned index, bool colour, qvl::ISimpleMap** metadata,
                                 vk::server::IConstFramePile** stack, bool* fromCache)
{
    QVL_RETURN_EPOINTER_IF_NULL(stack);
    *fromCache = false;
    qvl::Ref<vk::server::IConstFramePile> found;
    qvl::Ref<qvl::ISimpleMap> map;
    if (useCache && m_cache->Get(index, found.OutParam()) >= 0 && found) {
        QVL_RETURN_FAIL_IF(found->GetCount() == 0);
        *fromCache = true;
        map = MetadataOf(found.Get());
    } else {
        std::lock_guard<std::mutex> guard(m_sourceMutex);
        qvl::Ref<qvl::IConstImage> image;
        QVL_FORWARD_FAILURE(ReadFresh(index, colour, image.OutParam(), map.OutParam()));
        QVL_RETURN_FAIL_IF_NULL(image.Get());
        found = MakeStack({image}, map.Get());
    }
    if (metadata == nullptr)
        return qvl::STATUS_NULL_POINTER;
    *metadata = map.Detach();
    *stack = found.Detach();
    return 0;
}

int CVideoData::GetFrames(unsigned index, bool colour, int frameMode, vk::server::IConstFramePile** out)
{
    QVL_CHECK_PRECOND(static_cast<int64_t>(index) < GetFrameCount());
    QVL_RETURN_EPOINTER_IF_NULL(out);
    const int split = GetPlaybackView().splitType;
    bool useCache = true;
    if (split != m_lastSplitType.load()) {
        // A cached stack means something else under another layout.
        QVL_FORWARD_FAILURE(ClearCache());
        m_lastSplitType = split;
        useCache = false;
    }
    switch (split) {
    case SplitMono:
        return GetMonoFrame(useCache, index, colour, frameMode, out);
    case SplitSideBySide:
    case SplitOverUnder:
        return GetFramesSideBySideOrOverUnder(useCache, index, colour, frameMode, split, out);
    case SplitFramesShift: {
        const int partner = GetShiftedFrameIndex(index);
        QVL_RETURN_FAIL_IF(partner < 0);
        return GetFramesShiftFrames(useCache, index, static_cast<unsigned>(partner), colour, frameMode, out);
    }
    default:
        return qvl::STATUS_FAIL;
    }
}

// One frame as a one-image stack, from the cache or fresh (then cached).
int CVideoData::ReadSingle(bool useCache, unsigned index, bool colour, qvl::Ref<vk::server::IConstFramePile>* stack,
                           qvl::Ref<qvl::IConstImage>* image, qvl::Ref<qvl::ISimpleMap>* metadata)
{
    bool fromCache = false;
    QVL_FORWARD_FAILURE(GetFrameInternal(useCache, index, colour, metadata->OutParam(), stack->OutParam(), &fromCache));
    QVL_RETURN_FAIL_IF((*stack)->GetCount() != 1);
    QVL_FORWARD_FAILURE((*stack)->GetConstImage(0, image->OutParam()));
    QVL_RETURN_FAIL_IF_NULL(image->Get());
    QVL_RETURN_FAIL_IF_NULL(IsSixteenBit(image->Get()) ? nullptr : image->Get());  // no RAW converter
    if (!fromCache)
        m_cache->Put(index, stack->Get());
    return 0;
}

int CVideoData::GetMonoFrame(bool useCache, unsigned index, bool colour, int frameMode,
                             vk::server::IConstFramePile** out)
{
    qvl::Ref<vk::server::IConstFramePile> stack;
    qvl::Ref<qvl::IConstImage> image;
    qvl::Ref<qvl::ISimpleMap> metadata;
    QVL_FORWARD_FAILURE(ReadSingle(useCache, index, colour, &stack, &image, &metadata));
    if (frameMode == FramePair)
        stack = MakeStack({image, image}, metadata.Get());
    if (out == nullptr)
        return qvl::STATUS_NULL_POINTER;
    *out = stack.Detach();
    return 0;
}

int CVideoData::HalfRects(int w, int h, int orientation, int splitType, Rect* left, Rect* right)
{
    QVL_CHECK_PRECOND(splitType == SplitSideBySide || splitType == SplitOverUnder);
    QVL_RETURN_EPOINTER_IF_NULL(left);
    QVL_RETURN_EPOINTER_IF_NULL(right);
    if (splitType == SplitSideBySide) {
        *left = {0, 0, w / 2 - 1, h - 1};
        *right = {w / 2, 0, 2 * (w / 2) - 1, h - 1};
    } else {
        // The left image is the upper half of the picture as shown, wherever
        // that lies in memory.
        const int h2 = h / 2;
        const int off = orientation != qvl::IO_TOPLEFT ? h2 : 0;
        *left = {0, off, w - 1, h2 + off - 1};
        *right = {0, h2 - off, w - 1, 2 * h2 - off - 1};
    }
    return 0;
}

int CVideoData::ExtractImageRect(qvl::IImageFactory* images, qvl::IConstImage* source, const Rect& r,
                                 qvl::IConstImage** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(source);
    QVL_RETURN_EPOINTER_IF_NULL(images);
    QVL_CHECK_PRECOND(0 <= r.left && r.left < r.right && r.right <= source->GetWidth() - 1 && 0 <= r.top &&
                      r.top < r.bottom && r.bottom <= source->GetHeight() - 1);
    const int w = r.right - r.left + 1;
    const int h = r.bottom - r.top + 1;
    qvl::Ref<qvl::IImage> target;
    QVL_FORWARD_FAILURE(images->CreateImage(w, h, source->GetFormat(), source->GetRepres(), source->GetOrientation(),
                                            target.OutParam()));
    const int b = qvl::GetImageRepresentationBytes(source->GetRepres()) *
                  qvl::GetImageFormatChannelsCount(source->GetFormat());
    const auto* from = static_cast<const uint8_t*>(source->GetData());
    QVL_RETURN_FAIL_IF_NULL(from);
    target->LockForWrite();
    auto* to = static_cast<uint8_t*>(target->GetData());
    const int toStride = target->GetStride();
    const int fromStride = source->GetStride();
    if (to != nullptr) {
        for (int row = r.top; row <= r.bottom; ++row)
            std::memcpy(to + static_cast<size_t>(row - r.top) * toStride,
                        from + static_cast<size_t>(row) * fromStride + static_cast<size_t>(r.left) * b,
                        static_cast<size_t>(b) * w);
    }
    target->Unlock();
    QVL_RETURN_FAIL_IF_NULL(to);
    qvl::Ref<qvl::IConstImage> frozen;
    QVL_FORWARD_FAILURE(images->ToConstImage(target.Get(), frozen.OutParam()));
    if (out != nullptr)
        *out = frozen.Detach();
    return 0;
}

int CVideoData::GetFramesSideBySideOrOverUnder(bool useCache, unsigned index, bool colour, int frameMode,
                                               int splitType, vk::server::IConstFramePile** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    QVL_CHECK_PRECOND(splitType == SplitSideBySide || splitType == SplitOverUnder);
    qvl::Ref<vk::server::IConstFramePile> stack;
    qvl::Ref<qvl::ISimpleMap> metadata;
    bool fromCache = false;
    QVL_FORWARD_FAILURE(GetFrameInternal(useCache, index, colour, metadata.OutParam(), stack.OutParam(), &fromCache));
    qvl::Ref<qvl::IConstImage> left, right;
    qvl::Ref<vk::server::IConstFramePile> pair;
    if (fromCache) {
        QVL_RETURN_FAIL_IF(stack->GetCount() != 2);
        stack->GetConstImage(0, left.OutParam());
        stack->GetConstImage(1, right.OutParam());
        QVL_RETURN_EPOINTER_IF_NULL(left.Get());
        QVL_RETURN_EPOINTER_IF_NULL(right.Get());
        pair = stack;
    } else {
        QVL_RETURN_FAIL_IF(stack->GetCount() != 1);
        qvl::Ref<qvl::IConstImage> whole;
        stack->GetConstImage(0, whole.OutParam());
        QVL_RETURN_FAIL_IF_NULL(whole.Get());
        QVL_RETURN_FAIL_IF_NULL(IsSixteenBit(whole.Get()) ? nullptr : whole.Get());  // no RAW converter
        Rect l{}, r{};
        QVL_FORWARD_FAILURE(
            HalfRects(whole->GetWidth(), whole->GetHeight(), whole->GetOrientation(), splitType, &l, &r));
        QVL_FORWARD_FAILURE(ExtractImageRect(m_images.Get(), whole.Get(), l, left.OutParam()));
        QVL_FORWARD_FAILURE(ExtractImageRect(m_images.Get(), whole.Get(), r, right.OutParam()));
        QVL_RETURN_EPOINTER_IF_NULL(left.Get());
        QVL_RETURN_EPOINTER_IF_NULL(right.Get());
        pair = MakeStack({left, right}, metadata.Get());
        m_cache->Put(index, pair.Get());
    }
    qvl::Ref<vk::server::IConstFramePile> result;
    switch (frameMode) {
    case FrameLeft:
        result = MakeStack({left}, metadata.Get());
        break;
    case FrameRight:
        result = MakeStack({right}, metadata.Get());
        break;
    case FramePair:
        result = pair;
        break;
    default:
        return qvl::STATUS_FAIL;
    }
    *out = result.Detach();
    return 0;
}

int CVideoData::GetFramesShiftFrames(bool useCache, unsigned index, unsigned partnerIndex, bool colour,
                                     int frameMode, vk::server::IConstFramePile** out)
{
    if (frameMode < FrameLeft || frameMode > FramePair)
        return qvl::STATUS_FAIL;
    qvl::Ref<vk::server::IConstFramePile> leftStack, rightStack;
    qvl::Ref<qvl::IConstImage> left, right;
    qvl::Ref<qvl::ISimpleMap> leftMeta, rightMeta;
    if (frameMode == FrameLeft || frameMode == FramePair)
        QVL_FORWARD_FAILURE(ReadSingle(useCache, index, colour, &leftStack, &left, &leftMeta));
    if (frameMode == FrameRight || frameMode == FramePair)
        QVL_FORWARD_FAILURE(ReadSingle(useCache, partnerIndex, colour, &rightStack, &right, &rightMeta));
    qvl::Ref<vk::server::IConstFramePile> result;
    if (frameMode == FrameLeft)
        result = leftStack;
    else if (frameMode == FrameRight)
        result = rightStack;
    else
        // The pair's combined metadata comes with the metadata plug-ins; until then the pair has none.
        result = MakeStack({left, right}, nullptr);
    if (out == nullptr)
        return qvl::STATUS_NULL_POINTER;
    *out = result.Detach();
    return 0;
}

}  // namespace clipsource
