// The frame path of the video data object: one image per frame index, and
// image stacks cut or paired for the stereo layout, through the frame cache.
#include "VideoData.h"

#include "FrameTimer.h"
#include "StreamedRows.h"
#include "VideoDataLoader.h"

#include <vk/server/IFramePileFactory.h>

#include <qvl/Result.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace clipsource {

using vk::CVideoDataLoader;
using vk::server::IConstFramePile;
using StackRef = qvl::Ref<IConstFramePile>;
using ImageRef = qvl::Ref<qvl::IConstImage>;
using MapRef = qvl::Ref<qvl::ISimpleMap>;

namespace {

using Timer = FrameTimer;

// A null image counts as not 16-bit, so callers need their own null check to catch it.
bool IsSixteenBit(qvl::IConstImage* image) { return image != nullptr && image->GetRepres() == qvl::IR_16U; }

qvl::Ref<vk::server::IFramePileFactory2> Stacks()
{
    return CVideoDataLoader::GetImport<vk::server::IFramePileFactory2>("FramePileFactory");
}

// The stack factory's failure is told here, as the step's own line: callers
// pass the code on as it is.
int MakeStack(qvl::IConstImage* image, qvl::ISimpleMap* metadata, StackRef* out)
{
    qvl::Ref<vk::server::IFramePileFactory2> stacks = Stacks();
    QVL_RETURN_FAIL_IF_NULL(stacks);
    QVL_FORWARD_FAILURE(stacks->CreateConstStack(image, metadata, out->OutParam()));
    return qvl::STATUS_OK;
}

int MakePair(qvl::IConstImage* left, qvl::IConstImage* right, qvl::ISimpleMap* metadata, StackRef* out)
{
    qvl::Ref<vk::server::IFramePileFactory2> stacks = Stacks();
    QVL_RETURN_FAIL_IF_NULL(stacks);
    QVL_FORWARD_FAILURE(stacks->CreateConstStereoStack(left, right, metadata, out->OutParam()));
    return qvl::STATUS_OK;
}

// A stack without a metadata container gives an empty reference, which GetFrameInternal hands on
// as a null map.
MapRef MetadataOf(IConstFramePile* stack)
{
    qvl::Ref<vk::IMetadataContainer> container = qvl::QueryRef<vk::IMetadataContainer>(stack);
    if (!container)
        return {};
    MapRef map;
    container->GetMetadata(map.OutParam());
    return MapRef(qvl::QueryRef<qvl::ISimpleMap1>(map).Get());
}

// Map reads answer 102 when they find the key and 101 when it is absent.
bool Found(int result) { return result >= 0 && result != qvl::STATUS_KEY_ABSENT; }

ImageRef ImageAt(IConstFramePile* stack, int i)
{
    ImageRef image;
    stack->GetConstImage(i, image.OutParam());
    return image;
}

}  // namespace

// Only the image decides success. Metadata that cannot be read becomes a null map, and a caller
// that passes no metadata pointer skips that read altogether.
int CVideoData::getColorData(unsigned index, qvl::IConstImage** image, qvl::ISimpleMap** metadata)
{
    QVL_FORWARD_FAILURE(getColorDataInternal(index, image));
    if (metadata != nullptr && GetFrameMetadata(index, metadata) < 0)
        *metadata = nullptr;
    return qvl::STATUS_OK;
}

int CVideoData::getRawData(unsigned index, qvl::IConstImage** image, qvl::ISimpleMap** metadata)
{
    QVL_FORWARD_FAILURE(getRawDataInternal(index, image));
    if (metadata != nullptr && GetFrameMetadata(index, metadata) < 0)
        *metadata = nullptr;
    return qvl::STATUS_OK;
}

// Both callers hold m_sourceMutex here, since sources read one frame at a time. The counter goes
// up before the read, so failed reads count too, while cache hits never get this far.
int CVideoData::ReadFresh(unsigned index, bool colour, qvl::IConstImage** image, qvl::ISimpleMap** metadata)
{
    ++m_sourceReads;
    return colour ? getColorData(index, image, metadata) : getRawData(index, image, metadata);
}

