/*
 * Holds the state of one loaded video that does not depend on how its frames are decoded: names,
 * layout settings, the frame cache limit, the controller, per-frame metadata and the RAW
 * converter, and announces changes to listeners. Playback calls are passed to the current
 * controller, and the raw frame is fetched by the index the controller reports. Names, controller,
 * converter and frame metadata each have their own lock, and the code mostly copies a reference
 * under the lock and works with it afterwards. A converter change clears the cache before the
 * events go out, so that listeners who fetch again do not get frames of the old conversion.
 */
#include "VideoData.h"

#include "VideoDataLoader.h"

#include <vk/server/IFramePileFactory.h>

#include <qvl/Result.h>
#include <qvl/helpers/Connect.h>
#include <qvl/interfaces/IVariant.h>

#include <cstring>

namespace clipsource {

using vk::CVideoDataLoader;
using vk::server::IConstFramePile;
using StackRef = qvl::Ref<IConstFramePile>;

namespace {

// Fails when the loader has no string factory to offer. The text is passed as a C string, so it
// ends at the first zero byte.
int NewString(const std::string& text, qvl::IString** out)
{
    qvl::Ref<qvl::IStringFactory> strings = CVideoDataLoader::Strings();
    QVL_RETURN_FAIL_IF_NULL(strings);
    return strings->CreateString(text.c_str(), out);
}

// Returns an empty reference when the stack carries no metadata container, so callers must test
// the result.
qvl::Ref<qvl::ISimpleMap> MetadataOf(IConstFramePile* stack)
{
    qvl::Ref<vk::IMetadataContainer> container = qvl::QueryRef<vk::IMetadataContainer>(stack);
    if (!container)
        return {};
    qvl::Ref<qvl::ISimpleMap> map;
    container->GetMetadata(map.OutParam());
    return qvl::Ref<qvl::ISimpleMap>(qvl::QueryRef<qvl::ISimpleMap1>(map).Get());
}

}  // namespace

CVideoData::CVideoData() : m_cache(new framecache::FrameCache()) { m_cache->SetLimit(CacheLimitOf(1)); }

// The subscriptions call member functions of this object, so they are disconnected here, while the
// members those handlers use still exist.
CVideoData::~CVideoData()
{
    m_cache->Clear();
    std::map<unsigned, FrameMetadata> maps;
    {
        // The maps are moved out under the mutex and disconnected after it is released, so that a
        // listener which calls GetFrameMetadata in the meantime does not wait on a lock held by
        // this loop.
        std::lock_guard<std::mutex> guard(m_frameMetadataMutex);
        maps.swap(m_frameMetadata);
    }
    for (auto& entry : maps)
        if (entry.second.subscription)
            entry.second.subscription->Disconnect();
    maps.clear();
    m_firstController.Reset();
    m_currentController.Reset();
    if (m_converterSubscription)
        m_converterSubscription->Disconnect();
    m_converterSubscription.Reset();
    m_converter.Reset();
}

// Several bases share the same root interfaces, so a plain cast to them would be ambiguous. The
// rows with P go through IVideoData7, which gives one and the same pointer for IObject whichever
// interface the caller started from. A new interface needs its own row here, or it cannot be
// queried.
int CVideoData::QueryInterface(const char* id, void** out)
{
    using P = vk::IVideoData7;
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<P>(vk::IVideoData7::IID(), this),
                                qvl::QueryPart<P>(vk::IVideoData6::IID(), this),
                                qvl::QueryPart<P>(vk::IVideoData5::IID(), this),
                                qvl::QueryPart<P>(vk::IVideoData4::IID(), this),
                                qvl::QueryPart<P>(vk::IVideoData3::IID(), this),
                                qvl::QueryPart<P>(vk::IVideoData2::IID(), this),
                                qvl::QueryPart<P>(vk::IVideoData1::IID(), this),
                                qvl::QueryPart<P>(vk::IVideoData::IID(), this),
                                qvl::QueryPart<P>(vk::IFileData::IID(), this),
                                qvl::QueryPart<P>(vk::IData::IID(), this),
                                qvl::QueryPart<P>(qvl::IObject::IID(), this),
                                qvl::QueryPart<P>(qvl::IObjectBase::IID(), this),
                                qvl::QueryPart<vk::IFileData1>(vk::IFileData1::IID(), this),
                                qvl::QueryPart<vk::IMetadataContainer>(vk::IMetadataContainer::IID(), this),
                                qvl::QueryPart<vk::IVideoStream1>(vk::IVideoStream1::IID(), this),
                                qvl::QueryPart<vk::IVideoStream1>(vk::IVideoStream::IID(), this),
                                qvl::QueryPart<vk::IRAWVideoStream>(vk::IRAWVideoStream::IID(), this),
                                qvl::QueryPart<vk::server::IImagePipeline>(vk::server::IImagePipeline::IID(), this),
                                qvl::QueryPart<vk::IRawVideoData>(vk::IRawVideoData::IID(), this),
                                qvl::QueryPart<qvl::IUserDataContainer>(qvl::IUserDataContainer::IID(), this)});
}

