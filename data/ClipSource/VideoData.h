// The loaded video: the data item that a movie, a frame file or an image set
// becomes. Sources derive and supply the frame count, the frame size, one
// image per frame index and a frame's metadata through the three hooks;
// everything else lives here: the item's identity, the stereo settings the
// loader found, the frame cache, the per-frame metadata maps, the RAW
// converter, the link to the playback controller, the events and the user
// data. The frame path turns a frame index into images for the stereo layout
// of the controller's view state (mono, side-by-side, frames-shift,
// over-under) and reads fresh frames from the hooks under one mutex.
#pragma once

#include "FrameCache.h"

#include <vk/IMetadataContainer.h>
#include <vk/IVideoData.h>
#include <vk/IVideoDataController.h>
#include <vk/IVideoDataViewState.h>
#include <vk/server/IRAWPictureData.h>

#include <qvl/helpers/Ref.h>
#include <qvl/helpers/UserDataContainer.h>
#include <qvl/ObjectImpl.h>
#include <qvl/interfaces/IConnection.h>
#include <qvl/interfaces/IImage.h>
#include <qvl/interfaces/ISimpleMap.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>

namespace clipsource {

// These values cross the interfaces as plain int, and CVideoDataController compares against the
// literal 2 for frames-shift, so renumbering an entry here would silently change how positions are
// corrected there.
enum SplitType { SplitMono = 0, SplitSideBySide = 1, SplitFramesShift = 2, SplitOverUnder = 3 };
// CVideoDataController::GetCurrentFrame asks for the pair by passing the literal 2, so the numbers
// have to stay as they are.
enum FrameMode { FrameLeft = 0, FrameRight = 1, FramePair = 2 };

// Because both ends are inclusive, a width is right - left + 1: a full row of 1920 pixels runs
// from left 0 to right 1919. Mixing this up with half-open bounds loses or adds one column or row.
struct Rect {
    int left, top, right, bottom;  // inclusive, rows as stored in memory
};

// A concrete source has to define five pure virtual methods: the frame count and size from the
// interface, and the raw, colour and metadata hooks further down. Frame requests can arrive on
// several threads at once, since read-ahead tasks call GetFrames from a thread pool while a view
// calls it directly.
class CVideoData : public vk::IVideoData7,
                   public vk::IFileData1,
                   public vk::IMetadataContainer,
                   public vk::IVideoStream1,
                   public vk::IRAWVideoStream,
                   public vk::server::IImagePipeline,
                   public vk::IRawVideoData,
                   public qvl::IUserDataContainer,
                   public qvl::UserDataContainerImpl,
                   public qvl::ObjectImpl {
public:
    CVideoData();
    CVideoData(const CVideoData&) = delete;
    CVideoData& operator=(const CVideoData&) = delete;

    QVL_IMPLEMENT_OBJECT(CVideoData)
    QVL_IMPLEMENT_USER_DATA_CONTAINER()
    int QueryInterface(const char* id, void** out) override;

    // IData, IFileData, IFileData1
    int GetName(qvl::IString** out) override;
    int SetName(const char* name) override;
    int GetType(qvl::IString** out) override;
    int GetController(qvl::IObject** out) override;
    int HasFileName(bool* out) override;
    int GetFileName(qvl::IString** out) override;
    int SetFileName(const char* path) override;
    int IsMultiFile(bool* out) override;
    int GetFileNames(qvl::ICollection** out) override;

    // IVideoData .. IVideoData7
    int SetController(qvl::IObject* controller) override;
    // CVideoDataController reads this once, while it is constructed, and takes zero or a negative
    // result as a video without frames. A count that grows later does not reach a controller that
    // already exists.
    int GetFrameCount() override = 0;
    int GetFrameSize(int* width, int* height) override = 0;
    int GetFrame(unsigned index, bool colour, qvl::IConstImage** image) override;
    int GetFrameMetadata(unsigned index, qvl::ISimpleMap** out) override;
    // Reads an atomic, so it takes no lock and can be called while another thread is busy reading
    // a frame.
    int GetCacheMode() override { return m_cacheMode.load(); }
    void SetCacheMode(int mode) override;
    void SelectCacheMode() override;
    int ClearCache() override;
    int GetFPS() override { return m_fps.load(); }
    int GetFrame(unsigned index, bool colour, qvl::IConstImage** image, qvl::ISimpleMap** metadata) override;
    // The controller and its read-ahead tasks both fetch through this overload. A read-ahead task
    // drops the returned pile at once, so it is of use only when the frame stays in the cache.
    int GetFrames(unsigned index, bool colour, int frameMode, vk::server::IConstFramePile** out) override;
    int SetSplitType(int type, bool fromMetadata) override;
    int SetHalfTime(bool halfTime, bool fromMetadata) override;
    int SetRound(bool round, bool fromMetadata) override;
    int SetFramesShift(int shift, bool fromMetadata) override;
    int SetFPS(int fps) override;
    // A new controller copies this value together with its flag into its first view state, and a
    // failure here ends that setup early.
    int GetSplitType(int* type, bool* fromMetadata) override;
    int GetHalfTime(bool* halfTime, bool* fromMetadata) override;
    // The controller passes null for fromMetadata when it needs only the value, so an
    // implementation has to accept that.
    int GetRound(bool* round, bool* fromMetadata) override;
    // Null is a valid fromMetadata here too; the controller's first view state takes the shift
    // without its origin.
    int GetFramesShift(int* shift, bool* fromMetadata) override;
    int SetInvertedFrames(bool inverted, bool fromMetadata) override;
    int GetInvertedFrames(bool* inverted, bool* fromMetadata) override;
    // Results from 5 to 9 make CVideoDataController::GetFrame queue a read of the next frame; with
    // other values nothing is read ahead.
    int GetSourceFormat(int* out) override;
    int SetSourceFormat(int format) override;
    int GetMonoFramesShift(int* out) override;
    int SetMonoFramesShift(int shift) override;
    QVL_IMPLEMENT_EVENT(vk::IVideoData7, FrameMetadataChangedEvent, "FrameMetadataChanged")

    // IMetadataContainer
    int GetMetadata(qvl::ISimpleMap** out) override;
    int NotifyMetadataUpdated() override;
    int SetMetadata(qvl::ISimpleMap* metadata) override;
    QVL_IMPLEMENT_EVENT(vk::IMetadataContainer, MetadataUpdatedEvent, "MetadataUpdated")

    // IVideoStream, IVideoStream1
    QVL_IMPLEMENT_EVENT(vk::IVideoStream1, FrameChangedEvent, "FrameChanged")
    int GetCurrentFrame(vk::server::IConstFramePile** out) override;
    int Play() override;
    int Pause() override;
    int IsPlaying(bool* out) override;
    QVL_IMPLEMENT_EVENT(vk::IVideoStream1, OnPlayEvent, "OnPlay")
    QVL_IMPLEMENT_EVENT(vk::IVideoStream1, OnPauseEvent, "OnPause")

    // IRAWVideoStream
    QVL_IMPLEMENT_EVENT(vk::IRAWVideoStream, RAWFrameChangedEvent, "RAWFrameChanged")
    int GetCurrentRawFrame(vk::server::IConstFramePile** out) override;

    // IImagePipeline
    int SetRawConverter(vk::IRawConverterAlgorithm* converter) override;
    int GetRawConverter(vk::IRawConverterAlgorithm** out) override;
    int SetEnhancer(qvl::IObject* enhancer) override;
    int GetEnhancer(qvl::IObject** out) override;
    QVL_IMPLEMENT_EVENT(vk::server::IImagePipeline, RawConverterUpdatedEvent, "RawConverterUpdated")
    QVL_IMPLEMENT_EVENT(vk::server::IImagePipeline, EnhancerUpdatedEvent, "EnhancerUpdated")

    // IRawVideoData
    int IsRaw(bool* out) override;
    int GetRawFrame(unsigned index, bool flag, vk::server::IConstFramePile** out) override;
    QVL_IMPLEMENT_EVENT(vk::IRawVideoData, RawDataUpdatedEvent, "RawDataUpdated")

    virtual ~CVideoData();

    void FireFrameMetadataChanged(qvl::IObject* argument);
    void FireMetadataUpdated(qvl::IObject* argument);
    // Public because the controller raises this event from outside, with a null argument, after a
    // step or a new view state.
    void FireFrameChanged(qvl::IObject* argument);
    void FireOnPlay(qvl::IObject* argument);
    void FireOnPause(qvl::IObject* argument);
    void FireRAWFrameChanged(qvl::IObject* argument);
    void FireRawConverterUpdated(qvl::IObject* argument);
    void FireEnhancerUpdated(qvl::IObject* argument);
    void FireRawDataUpdated(qvl::IObject* argument);

    // Source hooks.
    virtual int getRawDataInternal(unsigned index, qvl::IConstImage** out) = 0;
    // The hooks run while the source mutex is held, and that mutex is not recursive. A hook that
    // asked this same object for a fresh frame would therefore block on itself.
    virtual int getColorDataInternal(unsigned index, qvl::IConstImage** out) = 0;
    virtual int GetFrameMetadataInternal(unsigned index, qvl::ISimpleMap** out) = 0;

    int getColorData(unsigned index, qvl::IConstImage** image, qvl::ISimpleMap** metadata);
    int getRawData(unsigned index, qvl::IConstImage** image, qvl::ISimpleMap** metadata);

    // The pointer is borrowed: it stays valid only while this object holds its cache, and the
    // caller must not release it.
    framecache::FrameCache* GetFrameCache() const { return m_cache.Get(); }
    // How many fresh frames the hooks were asked for (cache misses).
    uint64_t GetSourceReads() const { return m_sourceReads.load(); }

    // The two halves of a side-by-side or over-under frame.
    static int HalfRects(int width, int height, int orientation, int splitType, Rect* left, Rect* right);
    // A new image of `images` holding the rectangle's pixels.
    static int ExtractImageRect(qvl::IImageFactory* images, qvl::IConstImage* source, const Rect& rect,
                                qvl::IConstImage** out);
    static uint32_t CacheLimitOf(int mode);

private:
    // Keeps a frame's map and the subscription to its changes in one entry, so that erasing the
    // entry drops both references together.
    struct FrameMetadata {
        qvl::Ref<qvl::ISimpleMap5> map;
        qvl::Ref<qvl::IConnection> subscription;
    };

    void OnFrameMetadataMapChanged(qvl::NotifyData& data);
    void OnRawConverterParamsUpdated(qvl::NotifyData& data);
    // Returns a counted reference instead of a bare pointer, so the controller stays alive for the
    // caller even if another thread replaces it meanwhile.
    qvl::Ref<vk::IVideoDataController2> CurrentController();
    // Split type of the controller's view state; -1 without one.
    int ViewSplitType(vk::IVideoDataController1* controller);
    int ConvertStack(qvl::Ref<vk::server::IConstFramePile>* stack, qvl::Ref<qvl::ISimpleMap>* metadata);
    int ReadFresh(unsigned index, bool colour, qvl::IConstImage** image, qvl::ISimpleMap** metadata);
    int GetFrameInternal(bool useCache, unsigned index, bool colour, qvl::ISimpleMap** metadata,
                         vk::server::IConstFramePile** stack, bool* fromCache);
    int GetMonoFrame(bool useCache, unsigned index, bool colour, int frameMode, vk::server::IConstFramePile** out);
    int GetFramesSideBySideOrOverUnder(bool useCache, unsigned index, bool colour, int frameMode, int splitType,
                                       vk::server::IConstFramePile** out);
    // The partner index arrives ready-made. CVideoDataController::GetShiftedFrameIndex works out
    // such an index: in a fully played 10-frame video with shift 3, frame 8 gives (8 + 3) % 10 =
    // 1.
    int GetFramesShiftFrames(bool useCache, unsigned index, unsigned partnerIndex, bool colour, int frameMode,
                             vk::server::IConstFramePile** out);
    int ReadSingle(bool useCache, unsigned index, bool colour, qvl::Ref<vk::server::IConstFramePile>* stack,
                   qvl::Ref<qvl::IConstImage>* image, qvl::Ref<qvl::ISimpleMap>* metadata);
    int GetMonoRawFrame(unsigned index, vk::server::IConstFramePile** out);
    int GetRawFramesSideBySideOrOverUnder(unsigned index, int splitType, vk::server::IConstFramePile** out);
    int GetRawFramesShiftFrames(unsigned index, unsigned partnerIndex, vk::server::IConstFramePile** out);
    int ReadRawSingle(unsigned index, qvl::Ref<vk::server::IConstFramePile>* stack, qvl::Ref<qvl::IConstImage>* image,
                      qvl::Ref<qvl::ISimpleMap>* metadata);
    int CutHalves(qvl::IConstImage* whole, int splitType, qvl::Ref<qvl::IConstImage>* left,
                  qvl::Ref<qvl::IConstImage>* right);
    int PairMetadata(qvl::ISimpleMap* left, qvl::ISimpleMap* right, bool withGrq, qvl::Ref<qvl::ISimpleMap>* out);
    static int CopyEyeGeometry(qvl::ISimpleMap* source, const char* eyeName, qvl::ISimpleMap* target);
    int SetPlaying(bool playing);

    std::mutex m_identityMutex;
    std::string m_name;
    bool m_hasFileName = false;
    std::string m_fileName;
    // Atomic because GetCacheMode loads it without a lock.
    std::atomic<int> m_cacheMode{1};
    qvl::Ref<framecache::FrameCache> m_cache;
    qvl::Ref<vk::IRawConverterAlgorithm> m_converter;
    qvl::Ref<qvl::IConnection> m_converterSubscription;
    // A shared mutex lets several readers in together and a writer in alone. It cannot be
    // upgraded: a thread that holds it shared and then asks for exclusive access blocks itself.
    std::shared_mutex m_converterLock;
    // Starts at -1, which is no SplitType, so the first real type from 0 to 3 always differs from
    // it.
    std::atomic<int> m_lastSplitType{-1};
    // The default is SplitSideBySide, the same value CVideoDataController::InitialViewState starts
    // from before it asks the video.
    int m_splitType = 1;
    // Remembers where the value came from; the controller hands this flag on to the view state
    // along with the split type.
    bool m_splitTypeFromMetadata = false;
    bool m_halfTime = false;
    bool m_halfTimeFromMetadata = false;
    // With round playback a 10-frame video steps from frame 9 to frame 0; without it, stepping
    // stops at 9.
    bool m_round = true;
    bool m_roundFromMetadata = false;
    // Signed distance from a frame to its partner: with 3, frame 2 pairs with frame 5, and with
    // -3, frame 5 pairs with frame 2.
    int m_framesShift = 0;
    bool m_framesShiftFromMetadata = false;
    // Atomic for the same reason as the cache mode: GetFPS reads it without a lock. A new
    // controller copies it into its view state.
    std::atomic<int> m_fps{20};
    bool m_invertedFrames = false;
    bool m_invertedFramesFromMetadata = false;
    qvl::Ref<qvl::IObject> m_firstController;
    // A counted reference, while CVideoDataController holds its video weakly. One side has to stay
    // weak, or the two would keep each other alive for ever.
    qvl::Ref<vk::IVideoDataController2> m_currentController;
    std::shared_mutex m_controllerLock;
    int m_sourceFormat = 0;
    int m_monoFramesShift = 0;
    // Keyed by frame index, so memory grows with the frames that have an entry and not with the
    // length of the video.
    std::map<unsigned, FrameMetadata> m_frameMetadata;
    std::mutex m_frameMetadataMutex;
    // Serialises the source hooks: a read-ahead task and a view that both need a fresh frame take
    // turns, so a source need not support parallel reads.
    std::mutex m_sourceMutex;
    // Atomic so that GetSourceReads can be called from any thread without waiting for a read in
    // progress.
    std::atomic<uint64_t> m_sourceReads{0};
};

}  // namespace clipsource