int CVideoData::GetFrame(unsigned index, bool colour, qvl::IConstImage** image)
{
    return GetFrame(index, colour, image, nullptr);
}

// Gives one plain image and neither looks in the frame cache nor fills it. The stereo layout plays
// no part: a side-by-side frame comes back whole.
int CVideoData::GetFrame(unsigned index, bool colour, qvl::IConstImage** image, qvl::ISimpleMap** metadata)
{
    Timer timer("CVideoData::GetFrame");
    // The comparison is made in 64 bits. As an int, index 4294967295 would turn into -1 and pass
    // as smaller than the frame count.
    QVL_CHECK_PRECOND(int64_t(index) < GetFrameCount());
    ImageRef frame;
    MapRef map;
    {
        // Sources read one frame at a time, and the read-ahead of the
        // controller or of the movie reader may be in here too.
        std::lock_guard<std::mutex> guard(m_sourceMutex);
        QVL_FORWARD_FAILURE(ReadFresh(index, colour, frame.OutParam(), map.OutParam()));
    }
    QVL_RETURN_EPOINTER_IF_NULL(frame.Get());
    // The lock is already released here, so another thread can read the source while this one
    // converts.
    if (IsSixteenBit(frame.Get())) {
        StackRef stack;
        if (const int made = MakeStack(frame.Get(), map.Get(), &stack); made < 0)
            return made;
        QVL_RETURN_FAIL_IF_NULL(stack);
        // ConvertStack works on stacks, so the single image is wrapped, converted and taken out
        // again. It gets the map by address as well, so the metadata handed out below is whatever
        // the conversion left there.
        if (const int converted = ConvertStack(&stack, &map); converted < 0)
            return converted;
        QVL_RETURN_FAIL_IF(stack->GetCount() != 1);
        frame = ImageAt(stack.Get(), 0);
        QVL_RETURN_FAIL_IF_NULL(frame);
    }
    if (metadata != nullptr)
        *metadata = map.Detach();
    if (image == nullptr)
        return qvl::STATUS_NULL_POINTER;
    *image = frame.Detach();
    return qvl::STATUS_OK;
}

// Returns the stack in whatever form it was found: from the cache it is what the layout stored,
// one image or a finished pair, and from the source it is one unconverted image. Callers need
// fromCache to tell these apart, and they do the converting and caching themselves.
int CVideoData::GetFrameInternal(bool useCache, unsigned index, bool colour, qvl::ISimpleMap** metadata,
                                 IConstFramePile** stack, bool* fromCache)
{
    Timer timer("CVideoData::GetFrameInternal");
    QVL_RETURN_EPOINTER_IF_NULL(stack);
    *fromCache = false;
    StackRef found;
    MapRef map;
    // A failed lookup and an empty result are both treated as a miss and lead to a fresh read.
    if (useCache && m_cache->Get(index, found.OutParam()) >= 0 && found) {
        QVL_RETURN_FAIL_IF(found->GetCount() == 0);
        *fromCache = true;
        // The cache keeps only stacks by index, so the metadata of a hit has to come out of the
        // stack itself.
        map = MetadataOf(found.Get());
    } else {
        // Held to the end of this block, so it covers making the stack as well as reading the
        // source.
        std::lock_guard<std::mutex> guard(m_sourceMutex);
        ImageRef image;
        QVL_FORWARD_FAILURE(ReadFresh(index, colour, image.OutParam(), map.OutParam()));
        QVL_RETURN_FAIL_IF_NULL(image.Get());
        if (const int made = MakeStack(image.Get(), map.Get(), &found); made < 0)
            return made;
    }
    // Both outputs are set only after this last check, so a failing call leaves the caller's stack
    // and metadata pointers untouched.
    QVL_FORWARD_FAILURE(metadata != nullptr ? qvl::STATUS_OK : qvl::STATUS_NULL_POINTER);
    *metadata = map.Detach();
    *stack = found.Detach();
    return qvl::STATUS_OK;
}