// --- identity ---------------------------------------------------------------

int CVideoData::GetName(qvl::IString** out)
{
    if (out == nullptr)
        return qvl::STATUS_NULL_POINTER;
    std::string name;
    {
        // Only the copy is made under the lock; the string object is created after it, so the
        // factory never runs while the names are locked.
        std::lock_guard<std::mutex> guard(m_identityMutex);
        name = m_name;
    }
    return NewString(name, out);
}

int CVideoData::SetName(const char* name)
{
    QVL_RETURN_EPOINTER_IF_NULL(name);
    std::lock_guard<std::mutex> guard(m_identityMutex);
    m_name = name;
    return qvl::STATUS_OK;
}

int CVideoData::GetType(qvl::IString** out)
{
    if (out == nullptr)
        return qvl::STATUS_NULL_POINTER;
    return NewString("Video", out);
}

int CVideoData::HasFileName(bool* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    std::lock_guard<std::mutex> guard(m_identityMutex);
    *out = m_hasFileName;
    return qvl::STATUS_OK;
}

int CVideoData::GetFileName(qvl::IString** out)
{
    if (out == nullptr)
        return qvl::STATUS_NULL_POINTER;
    std::string path;
    {
        std::lock_guard<std::mutex> guard(m_identityMutex);
        path = m_fileName;
    }
    return NewString(path, out);
}

// Sets the flag that HasFileName reports, and does so for an empty path too; only a null path is
// refused.
int CVideoData::SetFileName(const char* path)
{
    QVL_RETURN_EPOINTER_IF_NULL(path);
    std::lock_guard<std::mutex> guard(m_identityMutex);
    m_fileName = path;
    m_hasFileName = true;
    return qvl::STATUS_OK;
}

int CVideoData::IsMultiFile(bool* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = false;
    return qvl::STATUS_OK;
}

// Succeeds with a null collection, in line with IsMultiFile, so a good status does not mean there
// is a list to read.
int CVideoData::GetFileNames(qvl::ICollection** out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = nullptr;
    return qvl::STATUS_OK;
}

// --- settings ---------------------------------------------------------------

uint32_t CVideoData::CacheLimitOf(int mode)
{
    // Limits in bytes: mode 1 is a fifth of a GiB, mode 2 is 512 MiB. The first two are also the
    // thresholds in SelectCacheMode, so the numbers must be changed in both places.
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

// Picks the mode from the size of the whole clip at three bytes a pixel. At 1920 x 1080 a frame
// takes 6220800 bytes: 30 frames (186624000) give mode 1, 50 frames (311040000) mode 2 and 100
// frames (622080000) mode 3. A clip exactly as large as a limit already gets the next mode.
void CVideoData::SelectCacheMode()
{
    // The zeros matter if GetFrameSize writes nothing: the product is then 0 and mode 1 is chosen.
    int width = 0, height = 0;
    GetFrameSize(&width, &height);
    // Every factor is widened first, since 1000 frames of 1920 x 1080 already exceed the range of
    // a 32-bit int.
    const int64_t bytes = int64_t(GetFrameCount()) * int64_t(width) * int64_t(height) * int64_t(3);
    const uint64_t size = uint64_t(bytes);
    SetCacheMode(size >= 536870912u ? 3 : size >= 214748364u ? 2 : 1);
}

int CVideoData::ClearCache() { return m_cache->Clear(); }

// Like the setters that follow, it stores the value with its origin and does nothing else: no
// range check, no event and no clearing of the cache. A caller that needs a redraw has to see to
// it.
int CVideoData::SetSplitType(int type, bool fromMetadata)
{
    m_splitType = type;
    m_splitTypeFromMetadata = fromMetadata;
    return qvl::STATUS_OK;
}

int CVideoData::SetHalfTime(bool halfTime, bool fromMetadata)
{
    m_halfTime = halfTime;
    m_halfTimeFromMetadata = fromMetadata;
    return qvl::STATUS_OK;
}

int CVideoData::SetRound(bool round, bool fromMetadata)
{
    m_round = round;
    m_roundFromMetadata = fromMetadata;
    return qvl::STATUS_OK;
}

int CVideoData::SetFramesShift(int shift, bool fromMetadata)
{
    m_framesShift = shift;
    m_framesShiftFromMetadata = fromMetadata;
    return qvl::STATUS_OK;
}

int CVideoData::SetFPS(int fps)
{
    m_fps = fps;
    return qvl::STATUS_OK;
}

namespace {

// Shared by the getters of settings that remember their origin. The value pointer is required,
// while the origin pointer may be null for callers who do not care.
template <class T>
int GetPair(T value, bool fromMetadata, T* out, bool* outFromMetadata)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = value;
    if (outFromMetadata != nullptr)
        *outFromMetadata = fromMetadata;
    return qvl::STATUS_OK;
}

}  // namespace