// Entry point for converted frames. It asks the controller for the layout on each call and passes
// the request to the operation for that layout, each of which keeps its own kind of stack in the
// cache.
int CVideoData::GetFrames(unsigned index, bool colour, int frameMode, IConstFramePile** out)
{
    QVL_CHECK_PRECOND(int64_t(index) < GetFrameCount());
    QVL_RETURN_EPOINTER_IF_NULL(out);
    qvl::Ref<vk::IVideoDataController2> controller = CurrentController();
    QVL_RETURN_FAIL_IF_NULL(controller);
    const int split = ViewSplitType(controller.Get());
    bool useCache = true;
    if (split != m_lastSplitType.load()) {
        // A cached stack means something else under another layout.
        QVL_FORWARD_FAILURE(ClearCache());
        // Stored only once the cache has been cleared. If ClearCache fails, the old type stays and
        // the next call tries to clear again.
        m_lastSplitType = split;
        // This request goes straight to the source; the stack it then caches already belongs to
        // the new layout.
        useCache = false;
    }
    switch (split) {
    case SplitMono:
        return GetMonoFrame(useCache, index, colour, frameMode, out);
    case SplitSideBySide:
    case SplitOverUnder:
        return GetFramesSideBySideOrOverUnder(useCache, index, colour, frameMode, split, out);
    case SplitFramesShift: {
        const int partner = controller->GetShiftedFrameIndex();
        // Must come before the cast to unsigned, which would turn -1 into frame 4294967295.
        QVL_RETURN_FAIL_IF(partner < 0);
        return GetFramesShiftFrames(useCache, index, unsigned(partner), colour, frameMode, out);
    }
    default:
        return qvl::STATUS_FAIL;
    }
}

// One frame as a one-image stack, from the cache or fresh (then converted
// when 16-bit, and cached): the first steps of the layout operations, whose
// lines they are; the callers pass the code on as it is.
int CVideoData::ReadSingle(bool useCache, unsigned index, bool colour, StackRef* stack, ImageRef* image,
                           MapRef* metadata)
{
    bool fromCache = false;
    QVL_FORWARD_FAILURE(GetFrameInternal(useCache, index, colour, metadata->OutParam(), stack->OutParam(), &fromCache));
    // Holds for a fresh read and for what this method caches. A pair cached by a half layout would
    // fail here, which is why GetFrames clears the cache when the layout changes.
    QVL_RETURN_FAIL_IF((*stack)->GetCount() != 1);
    *image = ImageAt(stack->Get(), 0);
    QVL_RETURN_FAIL_IF_NULL(image->Get());
    // Conversion replaces the stack, so the image is fetched again; the old reference would still
    // show the unconverted picture. It also has to precede the Put below, so that a later hit
    // finds the converted frame and does not pay for the conversion again.
    if (IsSixteenBit(image->Get())) {
        if (const int converted = ConvertStack(stack, metadata); converted < 0)
            return converted;
        *image = ImageAt(stack->Get(), 0);
        QVL_RETURN_FAIL_IF_NULL(image->Get());
    }
    // A hit is already stored under this index and is not put back.
    if (!fromCache)
        m_cache->Put(index, stack->Get());
    return qvl::STATUS_OK;
}

// Shows one frame to both eyes when a pair is asked for; any other frame mode gets the
// single-image stack.
int CVideoData::GetMonoFrame(bool useCache, unsigned index, bool colour, int frameMode, IConstFramePile** out)
{
    Timer timer("CVideoData::GetMonoFrame");
    StackRef stack;
    ImageRef image;
    MapRef metadata;
    if (const int read = ReadSingle(useCache, index, colour, &stack, &image, &metadata); read < 0)
        return read;
    // The pair is built after caching and is not stored itself. The cache thus holds one-image
    // stacks whatever the mode, and switching between single and pair needs no clearing.
    if (frameMode == FramePair) {
        if (const int made = MakePair(image.Get(), image.Get(), metadata.Get(), &stack); made < 0)
            return made;
    }
    if (out == nullptr)
        return qvl::STATUS_NULL_POINTER;
    *out = stack.Detach();
    return qvl::STATUS_OK;
}

// Works out the two halves as rectangles whose right and bottom edges are inclusive. At 1920 by
// 1080 side by side, left is columns 0 to 959 and right is 960 to 1919. With an odd width of 1921
// both halves still get 960 columns, and column 1920 belongs to neither.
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
        // With 1080 rows stored top-left, off is 0: left takes rows 0 to 539 and right takes 540
        // to 1079. For another orientation off is 540 and the two swap, left 540 to 1079 and right
        // 0 to 539.
        const int off = orientation != qvl::IO_TOPLEFT ? h2 : 0;
        *left = {0, off, w - 1, h2 + off - 1};
        *right = {0, h2 - off, w - 1, 2 * h2 - off - 1};
    }
    return qvl::STATUS_OK;
}

int CVideoData::ExtractImageRect(qvl::IImageFactory* images, qvl::IConstImage* source, const Rect& r,
                                 qvl::IConstImage** out)
{
    Timer timer("CVideoData::ExtractImageRect");
    QVL_RETURN_EPOINTER_IF_NULL(source);
    QVL_RETURN_FAIL_IF_NULL(images);
    // Keeps the copy below inside the source. The strict left < right and top < bottom also refuse
    // strips one pixel wide or high: a side-by-side frame 3 wide has halves of one column and
    // fails here, so 4 is the smallest width that can be cut.
    QVL_CHECK_PRECOND(0 <= r.left && r.left < r.right && r.right <= source->GetWidth() - 1 && 0 <= r.top &&
                      r.top < r.bottom && r.bottom <= source->GetHeight() - 1);
    // The edges are inclusive, hence the added one: columns 960 to 1919 make 960.
    const int w = r.right - r.left + 1;
    const int h = r.bottom - r.top + 1;
    qvl::Ref<qvl::IImage> target;
    // The target takes the source's format, depth and orientation, so rows can be copied byte for
    // byte in memory order without flipping.
    QVL_FORWARD_FAILURE(images->CreateImage(w, h, source->GetFormat(), source->GetRepres(), source->GetOrientation(),
                                            target.OutParam()));
    QVL_RETURN_FAIL_IF_NULL(target);
    // Bytes per pixel: four 8-bit channels make 4, three 16-bit channels make 6.
    const int b =
        qvl::GetImageRepresentationBytes(source->GetRepres()) * qvl::GetImageFormatChannelsCount(source->GetFormat());
    const auto* from = static_cast<const uint8_t*>(source->GetData());
    QVL_RETURN_FAIL_IF_NULL(from);
    target->LockForWrite();
    auto* to = static_cast<uint8_t*>(target->GetData());
    // Each image is stepped by its own stride, because a half has shorter rows than the whole and
    // either may be padded.
    const int toStride = target->GetStride();
    const int fromStride = source->GetStride();
    if (to != nullptr) {
        // For the right half of a 1920 wide picture with 4 bytes per pixel, each row starts 3840
        // bytes in and copies 3840 bytes. The offsets are computed as size_t so that large
        // pictures do not overflow an int.
        for (int row = r.top; row <= r.bottom; ++row)
            CopyRow(to + size_t(row - r.top) * toStride, from + size_t(row) * fromStride + size_t(r.left) * b,
                    size_t(b) * w);
        // Ends the run of CopyRow calls, and does so before Unlock gives the target up.
        FinishRows();
    }
    target->Unlock();
    // Tested only after Unlock, so a target without data is still unlocked before the call fails.
    QVL_RETURN_FAIL_IF_NULL(to);
    ImageRef frozen;
    // The filled image is turned into a constant one before it leaves. With a null out the result
    // is dropped and the call still succeeds.
    QVL_FORWARD_FAILURE(images->ToConstImage(target.Get(), frozen.OutParam()));
    if (out != nullptr)
        *out = frozen.Detach();
    return qvl::STATUS_OK;
}