int CVideoData::GetSplitType(int* type, bool* fromMetadata)
{
    return GetPair(m_splitType, m_splitTypeFromMetadata, type, fromMetadata);
}

int CVideoData::GetHalfTime(bool* halfTime, bool* fromMetadata)
{
    return GetPair(m_halfTime, m_halfTimeFromMetadata, halfTime, fromMetadata);
}

int CVideoData::GetRound(bool* round, bool* fromMetadata)
{
    return GetPair(m_round, m_roundFromMetadata, round, fromMetadata);
}

int CVideoData::GetFramesShift(int* shift, bool* fromMetadata)
{
    return GetPair(m_framesShift, m_framesShiftFromMetadata, shift, fromMetadata);
}

int CVideoData::SetInvertedFrames(bool inverted, bool fromMetadata)
{
    m_invertedFrames = inverted;
    m_invertedFramesFromMetadata = fromMetadata;
    return qvl::STATUS_OK;
}

int CVideoData::GetInvertedFrames(bool* inverted, bool* fromMetadata)
{
    return GetPair(m_invertedFrames, m_invertedFramesFromMetadata, inverted, fromMetadata);
}

int CVideoData::GetSourceFormat(int* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = m_sourceFormat;
    return qvl::STATUS_OK;
}

int CVideoData::SetSourceFormat(int format)
{
    m_sourceFormat = format;
    return qvl::STATUS_OK;
}

int CVideoData::GetMonoFramesShift(int* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = m_monoFramesShift;
    return qvl::STATUS_OK;
}

int CVideoData::SetMonoFramesShift(int shift)
{
    m_monoFramesShift = shift;
    return qvl::STATUS_OK;
}

// --- controller -------------------------------------------------------------

int CVideoData::GetController(qvl::IObject** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    // The caller receives a reference of its own and must release it. Without a controller the
    // call still succeeds and gives null.
    std::shared_lock<std::shared_mutex> guard(m_controllerLock);
    *out = m_currentController ? qvl::Ref<qvl::IObject>(m_currentController.Get()).Detach() : nullptr;
    return qvl::STATUS_OK;
}

// The first controller ever set is remembered as the default and is not replaced by later ones.
// Passing null returns to it, and fails if there has been none. With A set first and then B, null
// makes A current again.
int CVideoData::SetController(qvl::IObject* controller)
{
    std::unique_lock<std::shared_mutex> guard(m_controllerLock);
    if (controller != nullptr) {
        if (!m_firstController)
            m_firstController = controller;
        // A controller that does not answer IVideoDataController2 leaves no current controller,
        // though the call reports success; the playback methods then fail.
        m_currentController = qvl::QueryRef<vk::IVideoDataController2>(controller);
        return qvl::STATUS_OK;
    }
    QVL_RETURN_EPOINTER_IF_NULL(m_firstController.Get());
    m_currentController = qvl::QueryRef<vk::IVideoDataController2>(m_firstController);
    return qvl::STATUS_OK;
}