// The cutting step of the half layouts, whose lines these are.
int CVideoData::CutHalves(qvl::IConstImage* whole, int splitType, ImageRef* left, ImageRef* right)
{
    Rect l{}, r{};
    // The orientation goes in too, since it decides which half of the memory is the upper half of
    // the picture.
    QVL_FORWARD_FAILURE(HalfRects(whole->GetWidth(), whole->GetHeight(), whole->GetOrientation(), splitType, &l, &r));
    // Halves come from the image pool: steady playback reuses the buffers of
    // frames that every view has let go.
    qvl::Ref<qvl::IImageFactory> pool = CVideoDataLoader::GetImport<qvl::IImageFactory>("ImagePoolFactory");
    // A missing pool is not tested here; ExtractImageRect refuses a null factory. If the second
    // cut fails, left is already set, but the callers return without using it.
    QVL_FORWARD_FAILURE(ExtractImageRect(pool.Get(), whole, l, left->OutParam()));
    QVL_FORWARD_FAILURE(ExtractImageRect(pool.Get(), whole, r, right->OutParam()));
    QVL_RETURN_EPOINTER_IF_NULL(left->Get());
    QVL_RETURN_EPOINTER_IF_NULL(right->Get());
    return qvl::STATUS_OK;
}

// Here the cache holds the finished pair, cut and converted, so a hit skips both steps. The frame
// mode is applied last, to the two halves, and has no influence on what is cached.
int CVideoData::GetFramesSideBySideOrOverUnder(bool useCache, unsigned index, bool colour, int frameMode, int splitType,
                                               IConstFramePile** out)
{
    Timer timer("CVideoData::GetFramesSideBySideOrOverUnder");
    QVL_RETURN_EPOINTER_IF_NULL(out);
    QVL_CHECK_PRECOND(splitType == SplitSideBySide || splitType == SplitOverUnder);
    StackRef stack;
    MapRef metadata;
    bool fromCache = false;
    QVL_FORWARD_FAILURE(GetFrameInternal(useCache, index, colour, metadata.OutParam(), stack.OutParam(), &fromCache));
    ImageRef left, right;
    StackRef pair;
    if (fromCache) {
        // A hit must be a pair, because this method stores nothing else. One image would mean a
        // stack left over from another layout.
        QVL_RETURN_FAIL_IF(stack->GetCount() != 2);
        left = ImageAt(stack.Get(), 0);
        right = ImageAt(stack.Get(), 1);
        QVL_RETURN_EPOINTER_IF_NULL(left.Get());
        QVL_RETURN_EPOINTER_IF_NULL(right.Get());
        pair = stack;
    } else {
        QVL_RETURN_FAIL_IF(stack->GetCount() != 1);
        ImageRef whole = ImageAt(stack.Get(), 0);
        QVL_RETURN_FAIL_IF_NULL(whole.Get());
        if (const int cut = CutHalves(whole.Get(), splitType, &left, &right); cut < 0)
            return cut;
        if (const int made = MakePair(left.Get(), right.Get(), metadata.Get(), &pair); made < 0)
            return made;
        // The depth is judged by the whole frame, but the pair is what gets converted. left and
        // right must then be taken from the new pair, or the single-eye modes below would hand out
        // unconverted halves.
        if (IsSixteenBit(whole.Get())) {
            if (const int converted = ConvertStack(&pair, &metadata); converted < 0)
                return converted;
            left = ImageAt(pair.Get(), 0);
            right = ImageAt(pair.Get(), 1);
            QVL_RETURN_FAIL_IF_NULL(left);
            QVL_RETURN_FAIL_IF_NULL(right);
        }
        // The pair is stored even when one eye was asked for, so a later request for the other eye
        // or for both needs no new read.
        m_cache->Put(index, pair.Get());
    }
    StackRef result;
    int made = qvl::STATUS_OK;
    switch (frameMode) {
    case FrameLeft:
        // A single eye gets a new one-image stack around the half already at hand, with the
        // metadata of the whole frame.
        made = MakeStack(left.Get(), metadata.Get(), &result);
        break;
    case FrameRight:
        made = MakeStack(right.Get(), metadata.Get(), &result);
        break;
    case FramePair:
        result = pair;
        break;
    // An unknown mode is noticed only here, after the frame has been read and cached.
    default:
        return qvl::STATUS_FAIL;
    }
    if (made < 0)
        return made;
    *out = result.Detach();
    return qvl::STATUS_OK;
}

// Files one picture's geometry under an eye's name: the value at VK/1.0\Image\Transform goes to
// VK/1.0\Image\Transform\Left for the left eye. The two eyes therefore do not overwrite each other
// in the shared map.
int CVideoData::CopyEyeGeometry(qvl::ISimpleMap* source, const char* eyeName, qvl::ISimpleMap* target)
{
    QVL_CHECK_PRECOND(source != nullptr && eyeName != nullptr);
    qvl::Ref<qvl::ISimpleMap1> from = qvl::QueryRef<qvl::ISimpleMap1>(source);
    qvl::Ref<qvl::ISimpleMap1> to = qvl::QueryRef<qvl::ISimpleMap1>(target);
    // Geometry is optional: a map without the needed interface copies nothing and still counts as
    // success, as does an absent key below.
    if (!from || !to)
        return qvl::STATUS_OK;
    MapRef basis;
    if (Found(from->GetSubMap("VK/1.0\\Image\\Basis", basis.OutParam())) && basis)
        to->SetSubMap((std::string("VK/1.0\\Image\\Basis\\") + eyeName).c_str(), basis.Get());
    qvl::Ref<qvl::IString> transform;
    if (Found(from->GetString("VK/1.0\\Image\\Transform", transform.OutParam())) && transform)
        to->SetString((std::string("VK/1.0\\Image\\Transform\\") + eyeName).c_str(), transform->GetString());
    return qvl::STATUS_OK;
}

// Builds one map for two separately read frames. Geometry is kept per eye, while pixel size,
// converter settings and the optional GRQ/1.0 block are taken from the left frame alone.
int CVideoData::PairMetadata(qvl::ISimpleMap* left, qvl::ISimpleMap* right, bool withGrq, MapRef* out)
{
    *out = MapRef();
    // With metadata for only one eye the pair gets none. This is a success with an empty map, so
    // the pair itself is still made.
    if (left == nullptr || right == nullptr)
        return qvl::STATUS_OK;
    qvl::Ref<qvl::IFactory> maps = CVideoDataLoader::SimpleMaps();
    QVL_RETURN_FAIL_IF_NULL(maps);
    qvl::Ref<qvl::IObject> created;
    QVL_FORWARD_FAILURE(maps->CreateObject(created.OutParam()));
    qvl::Ref<qvl::ISimpleMap1> map = qvl::QueryRef<qvl::ISimpleMap1>(created);
    QVL_RETURN_FAIL_IF_NULL(map);
    // The results are not looked at, so an eye that lacks geometry does not cost the pair the rest
    // of its metadata.
    CopyEyeGeometry(left, "Left", map.Get());
    CopyEyeGeometry(right, "Right", map.Get());
    qvl::Ref<qvl::ISimpleMap1> from = qvl::QueryRef<qvl::ISimpleMap1>(left);
    if (from) {
        qvl::Ref<qvl::IString> microns;
        if (Found(from->GetString("CommonSettings/1.0\\Image\\MicronsInPixels", microns.OutParam())) && microns)
            map->SetString("CommonSettings/1.0\\Image\\MicronsInPixels", microns->GetString());
        std::vector<const char*> subMaps = {"VK/1.0\\Image\\RAWConverter"};
        // The converted path asks for this block and the raw path leaves it out.
        if (withGrq)
            subMaps.push_back("GRQ/1.0");
        for (const char* key : subMaps) {
            MapRef sub;
            if (Found(from->GetSubMap(key, sub.OutParam())) && sub)
                map->SetSubMap(key, sub.Get());
        }
    }
    *out = MapRef(map.Get());
    return qvl::STATUS_OK;
}