// Hands out a counted reference, so the calls into the controller run without the lock, and a
// controller replaced meanwhile lives until the call is over.
qvl::Ref<vk::IVideoDataController2> CVideoData::CurrentController()
{
    std::shared_lock<std::shared_mutex> guard(m_controllerLock);
    return m_currentController;
}

int CVideoData::GetCurrentFrame(IConstFramePile** out)
{
    qvl::Ref<vk::IVideoDataController2> controller = CurrentController();
    QVL_RETURN_EPOINTER_IF_NULL(controller);
    return controller->GetCurrentFrame(true, out);
}

// Fetches the view state, changes only its play flag and writes it back, so the other view
// settings are kept.
int CVideoData::SetPlaying(bool playing)
{
    qvl::Ref<vk::IVideoDataController2> controller = CurrentController();
    QVL_RETURN_EPOINTER_IF_NULL(controller);
    qvl::Ref<vk::IVideoDataViewState> state;
    QVL_FORWARD_FAILURE(controller->GetViewState(state.OutParam()));
    QVL_RETURN_FAIL_IF_NULL(state);
    state->SetPlay(playing);
    // The event is fired only after the controller has accepted the state. There is no test for an
    // unchanged flag, so a second Play fires OnPlay again.
    QVL_FORWARD_FAILURE(controller->SetViewState(state.Get()));
    if (playing)
        FireOnPlay(nullptr);
    else
        FireOnPause(nullptr);
    return qvl::STATUS_OK;
}

int CVideoData::Play() { return SetPlaying(true); }

int CVideoData::Pause() { return SetPlaying(false); }

int CVideoData::IsPlaying(bool* out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    qvl::Ref<vk::IVideoDataController2> controller = CurrentController();
    QVL_RETURN_EPOINTER_IF_NULL(controller);
    qvl::Ref<vk::IVideoDataViewState> state;
    QVL_FORWARD_FAILURE(controller->GetViewState(state.OutParam()));
    QVL_RETURN_FAIL_IF_NULL(state);
    *out = state->GetPlay();
    return qvl::STATUS_OK;
}

int CVideoData::GetCurrentRawFrame(IConstFramePile** out)
{
    qvl::Ref<vk::IVideoDataController2> controller = CurrentController();
    QVL_RETURN_FAIL_IF_NULL(controller);
    const int index = controller->GetFrameIndex();
    // Checked before the cast, which would turn -1 into frame 4294967295.
    QVL_RETURN_FAIL_IF(index < 0);
    return GetRawFrame(unsigned(index), true, out);
}

// Gives -1 when the controller has no view state to offer, a value outside the split types 0 to 3.
int CVideoData::ViewSplitType(vk::IVideoDataController1* controller)
{
    qvl::Ref<vk::IVideoDataViewState> state;
    if (controller->GetViewState(state.OutParam()) < 0 || !state)
        return -1;
    return state->GetSplitType();
}

// --- metadata ---------------------------------------------------------------

int CVideoData::GetMetadata(qvl::ISimpleMap**) { return qvl::STATUS_NOT_IMPLEMENTED; }

int CVideoData::NotifyMetadataUpdated()
{
    FireMetadataUpdated(nullptr);
    return qvl::STATUS_OK;
}

int CVideoData::SetMetadata(qvl::ISimpleMap*) { return qvl::STATUS_NOT_IMPLEMENTED; }

// Creates the map of a frame on first request and gives out the same map afterwards, so that
// entries written by one user are seen by the others and each map has a single subscription.
int CVideoData::GetFrameMetadata(unsigned index, qvl::ISimpleMap** out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    // Held to the end so that two threads asking for the same frame cannot both build a map. The
    // mutex is not recursive: GetFrameMetadataInternal must not call back into this method.
    std::lock_guard<std::mutex> guard(m_frameMetadataMutex);
    auto found = m_frameMetadata.find(index);
    if (found != m_frameMetadata.end()) {
        *out = qvl::Ref<qvl::ISimpleMap>(found->second.map.Get()).Detach();
        return qvl::STATUS_OK;
    }
    qvl::Ref<qvl::ISimpleMap> map;
    GetFrameMetadataInternal(index, map.OutParam());
    // A frame without metadata of its own gets an empty map, so callers can always add entries to
    // it.
    if (!map) {
        qvl::Ref<qvl::IFactory> maps = CVideoDataLoader::SimpleMaps();
        QVL_RETURN_FAIL_IF_NULL(maps);
        qvl::Ref<qvl::IObject> created;
        maps->CreateObject(created.OutParam());
        map = qvl::Ref<qvl::ISimpleMap>(qvl::QueryRef<qvl::ISimpleMap1>(created).Get());
    }
    FrameMetadata entry;
    entry.map = qvl::QueryRef<qvl::ISimpleMap5>(map);
    QVL_RETURN_FAIL_IF_NULL(entry.map);
    entry.map->SetBatchUpdatingMode(false);
    qvl::Ref<qvl::IUserDataContainer> userData = qvl::QueryRef<qvl::IUserDataContainer>(map);
    QVL_RETURN_FAIL_IF_NULL(userData);
    qvl::Ref<qvl::IVariantFactory> variants = CVideoDataLoader::Variants();
    // The index is attached to the map before the subscription, because the change handler
    // receives only the sender and reads from it which frame was changed.
    if (variants) {
        qvl::Ref<qvl::IVariant> frameIndex;
        variants->CreateInt(int(index), frameIndex.OutParam());
        userData->SetUserData("FrameIndex", frameIndex.Get());
    }
    // Must come before the entry is moved into the table below, as must the filling of out: after
    // the move the local entry no longer holds the map.
    qvl::Connect<qvl::ISimpleMap5>(entry.map.Get(), &qvl::ISimpleMap5::SubscribeChanged, this,
                                   &CVideoData::OnFrameMetadataMapChanged, 0, qvl::DELIVERY_DIRECT,
                                   entry.subscription.OutParam());
    *out = qvl::Ref<qvl::ISimpleMap>(entry.map.Get()).Detach();
    // Stored last, so a failure further up leaves no half-built entry and the next request starts
    // afresh.
    m_frameMetadata.emplace(index, std::move(entry));
    return qvl::STATUS_OK;
}

// Passes a change in one frame's map on as an event of the video, with the frame index as its
// argument. The argument is null if no index could be attached.
void CVideoData::OnFrameMetadataMapChanged(qvl::NotifyData& data)
{
    qvl::Ref<qvl::IUserDataContainer> userData = qvl::QueryRef<qvl::IUserDataContainer>(data.sender);
    if (!userData)
        return;
    qvl::Ref<qvl::IObject> frameIndex;
    userData->GetUserData("FrameIndex", frameIndex.OutParam());
    FireFrameMetadataChanged(frameIndex.Get());
}

// --- RAW converter ----------------------------------------------------------

int CVideoData::SetRawConverter(vk::IRawConverterAlgorithm* converter)
{
    {
        // The old subscription ends before the new one is made, so parameter changes of a replaced
        // converter no longer clear the cache. A null converter just removes the current one.
        std::unique_lock<std::shared_mutex> guard(m_converterLock);
        if (m_converterSubscription)
            m_converterSubscription->Disconnect();
        m_converterSubscription.Reset();
        m_converter = converter;
        if (converter != nullptr)
            qvl::Connect<vk::IRawConverterAlgorithm>(converter, &vk::IRawConverterAlgorithm::ParamsUpdatedEvent, this,
                                                     &CVideoData::OnRawConverterParamsUpdated, 0, qvl::DELIVERY_DIRECT,
                                                     m_converterSubscription.OutParam());
    }
    // Runs after the lock is released, since listeners may call GetRawConverter, which takes the
    // same lock. The cache goes first, because a listener may ask for frames from within the
    // event.
    ClearCache();
    FireRawDataUpdated(nullptr);
    FireRawConverterUpdated(nullptr);
    return qvl::STATUS_OK;
}

// The converter is still the same object with new parameters, so the cached frames are dropped and
// new raw data is announced, but no change of converter.
void CVideoData::OnRawConverterParamsUpdated(qvl::NotifyData&)
{
    ClearCache();
    FireRawDataUpdated(nullptr);
}

int CVideoData::GetRawConverter(vk::IRawConverterAlgorithm** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    std::shared_lock<std::shared_mutex> guard(m_converterLock);
    *out = qvl::Ref<vk::IRawConverterAlgorithm>(m_converter).Detach();
    return qvl::STATUS_OK;
}