// The frame at index is the left eye and the partner frame the right. Frames are cached singly
// under their own index, so one read can serve two pairs: with a shift of one, showing 10 with 11
// leaves 11 ready for the pair of 11 and 12.
int CVideoData::GetFramesShiftFrames(bool useCache, unsigned index, unsigned partnerIndex, bool colour, int frameMode,
                                     IConstFramePile** out)
{
    Timer timer("CVideoData::GetFramesShiftFrames");
    // Refused before anything is read. This also guarantees that the last branch below means a
    // pair, with both frames loaded.
    if (frameMode < FrameLeft || frameMode > FramePair)
        return qvl::STATUS_FAIL;
    StackRef leftStack, rightStack;
    ImageRef left, right;
    MapRef leftMeta, rightMeta;
    // Only the eyes that are needed get read, so a single-eye request costs one frame.
    if (frameMode == FrameLeft || frameMode == FramePair) {
        if (const int read = ReadSingle(useCache, index, colour, &leftStack, &left, &leftMeta); read < 0)
            return read;
    }
    if (frameMode == FrameRight || frameMode == FramePair) {
        if (const int read = ReadSingle(useCache, partnerIndex, colour, &rightStack, &right, &rightMeta); read < 0)
            return read;
    }
    StackRef result;
    if (frameMode == FrameLeft) {
        result = leftStack;
    } else if (frameMode == FrameRight) {
        result = rightStack;
    } else {
        MapRef map;
        // Each frame brings its own metadata, so the pair needs a merged map; the single-eye
        // results keep the one already in their stack.
        QVL_FORWARD_FAILURE(PairMetadata(leftMeta.Get(), rightMeta.Get(), true, &map));
        if (const int made = MakePair(left.Get(), right.Get(), map.Get(), &result); made < 0)
            return made;
        QVL_RETURN_EPOINTER_IF_NULL(result.Get());
    }
    if (out == nullptr)
        return qvl::STATUS_NULL_POINTER;
    *out = result.Detach();
    return qvl::STATUS_OK;
}

// --- unconverted frames -----------------------------------------------------

int CVideoData::GetRawFrame(unsigned index, bool, IConstFramePile** out)
{
    bool raw = false;
    // A source that cannot say whether it is raw is treated as not raw.
    if (IsRaw(&raw) < 0 || !raw)
        return qvl::STATUS_NOT_SUPPORTED;
    QVL_CHECK_PRECOND(int64_t(index) < GetFrameCount());
    QVL_RETURN_EPOINTER_IF_NULL(out);
    qvl::Ref<vk::IVideoDataController2> controller = CurrentController();
    QVL_RETURN_FAIL_IF_NULL(controller);
    // Unlike GetFrames this neither compares nor updates m_lastSplitType. Raw frames do not touch
    // the cache, so a raw request leaves the converted stacks in place.
    const int split = ViewSplitType(controller.Get());
    switch (split) {
    case SplitMono:
        return GetMonoRawFrame(index, out);
    case SplitSideBySide:
    case SplitOverUnder:
        return GetRawFramesSideBySideOrOverUnder(index, split, out);
    case SplitFramesShift: {
        const int partner = controller->GetShiftedFrameIndex();
        QVL_RETURN_FAIL_IF(partner < 0);
        return GetRawFramesShiftFrames(index, unsigned(partner), out);
    }
    default:
        return qvl::STATUS_FAIL;
    }
}

// One unconverted frame as read, with its checks; the caller passes the code on.
int CVideoData::ReadRawSingle(unsigned index, StackRef* stack, ImageRef* image, MapRef* metadata)
{
    bool fromCache = false;
    // The cache is bypassed because it holds converted frames. Nothing is put into it either, so
    // each raw request reads the source again.
    QVL_FORWARD_FAILURE(GetFrameInternal(false, index, true, metadata->OutParam(), stack->OutParam(), &fromCache));
    QVL_RETURN_FAIL_IF((*stack)->GetCount() != 1);
    *image = ImageAt(stack->Get(), 0);
    QVL_RETURN_FAIL_IF_NULL(image->Get());
    // A source can report itself as raw and still deliver a frame of another depth; such a frame
    // fails here instead of passing as unconverted.
    QVL_RETURN_FAIL_IF(!IsSixteenBit(image->Get()));
    return qvl::STATUS_OK;
}

// Hands out the stack exactly as read. There is no frame mode here, so the result is always a
// single image.
int CVideoData::GetMonoRawFrame(unsigned index, IConstFramePile** out)
{
    Timer timer("CVideoData::GetMonoRawFrame");
    StackRef stack;
    ImageRef image;
    MapRef metadata;
    if (const int read = ReadRawSingle(index, &stack, &image, &metadata); read < 0)
        return read;
    if (out == nullptr)
        return qvl::STATUS_NULL_POINTER;
    *out = stack.Detach();
    return qvl::STATUS_OK;
}

int CVideoData::GetRawFramesSideBySideOrOverUnder(unsigned index, int splitType, IConstFramePile** out)
{
    Timer timer("CVideoData::GetRawFramesSideBySideOrOverUnder");
    QVL_RETURN_EPOINTER_IF_NULL(out);
    QVL_CHECK_PRECOND(splitType == SplitSideBySide || splitType == SplitOverUnder);
    StackRef read;
    ImageRef whole, left, right;
    MapRef metadata;
    if (const int r = ReadRawSingle(index, &read, &whole, &metadata); r < 0)
        return r;
    // The same cut as for converted frames, which works at any depth because it copies whole
    // pixels. ConvertStack is left out on purpose, and the result is always the pair.
    if (const int cut = CutHalves(whole.Get(), splitType, &left, &right); cut < 0)
        return cut;
    StackRef pair;
    if (const int made = MakePair(left.Get(), right.Get(), metadata.Get(), &pair); made < 0)
        return made;
    *out = pair.Detach();
    return qvl::STATUS_OK;
}

// Always reads both frames, since raw requests have no single-eye mode. The frame at index is read
// first and becomes the left eye.
int CVideoData::GetRawFramesShiftFrames(unsigned index, unsigned partnerIndex, IConstFramePile** out)
{
    Timer timer("CVideoData::GetRawFramesShiftFrames");
    StackRef leftStack, rightStack;
    ImageRef left, right;
    MapRef leftMeta, rightMeta;
    if (const int read = ReadRawSingle(index, &leftStack, &left, &leftMeta); read < 0)
        return read;
    if (const int read = ReadRawSingle(partnerIndex, &rightStack, &right, &rightMeta); read < 0)
        return read;
    MapRef map;
    // As in the converted path, a frame without metadata leaves the map empty and does not stop
    // the pair.
    QVL_FORWARD_FAILURE(PairMetadata(leftMeta.Get(), rightMeta.Get(), false, &map));
    StackRef pair;
    if (const int made = MakePair(left.Get(), right.Get(), map.Get(), &pair); made < 0)
        return made;
    QVL_RETURN_EPOINTER_IF_NULL(pair.Get());
    if (out == nullptr)
        return qvl::STATUS_NULL_POINTER;
    *out = pair.Detach();
    return qvl::STATUS_OK;
}

}  // namespace clipsource