int CVideoData::SetEnhancer(qvl::IObject*) { return qvl::STATUS_NOT_IMPLEMENTED; }

int CVideoData::GetEnhancer(qvl::IObject**) { return qvl::STATUS_NOT_IMPLEMENTED; }

// Answers false at this level whether or not a converter is set.
int CVideoData::IsRaw(bool* out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = false;
    return qvl::STATUS_OK;
}

// Replaces the caller's stack with the converted one. On any failure both stack and metadata stay
// as they were.
int CVideoData::ConvertStack(StackRef* stack, qvl::Ref<qvl::ISimpleMap>* metadata)
{
    qvl::Ref<vk::IRawConverterAlgorithm> converter;
    {
        // Only the reference is taken under the lock; the conversion may be long and must not hold
        // up SetRawConverter.
        std::shared_lock<std::shared_mutex> guard(m_converterLock);
        converter = m_converter;
    }
    // The display images are made by the plug-in's own image factory, not
    // taken from the converter's pool.
    qvl::Ref<vk::IRawConverterAlgorithm2> withFactory = qvl::QueryRef<vk::IRawConverterAlgorithm2>(converter);
    QVL_RETURN_FAIL_IF_NULL(withFactory);
    qvl::Ref<vk::server::IConstFramePile1> converted;
    QVL_FORWARD_FAILURE(
        withFactory->ConvertStackEx(CVideoDataLoader::Images().Get(), stack->Get(), converted.OutParam()));
    // A converter is an outside plug-in: one that reports success without a
    // stack has converted nothing that could be shown.
    QVL_RETURN_FAIL_IF_NULL(converted);
    // A converted stack that carries no container leaves the caller's metadata of the source stack
    // in place.
    if (qvl::QueryRef<vk::IMetadataContainer>(converted.Get()))
        *metadata = MetadataOf(converted.Get());
    *stack = converted.Get();
    return qvl::STATUS_OK;
}

// --- events -----------------------------------------------------------------

void CVideoData::FireFrameMetadataChanged(qvl::IObject* argument)
{
    // Events are addressed by the interface that declares them plus a name, and the sender is cast
    // to that same interface. Keep the two in step in each of these methods, since this object has
    // several bases and another cast may give another pointer.
    m_events.Fire(vk::IVideoData7::IID(), "FrameMetadataChanged", static_cast<vk::IVideoData7*>(this), argument);
}

void CVideoData::FireMetadataUpdated(qvl::IObject* argument)
{
    m_events.Fire(vk::IMetadataContainer::IID(), "MetadataUpdated", static_cast<vk::IMetadataContainer*>(this),
                  argument);
}

void CVideoData::FireFrameChanged(qvl::IObject* argument)
{
    m_events.Fire(vk::IVideoStream1::IID(), "FrameChanged", static_cast<vk::IVideoStream1*>(this), argument);
}

void CVideoData::FireOnPlay(qvl::IObject* argument)
{
    m_events.Fire(vk::IVideoStream1::IID(), "OnPlay", static_cast<vk::IVideoStream1*>(this), argument);
}

void CVideoData::FireOnPause(qvl::IObject* argument)
{
    m_events.Fire(vk::IVideoStream1::IID(), "OnPause", static_cast<vk::IVideoStream1*>(this), argument);
}

void CVideoData::FireRAWFrameChanged(qvl::IObject* argument)
{
    m_events.Fire(vk::IRAWVideoStream::IID(), "RAWFrameChanged", static_cast<vk::IRAWVideoStream*>(this), argument);
}

void CVideoData::FireRawConverterUpdated(qvl::IObject* argument)
{
    m_events.Fire(vk::server::IImagePipeline::IID(), "RawConverterUpdated",
                  static_cast<vk::server::IImagePipeline*>(this), argument);
}

void CVideoData::FireEnhancerUpdated(qvl::IObject* argument)
{
    m_events.Fire(vk::server::IImagePipeline::IID(), "EnhancerUpdated", static_cast<vk::server::IImagePipeline*>(this),
                  argument);
}

void CVideoData::FireRawDataUpdated(qvl::IObject* argument)
{
    m_events.Fire(vk::IRawVideoData::IID(), "RawDataUpdated", static_cast<vk::IRawVideoData*>(this), argument);
}

}  // namespace clipsource
