/*
 * Tests the video data object at two levels: on frames made in memory, and on movie files decoded
 * from disk. The in-memory video supplies the frame and metadata hooks of the base class and
 * counts or fails calls on request, so that caching, stereo splitting, conversion and events can
 * be checked without a decoder. The movie tests read the frame number coded in each picture to
 * prove that the right frame arrived. Many tests share process-wide objects, such as the image
 * pool and the loader's imports, so a test that changes one has to put it back for the tests that
 * follow.
 */
#include "ClipSourceWiring.h"
#include "TestMovies.h"
#include "VideoData.h"
#include "VideoDataMovie.h"

#include <StandaloneConverters.h>

#include <CheckLines.h>
#include <Collection.h>
#include <ImageFactory.h>
#include <MetadataMaps.h>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include <qvl/helpers/Connect.h>
#include <qvl/interfaces/IVariant.h>

#include <set>
#include <thread>
#include <vector>

using clipsource::CVideoData;
using clipsource::Rect;

namespace {

qvl::Ref<qvl::ImageFactory> Factory()
{
    qvl::Ref<qvl::ImageFactory> images;
    qvl::ImageFactory::GetInstance(&images);
    return images;
}

// A frozen image holding the pixels of m.
qvl::Ref<qvl::IConstImage> ImageOf(const cv::Mat& m, int repres, int orientation)
{
    // The orientation is only a label here: rows are copied in the order in which m holds them,
    // without a flip. A matrix passed as bottom-left therefore has to hold the picture's bottom
    // row first.
    qvl::Ref<qvl::IImage> image;
    Factory()->CreateImage(m.cols, m.rows, qvl::IF_RGBA, repres, orientation, image.OutParam());
    image->LockForWrite();
    auto* data = static_cast<uint8_t*>(image->GetData());
    // Copied row by row because the image's stride may be larger than the bytes of one pixel row.
    for (int r = 0; r < m.rows; ++r)
        std::memcpy(data + static_cast<size_t>(r) * image->GetStride(), m.ptr(r), m.cols * m.elemSize());
    image->Unlock();
    qvl::Ref<qvl::IConstImage> frozen;
    Factory()->ToConstImage(image.Get(), frozen.OutParam());
    return frozen;
}

// Wraps the image's memory without copying it, so the image has to outlive the matrix. Rows come
// in memory order whatever the orientation says. The const_cast is there because cv::Mat takes a
// plain pointer; the tests only read through it.
cv::Mat MatOf(qvl::IConstImage* image)
{
    const int type = image->GetRepres() == qvl::IR_16U ? CV_16UC4 : CV_8UC4;
    return cv::Mat(image->GetHeight(), image->GetWidth(), type, const_cast<void*>(image->GetData()),
                   static_cast<size_t>(image->GetStride()));
}

bool Same(const cv::Mat& a, const cv::Mat& b)
{
    // Size and type are compared first because cv::norm throws on matrices that differ in either.
    // A largest difference of 0 means that each channel of each pixel is equal.
    return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
}

// Checks the two rectangles from HalfRects, and the copies made from them, against slices cut by
// OpenCV from the picture as a viewer sees it. The expected halves are worked out without the
// tested code, for both splits, both sample depths, both row orders and four sizes: 32 cases.
TEST(StereoHalves, MatchSlicesOfThePictureAsShown)
{
    struct Case {
        int split, width, height, repres, orientation;
    };
    std::vector<Case> cases;
    for (int split : {clipsource::SplitSideBySide, clipsource::SplitOverUnder})
        for (int repres : {qvl::IR_8U, qvl::IR_16U})
            for (int orientation : {qvl::IO_TOPLEFT, qvl::IO_BOTTOMLEFT})
                for (auto size : {cv::Size(641, 481), cv::Size(640, 480), cv::Size(7, 5), cv::Size(4, 4)})
                    cases.push_back({split, size.width, size.height, repres, orientation});
    // A fixed seed gives the same pixels in every run, so a failing case can be repeated. The
    // upper bound of a uniform fill is exclusive, hence 256 and 65536 for the full range.
    cv::RNG rng(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "split " << c.split << " " << c.width << "x" << c.height << " repres "
                                        << c.repres << " orientation " << c.orientation);
        cv::Mat memory(c.height, c.width, c.repres == qvl::IR_16U ? CV_16UC4 : CV_8UC4);
        rng.fill(memory, cv::RNG::UNIFORM, 0, c.repres == qvl::IR_16U ? 65536 : 256);
        qvl::Ref<qvl::IConstImage> frame = ImageOf(memory, c.repres, c.orientation);

        // Reference: cut the picture as the viewer sees it, then store it back.
        cv::Mat shown;
        if (c.orientation == qvl::IO_BOTTOMLEFT)
            cv::flip(memory, shown, 0);
        else
            shown = memory;
        cv::Mat leftShown, rightShown;
        if (c.split == clipsource::SplitSideBySide) {
            // An odd last column belongs to neither eye: with a width of 641 the half is 320, the
            // left eye gets columns 0 to 319, the right eye 320 to 639, and column 640 is dropped.
            const int half = c.width / 2;
            leftShown = shown(cv::Range::all(), cv::Range(0, half));
            rightShown = shown(cv::Range::all(), cv::Range(half, 2 * half));
        } else {
            const int half = c.height / 2;
            // An odd row is lost at the end of memory: the picture's bottom, or its top when stored bottom up.
            const int skip = c.orientation == qvl::IO_BOTTOMLEFT ? c.height - 2 * half : 0;
            // With 481 rows stored bottom up, half is 240 and skip is 1: the left eye is shown
            // rows 1 to 240 and the right eye 241 to 480. Stored top down, skip is 0 and shown row
            // 480 is the one lost.
            leftShown = shown(cv::Range(skip, skip + half), cv::Range::all());
            rightShown = shown(cv::Range(skip + half, skip + 2 * half), cv::Range::all());
        }
        cv::Mat leftExpected, rightExpected;
        // The extracted images keep the orientation of their source, and MatOf reads memory order,
        // so the expected halves have to be turned back before they can be compared.
        if (c.orientation == qvl::IO_BOTTOMLEFT) {
            cv::flip(leftShown, leftExpected, 0);
            cv::flip(rightShown, rightExpected, 0);
        } else {
            leftExpected = leftShown;
            rightExpected = rightShown;
        }

        Rect l{}, r{};
        // The orientation matters for an over-under split. The left eye is the upper half as
        // shown, and with 480 rows stored bottom up that half lies in memory rows 240 to 479,
        // behind the right eye's rows.
        ASSERT_EQ(0, CVideoData::HalfRects(c.width, c.height, c.orientation, c.split, &l, &r));
        qvl::Ref<qvl::IConstImage> left, right;
        const int tooSmall = (c.split == clipsource::SplitSideBySide ? c.width : c.height) < 4;
        const int rl = CVideoData::ExtractImageRect(Factory().Get(), frame.Get(), l, left.OutParam());
        const int rr = CVideoData::ExtractImageRect(Factory().Get(), frame.Get(), r, right.OutParam());
        if (tooSmall) {
            EXPECT_EQ(-7, rl);
            continue;
        }
        ASSERT_EQ(0, rl);
        ASSERT_EQ(0, rr);
        EXPECT_EQ(c.orientation, left->GetOrientation());
        EXPECT_EQ(c.repres, left->GetRepres());
        EXPECT_TRUE(Same(leftExpected, MatOf(left.Get())));
        EXPECT_TRUE(Same(rightExpected, MatOf(right.Get())));
    }
}

TEST(StereoHalves, RectangleCopyAndBounds)
{
    cv::Mat memory(20, 16, CV_8UC4);
    cv::randu(memory, 0, 256);
    qvl::Ref<qvl::IConstImage> frame = ImageOf(memory, qvl::IR_8U, qvl::IO_TOPLEFT);
    qvl::Ref<qvl::IConstImage> part;
    // The corners of a Rect are inclusive, while the end of a cv::Range is not. So {2, 3, 11, 12}
    // covers columns 2 to 11 and rows 3 to 12, a part of 10 x 10 pixels.
    ASSERT_EQ(0, CVideoData::ExtractImageRect(Factory().Get(), frame.Get(), {2, 3, 11, 12}, part.OutParam()));
    EXPECT_TRUE(Same(memory(cv::Range(3, 13), cv::Range(2, 12)), MatOf(part.Get())));
    // The image has columns 0 to 15 and rows 0 to 19, so a right edge of 16 or a bottom edge of 20
    // is one too far. A rectangle only one column wide, {0, 0, 0, 5}, or one row high, {0, 4, 3,
    // 4}, is refused as well.
    for (Rect bad : {Rect{0, 0, 0, 5}, Rect{0, 0, 16, 5}, Rect{-1, 0, 3, 5}, Rect{0, 4, 3, 4}, Rect{0, 0, 3, 20}})
        EXPECT_EQ(-7, CVideoData::ExtractImageRect(Factory().Get(), frame.Get(), bad, part.OutParam()));
    EXPECT_EQ(-4, CVideoData::ExtractImageRect(Factory().Get(), nullptr, {0, 0, 1, 1}, part.OutParam()));
}

// A video of in-memory frames whose first pixel holds the frame index.
class MemoryVideo : public CVideoData {
public:
    // No pixels are made here. Each frame is built when a hook asks for it, so a test can claim
    // millions of frames at no cost.
    MemoryVideo(int frames, int width, int height, int repres = qvl::IR_8U)
        : m_frames(frames), m_width(width), m_height(height), m_repres(repres)
    {
    }
    int GetFrameCount() override { return m_frames; }
    int GetFrameSize(int* w, int* h) override
    {
        *w = m_width;
        *h = m_height;
        // 1 tells that a size was written. A movie that did not open answers 0 instead, as the
        // movie tests show.
        return 1;
    }
    int getColorDataInternal(unsigned index, qvl::IConstImage** out) override
    {
        // The index fills all channels of all pixels, not just the first, so either half of a
        // split frame carries it too. The tests that read it back use indices up to 9, well within
        // eight bits.
        cv::Mat m(m_height, m_width, m_repres == qvl::IR_16U ? CV_16UC4 : CV_8UC4, cv::Scalar::all(index));
        *out = ImageOf(m, m_repres, qvl::IO_BOTTOMLEFT).Detach();
        return 0;
    }
    int getRawDataInternal(unsigned index, qvl::IConstImage** out) override
    {
        return rawFails ? qvl::STATUS_NOT_IMPLEMENTED : getColorDataInternal(index, out);
    }
    int GetFrameMetadataInternal(unsigned index, qvl::ISimpleMap** out) override
    {
        // Counted before the check below, so a read that finds nothing counts too. A test can then
        // tell a map that is shared from one that was read twice.
        ++metadataReads;
        if (withMetadata.count(index) == 0)
            return -7;
        qvl::Ref<qvl::CSimpleMapFactory> maps;
        qvl::CSimpleMapFactory::GetInstance(&maps);
        qvl::Ref<qvl::IObject> created;
        maps->CreateObject(created.OutParam());
        qvl::Ref<qvl::ISimpleMap> map = qvl::QueryRef<qvl::ISimpleMap>(created);
        map->SetString("CommonSettings/1.0\\Image\\MicronsInPixels", "2.5");
        // The transform text names its frame, t0 or t3 for example, so a test can see which
        // frame's geometry ended up under which eye. The pixel size is the same for all frames.
        map->SetString("VK/1.0\\Image\\Transform", ("t" + std::to_string(index)).c_str());
        *out = map.Detach();
        return 0;
    }
    // Indices of the frames that have metadata of their own; the hook answers -7 for the others.
    std::set<unsigned> withMetadata;
    int metadataReads = 0;
    // A source that, as movies do, has no unconverted frames.
    bool rawFails = false;

private:
    int m_frames, m_width, m_height, m_repres;
};

// Status and stack come back separately. Check the status before using the stack, which starts out
// as an empty reference and is not filled in by a call that fails early.
qvl::Ref<vk::server::IConstFramePile> Frames(CVideoData* video, unsigned index, int mode, int* result)
{
    qvl::Ref<vk::server::IConstFramePile> stack;
    *result = video->GetFrames(index, true, mode, stack.OutParam());
    return stack;
}

// Gives the first byte in memory of image i, or -1 when the stack has no such image. On an 8-bit
// frame of MemoryVideo that byte is the frame index.
int FirstByte(vk::server::IConstFramePile* stack, int i)
{
    qvl::Ref<qvl::IConstImage> image;
    stack->GetConstImage(i, image.OutParam());
    return image ? static_cast<const uint8_t*>(image->GetData())[0] : -1;
}

// Split type and shift are set in one change of the view state. The shift is written each time, so
// leaving it out resets an earlier one to 0. The ASSERT returns from this helper only; the calling
// test goes on.
void SetSplit(vk::IVideoDataController* controller, int split, int shift = 0)
{
    ASSERT_EQ(0, cliptest::ChangeView(controller, [&](vk::IVideoDataViewState* state) {
                  state->SetSplitType(split, false);
                  state->SetMonoFramesShift(shift, false);
              }));
}

// Records the events of one interface event operation.
class EventLog : public qvl::ObjectImpl, public qvl::IObject {
public:
    QVL_IMPLEMENT_OBJECT(EventLog)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out, {qvl::QueryPart<qvl::IObject>(qvl::IObject::IID(), this)});
    }
    // Adds one entry to both lists for each event, so names[i] and values[i] belong together. An
    // argument that is no variant is recorded as -100, a number the tests do not expect from an
    // event.
    void On(qvl::NotifyData& data)
    {
        names.push_back(data.eventName);
        qvl::Ref<qvl::IVariant> value = qvl::QueryRef<qvl::IVariant>(data.argument);
        int v = -100;
        if (value)
            value->GetInt(&v);
        values.push_back(v);
    }
    std::vector<std::string> names;
    std::vector<int> values;
};

TEST(VideoDataObject, NewObjectDefaultsAndSettings)
{
    cliptest::Wire();
    qvl::Ref<MemoryVideo> video(new MemoryVideo(3, 8, 6));
    // Each variable starts with a value other than the expected default, so a getter that returns
    // 0 without writing its output is found out.
    int split = -5, shift = -5, format = -5, mono = -5;
    bool meta = true, half = true, round = false, inverted = true;
    EXPECT_EQ(0, video->GetSplitType(&split, &meta));
    EXPECT_EQ(1, split);
    EXPECT_FALSE(meta);
    // The second output, which tells where a value came from, may be null when the caller has no
    // use for it.
    video->GetHalfTime(&half, nullptr);
    video->GetRound(&round, nullptr);
    video->GetFramesShift(&shift, nullptr);
    video->GetInvertedFrames(&inverted, nullptr);
    video->GetSourceFormat(&format);
    video->GetMonoFramesShift(&mono);
    EXPECT_FALSE(half);
    EXPECT_TRUE(round);
    EXPECT_EQ(0, shift);
    EXPECT_FALSE(inverted);
    EXPECT_EQ(0, format);
    EXPECT_EQ(0, mono);
    EXPECT_EQ(20, video->GetFPS());
    EXPECT_EQ(1, video->GetCacheMode());
    // The refusal of a null output is not uniform: the split type answers -4 and the source format
    // -7. Both codes are part of the tested behaviour.
    EXPECT_EQ(-4, video->GetSplitType(nullptr, &meta));
    EXPECT_EQ(-7, video->GetSourceFormat(nullptr));

    qvl::Ref<qvl::IString> text;
    ASSERT_EQ(0, video->GetType(text.OutParam()));
    EXPECT_STREQ("Video", text->GetString());
    EXPECT_EQ(-4, video->SetName(nullptr));
    video->SetFileName("/movies/a.mp4");
    bool has = false;
    video->HasFileName(&has);
    EXPECT_TRUE(has);

    // Interfaces: the listed ones answer, a newer video version does not.
    EXPECT_TRUE(qvl::QueryRef<vk::IVideoStream1>(video.Get()));
    EXPECT_TRUE(qvl::QueryRef<vk::IRawVideoData>(video.Get()));
    EXPECT_TRUE(qvl::QueryRef<vk::server::IImagePipeline>(video.Get()));
    EXPECT_TRUE(qvl::QueryRef<qvl::IUserDataContainer>(video.Get()));
    void* none = nullptr;
    EXPECT_EQ(-3, video->QueryInterface("com.velquor.vk.IVideoData/1.8", &none));
    // The base class answers -2 here even for a null argument, because it holds no metadata of its
    // own. The movie class does, and answers -4 in the same case.
    EXPECT_EQ(-2, video->GetMetadata(nullptr));
    EXPECT_EQ(-2, video->SetEnhancer(nullptr));
}

TEST(VideoDataObject, CacheModeFollowsTheSizeOfTheWholeVideo)
{
    cliptest::Wire();
    // n frames of one pixel: n x 3 bytes.
    const struct {
        // 71582787 frames take 214748361 bytes and 71582788 take 214748364, which is where mode 2
        // begins. 178956970 frames take 536870910 bytes, just below 512 MiB, and one frame more
        // takes 536870913, just above it, which gives mode 3.
        int frames, mode;
    } cases[] = {{71582787, 1}, {71582788, 2}, {178956970, 2}, {178956971, 3}};
    for (const auto& c : cases) {
        qvl::Ref<MemoryVideo> video(new MemoryVideo(c.frames, 1, 1));
        video->SelectCacheMode();
        EXPECT_EQ(c.mode, video->GetCacheMode()) << c.frames;
    }
    qvl::Ref<MemoryVideo> video(new MemoryVideo(4, 8, 6));
    auto controller = cliptest::AttachController(video.Get());
    SetSplit(controller.Get(), clipsource::SplitMono);
    int r = 0;
    Frames(video.Get(), 1, clipsource::FramePair, &r);
    // One frame has to be in the cache first; otherwise the count of 0 after the change of mode
    // would prove nothing.
    EXPECT_EQ(1u, video->GetFrameCache()->GetCount());
    video->SetCacheMode(4);  // no limit of its own: the cache keeps nothing
    EXPECT_EQ(4, video->GetCacheMode());
    EXPECT_EQ(0u, video->GetFrameCache()->GetCount());
}

TEST(VideoDataObject, FrameMetadataMapsAreSharedAndAnnounceChanges)
{
    cliptest::Wire();
    qvl::Ref<MemoryVideo> video(new MemoryVideo(10, 8, 6));
    video->withMetadata = {5};
    qvl::Ref<qvl::ISimpleMap> first, second, empty;
    ASSERT_EQ(0, video->GetFrameMetadata(5, first.OutParam()));
    ASSERT_EQ(0, video->GetFrameMetadata(5, second.OutParam()));
    // Both calls give the very same object, and the source was read once. Handing out copies would
    // break this sharing: a change made through one reference would not reach the others.
    EXPECT_EQ(first.Get(), second.Get());
    EXPECT_EQ(1, video->metadataReads);
    // A frame without metadata of its own still gets a map.
    ASSERT_EQ(0, video->GetFrameMetadata(3, empty.OutParam()));
    ASSERT_TRUE(empty);
    // A null output gives -7 here, the code that the hook uses for a frame without metadata, and
    // not the -4 seen for most other null pointers in these tests.
    EXPECT_EQ(-7, video->GetFrameMetadata(3, nullptr));

    qvl::Ref<EventLog> log(new EventLog());
    qvl::Ref<qvl::IConnection> connection;
    ASSERT_EQ(0, qvl::Connect<vk::IVideoData7>(video.Get(), &vk::IVideoData7::FrameMetadataChangedEvent, log.Get(),
                                               &EventLog::On, 0, qvl::DELIVERY_DIRECT, connection.OutParam()));
    // The change is made on the map, yet the event comes from the video, with the frame index as
    // its argument. Direct delivery runs the log within SetString, so the entries can be checked
    // right away. Frame 3, whose map was made empty, announces its changes like frame 5.
    first->SetString("Note", "changed");
    empty->SetString("Note", "changed");
    ASSERT_EQ(2u, log->values.size());
    EXPECT_EQ(5, log->values[0]);
    EXPECT_EQ(3, log->values[1]);
    connection->Disconnect();
}

TEST(VideoDataObject, ControllerFallbackPlayPauseAndConverter)
{
    cliptest::Wire();
    qvl::Ref<MemoryVideo> video(new MemoryVideo(10, 8, 6));
    EXPECT_EQ(-4, video->SetController(nullptr));
    // Play needs a controller to act on, so it fails with -4 until one is set.
    EXPECT_EQ(-4, video->Play());
    qvl::Ref<vk::CVideoDataControllerFactory> factory;
    vk::CVideoDataControllerFactory::GetInstance(&factory);
    qvl::Ref<vk::IVideoDataController> a, b;
    factory->CreateController(video.Get(), a.OutParam());
    factory->CreateController(video.Get(), b.OutParam());
    video->SetController(a.Get());
    // Once a is set, neither another controller nor null displaces it: GetController still gives a
    // afterwards.
    video->SetController(b.Get());
    video->SetController(nullptr);
    qvl::Ref<qvl::IObject> current;
    video->GetController(current.OutParam());
    // Both sides are compared as IObject, because pointers to two interfaces of one object may
    // differ in value.
    EXPECT_EQ(qvl::QueryRef<qvl::IObject>(a).Get(), current.Get());
    // Asked as any data item, the video hands out the same controller.
    qvl::Ref<vk::IData> item = qvl::QueryRef<vk::IData>(static_cast<vk::IVideoData7*>(video.Get()));
    ASSERT_TRUE(item);
    qvl::Ref<qvl::IObject> asItem;
    EXPECT_EQ(0, item->GetController(asItem.OutParam()));
    EXPECT_EQ(current.Get(), asItem.Get());
    EXPECT_EQ(-4, item->GetController(nullptr));

    qvl::Ref<EventLog> log(new EventLog());
    qvl::Ref<qvl::IConnection> play, pause, raw, converter;
    // All four events, from three interfaces, go to one log, so the list checked at the end also
    // proves their order.
    qvl::Connect<vk::IVideoStream1>(video.Get(), &vk::IVideoStream1::OnPlayEvent, log.Get(), &EventLog::On, 0,
                                    qvl::DELIVERY_DIRECT, play.OutParam());
    qvl::Connect<vk::IVideoStream1>(video.Get(), &vk::IVideoStream1::OnPauseEvent, log.Get(), &EventLog::On, 0,
                                    qvl::DELIVERY_DIRECT, pause.OutParam());
    qvl::Connect<vk::IRawVideoData>(video.Get(), &vk::IRawVideoData::RawDataUpdatedEvent, log.Get(), &EventLog::On, 0,
                                    qvl::DELIVERY_DIRECT, raw.OutParam());
    qvl::Connect<vk::server::IImagePipeline>(video.Get(), &vk::server::IImagePipeline::RawConverterUpdatedEvent,
                                             log.Get(), &EventLog::On, 0, qvl::DELIVERY_DIRECT, converter.OutParam());
    bool playing = false;
    ASSERT_EQ(0, video->Play());
    video->IsPlaying(&playing);
    EXPECT_TRUE(playing);
    ASSERT_EQ(0, video->Pause());
    video->IsPlaying(&playing);
    EXPECT_FALSE(playing);

    SetSplit(a.Get(), clipsource::SplitMono);
    int r = 0;
    Frames(video.Get(), 0, clipsource::FramePair, &r);
    EXPECT_EQ(1u, video->GetFrameCache()->GetCount());
    // Cached frames were made with the former converter, so setting one, even null, has to empty
    // the cache. It also raises two events, the one for the raw data before the one for the
    // converter.
    EXPECT_EQ(0, video->SetRawConverter(nullptr));
    EXPECT_EQ(0u, video->GetFrameCache()->GetCount());
    qvl::Ref<vk::IRawConverterAlgorithm> none;
    EXPECT_EQ(0, video->GetRawConverter(none.OutParam()));
    EXPECT_FALSE(none);
    const std::vector<std::string> expected = {"OnPlay", "OnPause", "RawDataUpdated", "RawConverterUpdated"};
    EXPECT_EQ(expected, log->names);
    for (auto* c : {play.Get(), pause.Get(), raw.Get(), converter.Get()})
        c->Disconnect();
}

// Follows one video through several layouts and counts the reads from the source at each step,
// which shows what the cache answered. The steps build on each other: the counts are running
// totals, so a request added in between shifts the later numbers.
TEST(VideoFramePath, LayoutsCacheAndReadsFromTheSource)
{
    qvl::Ref<MemoryVideo> video(new MemoryVideo(10, 8, 6));
    auto controller = cliptest::AttachController(video.Get());
    SetSplit(controller.Get(), clipsource::SplitMono);
    int r = 0;
    auto mono = Frames(video.Get(), 3, clipsource::FramePair, &r);
    ASSERT_EQ(0, r);
    qvl::Ref<qvl::IConstImage> a, b;
    mono->GetConstImage(0, a.OutParam());
    mono->GetConstImage(1, b.OutParam());
    // A mono pair is one image listed twice, not two copies.
    EXPECT_EQ(a.Get(), b.Get());
    // With mono, the mode hardly matters: even 5, which is refused for a split frame further down,
    // gives a single image. These three requests and the pair before them cost one read in total.
    for (int mode : {0, 1, 5})
        EXPECT_EQ(1, Frames(video.Get(), 3, mode, &r)->GetCount());
    EXPECT_EQ(1u, video->GetSourceReads());

    SetSplit(controller.Get(), clipsource::SplitSideBySide);  // another layout: the cache is emptied
    auto pair = Frames(video.Get(), 3, clipsource::FramePair, &r);
    ASSERT_EQ(0, r);
    EXPECT_EQ(2u, video->GetSourceReads());
    ASSERT_EQ(2, pair->GetCount());
    pair->GetConstImage(0, a.OutParam());
    // Each eye of an 8 x 6 frame split side by side is 4 x 6.
    EXPECT_EQ(4, a->GetWidth());
    EXPECT_EQ(6, a->GetHeight());
    // The mode is checked only after the frame was read and stored. The call fails with -1, but
    // the pair asked for next comes from the cache, and the total is 3 reads: frame 3 twice, once
    // per layout, and frame 4 once.
    Frames(video.Get(), 4, 5, &r);
    EXPECT_EQ(-1, r);
    EXPECT_EQ(2, Frames(video.Get(), 4, clipsource::FramePair, &r)->GetCount());  // stored despite the bad mode
    EXPECT_EQ(3u, video->GetSourceReads());

    // Frames-shift: the partner is that of the controller's current frame.
    SetSplit(controller.Get(), clipsource::SplitFramesShift, 2);
    controller->StepBackward(false);  // round: from key 0 to key 9
    ASSERT_EQ(9, controller->GetFrameIndex());
    auto shifted = Frames(video.Get(), 9, clipsource::FramePair, &r);
    ASSERT_EQ(0, r);
    EXPECT_EQ(9, FirstByte(shifted.Get(), 0));
    EXPECT_EQ(1, FirstByte(shifted.Get(), 1));  // 9 + 2 wraps to 1
    const uint64_t reads = video->GetSourceReads();
    Frames(video.Get(), 9, clipsource::FramePair, &r);
    // Asking again reads nothing. The pair takes two cache entries, one for frame 9 and one for
    // its partner, frame 1.
    EXPECT_EQ(reads, video->GetSourceReads());
    EXPECT_EQ(2u, video->GetFrameCache()->GetCount());

    // Ten frames have indices 0 to 9, so 10 is the first one refused, with -7. A null output on a
    // valid index gives -4.
    EXPECT_EQ(-7, video->GetFrames(10, true, 2, shifted.OutParam()));
    EXPECT_EQ(-4, video->GetFrames(1, true, 2, nullptr));
    // Setting an unknown split type is accepted by the view state; only the request for a frame
    // fails.
    SetSplit(controller.Get(), 7);
    Frames(video.Get(), 1, 2, &r);
    EXPECT_EQ(-1, r);
}

// The text under key in the metadata of a stack; empty when absent.
std::string MetadataText(vk::server::IConstFramePile* stack, const char* key)
{
    // A missing container, a missing map and a missing key all give the same empty text, so a test
    // that expects it cannot tell which of them was the cause.
    qvl::Ref<vk::IMetadataContainer> container = qvl::QueryRef<vk::IMetadataContainer>(stack);
    qvl::Ref<qvl::ISimpleMap> map;
    if (container)
        container->GetMetadata(map.OutParam());
    qvl::Ref<qvl::IString> text;
    if (!map || map->GetString(key, text.OutParam()) < 0 || !text)
        return "";
    return text->GetString();
}

// In a frames-shift pair the two eyes are different frames, each with its own transform. The
// pair's metadata therefore holds them under separate Left and Right keys, while the pixel size
// stays a single entry.
TEST(VideoFramePath, FramesShiftPairCarriesTheGeometryOfEachEye)
{
    qvl::Ref<MemoryVideo> video(new MemoryVideo(10, 8, 6));
    video->withMetadata = {0, 3};
    auto controller = cliptest::AttachController(video.Get());
    const char* microns = "CommonSettings/1.0\\Image\\MicronsInPixels";
    int r = 0;
    // The controller stands at frame 0, so a shift of 3 pairs it with frame 3, which has metadata.
    // The shift of 2 used later leads to frame 2, which has none.
    SetSplit(controller.Get(), clipsource::SplitFramesShift, 3);
    auto both = Frames(video.Get(), 0, clipsource::FramePair, &r);
    ASSERT_EQ(0, r);
    EXPECT_EQ(3, FirstByte(both.Get(), 1));
    EXPECT_EQ("2.5", MetadataText(both.Get(), microns));
    EXPECT_EQ("t0", MetadataText(both.Get(), "VK/1.0\\Image\\Transform\\Left"));
    EXPECT_EQ("t3", MetadataText(both.Get(), "VK/1.0\\Image\\Transform\\Right"));
    SetSplit(controller.Get(), clipsource::SplitFramesShift, 2);
    auto one = Frames(video.Get(), 0, clipsource::FramePair, &r);
    ASSERT_EQ(0, r);
    EXPECT_EQ(2, FirstByte(one.Get(), 1));
    // A frame without metadata of its own has an empty map: only the left
    // eye's geometry comes across.
    EXPECT_EQ("2.5", MetadataText(one.Get(), microns));
    EXPECT_EQ("t0", MetadataText(one.Get(), "VK/1.0\\Image\\Transform\\Left"));
    EXPECT_EQ("", MetadataText(one.Get(), "VK/1.0\\Image\\Transform\\Right"));
}

TEST(VideoFramePath, SixteenBitFramesAreConvertedIntoImagesOfThePluginsImageFactory)
{
    // A pool of its own in place of the generic factory: what it holds is
    // what the converter made through the plug-in's "ImageFactory".
    qvl::Ref<BufferPool::CBufferPool> images(new BufferPool::CBufferPool());
    // The pool gets its images from the generic factory but keeps count of them, which is what the
    // test measures.
    images->SetImageFactory(Factory().Get());
    qvl::Ref<vk::CVideoDataLoader> loader;
    vk::CVideoDataLoader::GetInstance(&loader);
    cliptest::SetImport(loader.Get(), "ImageFactory", static_cast<BufferPool::IBufferPool1*>(images.Get()));
    qvl::Ref<MemoryVideo> video(new MemoryVideo(2, 8, 6, qvl::IR_16U));
    auto controller = cliptest::AttachController(video.Get());
    qvl::Ref<vk::IRawConverterAlgorithm2> gamma = rawtone::MakeConverter("Gamma");
    ASSERT_TRUE(gamma);
    ASSERT_EQ(0, video->SetRawConverter(gamma.Get()));
    struct Case {
        int split, frame, mode;
    };
    for (const Case& c : std::vector<Case>{{clipsource::SplitMono, 0, clipsource::FrameLeft},
                                           {clipsource::SplitSideBySide, 1, clipsource::FramePair},
                                           {clipsource::SplitOverUnder, 0, clipsource::FrameRight}}) {
        SetSplit(controller.Get(), c.split);
        // Only images in use stay: whatever the conversion makes is new.
        images->ClearUnused();
        // Taken after the unused images were dropped, so a converted image cannot go unnoticed by
        // reusing an old one: the count has to rise.
        const int before = images->GetImagesCount();
        int r = -1;
        qvl::Ref<vk::server::IConstFramePile> stack = Frames(video.Get(), unsigned(c.frame), c.mode, &r);
        ASSERT_EQ(0, r) << c.split;
        qvl::Ref<qvl::IConstImage> shown;
        stack->GetConstImage(0, shown.OutParam());
        ASSERT_TRUE(shown);
        EXPECT_EQ(qvl::IR_8U, shown->GetRepres()) << c.split;
        // Proves that the 8-bit result was made in the pool. A converter using a factory of its
        // own would still give the right depth, but leave this count as it was.
        EXPECT_LT(before, images->GetImagesCount()) << c.split;
    }
    qvl::Ref<qvl::IConstImage> single;
    images->ClearUnused();
    const int before = images->GetImagesCount();
    // The single-frame path converts separately from the stacks, so it is checked for the same
    // factory.
    ASSERT_EQ(0, video->GetFrame(1, true, single.OutParam(), nullptr));
    EXPECT_EQ(qvl::IR_8U, single->GetRepres());
    EXPECT_LT(before, images->GetImagesCount());
    qvl::Ref<qvl::ImageFactory> generic = Factory();
    // The loader is shared by the whole process, so the generic factory has to go back in before
    // other tests run.
    cliptest::SetImport(loader.Get(), "ImageFactory", generic.Get());
}

// A converter that hands back what it was told to: no stack, or its input
// with one image more.
class OddConverter : public vk::IRawConverterAlgorithm2, public qvl::ObjectImpl {
public:
    // With noStack set, the conversion returns success and leaves the output null; otherwise it
    // returns one image more than it was given.
    explicit OddConverter(bool noStack) : m_noStack(noStack) {}
    QVL_IMPLEMENT_OBJECT(OddConverter)
    int QueryInterface(const char* id, void** out) override
    {
        // The newer, the older and the base id are all answered with the same interface pointer.
        return qvl::QueryFromTable(
            id, out,
            {qvl::QueryPart<vk::IRawConverterAlgorithm2>(vk::IRawConverterAlgorithm2::IID(), this),
             qvl::QueryPart<vk::IRawConverterAlgorithm2>(vk::IRawConverterAlgorithm::IID(), this),
             qvl::QueryPart<vk::IRawConverterAlgorithm2>(qvl::IObject::IID(), this)});
    }
    // The stack tests reach the converter through ConvertStackEx alone. The other conversions
    // report that they are not implemented, so a frame path that moved to one of them would show
    // up as a failing test.
    int Convert(qvl::IConstImage*, qvl::IConstImage**) override { return qvl::STATUS_NOT_IMPLEMENTED; }
    int ConvertStack(vk::server::IFramePileBase*, vk::server::IConstFramePile1**) override
    {
        return qvl::STATUS_NOT_IMPLEMENTED;
    }
    void ParamsUpdatedEvent(qvl::INotifiable3*, uintptr_t, bool) override {}
    int SetBits(int) override { return 0; }
    int GetBits(int* out) override
    {
        *out = 16;
        return 0;
    }
    int ConvertEx(qvl::IImageFactory*, qvl::IConstImage*, qvl::IConstImage**) override
    {
        return qvl::STATUS_NOT_IMPLEMENTED;
    }
    int ConvertStackEx(qvl::IImageFactory*, vk::server::IFramePileBase* input,
                       vk::server::IConstFramePile1** output) override
    {
        *output = nullptr;
        if (m_noStack)
            return 0;
        // Eight-bit images in place of the input's, and one more.
        qvl::Ref<qvl::ICollection> images(new qvl::Collection());
        // The <= is what adds the extra image: an input of two gives three, filled with 200, 201
        // and 202. The values tell the images apart, and 4 x 6 is the size of one eye of an 8 x 6
        // frame split side by side.
        for (int i = 0; i <= input->GetCount(); ++i)
            images->Add(
                ImageOf(cv::Mat(6, 4, CV_8UC4, cv::Scalar::all(200 + i)), qvl::IR_8U, qvl::IO_BOTTOMLEFT).Get());
        qvl::Ref<vk::server::CFramePileFactory2> stacks;
        vk::server::CFramePileFactory2::GetInstance(&stacks);
        qvl::Ref<vk::server::IConstFramePile> stack;
        const int made = stacks->CreateConstStackFromCollection(images.Get(), nullptr, stack.OutParam());
        *output = qvl::QueryRef<vk::server::IConstFramePile1>(stack.Get()).Detach();
        return made;
    }
    bool IsCpuConversion() override { return true; }

private:
    bool m_noStack;
};

// CheckLinesOf collects the names of the check macros that report a failure while the lambda runs.
// The lists are compared whole, so a failure told twice, or by a step that did not fail, breaks
// the test just as a missing line does.
TEST(VideoFramePath, EachFailureTellsTheCheckLinesOfItsOwnSteps)
{
    using Lines = std::vector<std::string>;
    using qvltest::CheckLinesOf;
    qvl::Ref<MemoryVideo> video(new MemoryVideo(2, 8, 6, qvl::IR_16U));
    auto controller = cliptest::AttachController(video.Get());
    qvl::Ref<vk::server::IConstFramePile> stack;
    qvl::Ref<qvl::IConstImage> image;
    int r = 0;
    // Without a converter only the conversion's own check tells it.
    for (int split : {clipsource::SplitMono, clipsource::SplitSideBySide}) {
        SetSplit(controller.Get(), split);
        EXPECT_EQ((Lines{"QVL_RETURN_FAIL_IF_NULL"}), CheckLinesOf([&] {
                      stack = Frames(video.Get(), 0, clipsource::FramePair, &r);
                      EXPECT_EQ(-1, r);
                  }))
            << split;
    }
    EXPECT_EQ((Lines{"QVL_RETURN_FAIL_IF_NULL"}),
              CheckLinesOf([&] { EXPECT_EQ(-1, video->GetFrame(0, true, image.OutParam(), nullptr)); }));
    // A converter that reports success without a stack converted nothing.
    qvl::Ref<OddConverter> noStack(new OddConverter(true));
    ASSERT_EQ(0, video->SetRawConverter(noStack.Get()));
    // The status 0 of the converter is not enough: the null stack is caught by a check and turned
    // into -1, with the same single line as a missing converter.
    EXPECT_EQ((Lines{"QVL_RETURN_FAIL_IF_NULL"}), CheckLinesOf([&] {
                  stack = Frames(video.Get(), 0, clipsource::FramePair, &r);
                  EXPECT_EQ(-1, r);
              }));
    // One that gives an image more: the pair is its first two.
    qvl::Ref<OddConverter> oneMore(new OddConverter(false));
    ASSERT_EQ(0, video->SetRawConverter(oneMore.Get()));
    // The split is still side by side, from the last pass of the loop above. Two halves go in,
    // three images come back, and the surplus one is ignored without a line.
    EXPECT_EQ((Lines{}), CheckLinesOf([&] {
                  stack = Frames(video.Get(), 1, clipsource::FramePair, &r);
                  EXPECT_EQ(0, r);
              }));
    ASSERT_TRUE(stack);
    EXPECT_EQ(200, FirstByte(stack.Get(), 0));
    EXPECT_EQ(201, FirstByte(stack.Get(), 1));
    // A hook that fails: its wrapper's line, then the frame's.
    qvl::Ref<MemoryVideo> movieLike(new MemoryVideo(2, 8, 6));
    movieLike->rawFails = true;
    // The frames are 8-bit, so no converter is involved; the false asks for the unconverted frame,
    // which this source refuses. The hook's status reaches the caller unchanged. The extra
    // parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ((Lines{"QVL_FORWARD_FAILURE", "QVL_FORWARD_FAILURE"}), CheckLinesOf([&] {
                  EXPECT_EQ(qvl::STATUS_NOT_IMPLEMENTED, movieLike->GetFrame(0, false, image.OutParam(), nullptr));
              }));
}

// The stack path and the single-frame path both refuse a 16-bit frame with -1 when no converter is
// set; neither hands it out unconverted.
TEST(VideoFramePath, SixteenBitFramesNeedAConverter)
{
    qvl::Ref<MemoryVideo> video(new MemoryVideo(2, 8, 6, qvl::IR_16U));
    auto controller = cliptest::AttachController(video.Get());
    int r = 0;
    Frames(video.Get(), 0, clipsource::FramePair, &r);
    EXPECT_EQ(-1, r);
    qvl::Ref<qvl::IConstImage> image;
    EXPECT_EQ(-1, video->GetFrame(0, true, image.OutParam(), nullptr));
    // Only RAW image sets hand out unconverted stacks.
    qvl::Ref<vk::server::IConstFramePile> raw;
    EXPECT_EQ(-11, video->GetRawFrame(0, true, raw.OutParam()));
}

qvl::Ref<clipsource::CVideoDataMovie> OpenMovie(const std::string& path)
{
    // The wiring has to come first, because the constructor already logs and raises the limit of
    // the shared pool. The caller's reference keeps the movie open, and dropping it closes the
    // movie.
    cliptest::Wire();
    return qvl::Ref<clipsource::CVideoDataMovie>(new clipsource::CVideoDataMovie(path, false));
}

// The shared pool's byte limit, as the movies read it.
uint32_t PoolLimit()
{
    // The pool reports its limit as a signed int, which turns negative once it passes 2147483647.
    // The cast gives back the unsigned value, which the test with twelve movies depends on.
    int bytes = 0;
    cliptest::Wire().pool->GetMaxPoolSize(&bytes);
    return static_cast<uint32_t>(bytes);
}

TEST(MovieVideo, PlaysComposedStereoFramesAndServesTwoThreads)
{
    struct Case {
        const char* name;
        // Both layouts leave 160 x 96 pixels to each eye, enough for the 128 x 8 that DecodeIndex
        // needs. The code blocks lie at the top left of the whole picture, and so in the left eye.
        int width, height, split;
    } cases[] = {{"sbs.mp4", 320, 96, clipsource::SplitSideBySide}, {"ou.mp4", 160, 192, clipsource::SplitOverUnder}};
    for (const Case& c : cases) {
        const std::string path = cliptest::IndexMovie(c.name, c.width, c.height, 80, 25);
        ASSERT_FALSE(path.empty());
        auto video = OpenMovie(path);
        ASSERT_EQ(80, video->GetFrameCount());
        EXPECT_EQ(25, video->GetFPS());
        qvl::Ref<qvl::IString> name;
        video->GetName(name.OutParam());
        EXPECT_STREQ(c.name, name->GetString());
        auto controller = cliptest::AttachController(video.Get());
        ASSERT_EQ(0, cliptest::ChangeView(controller.Get(), [&](vk::IVideoDataViewState* state) {
                      state->SetSplitType(c.split, false);
                      state->SetPlay(true);
                      state->SetFps(25);
                  }));
        for (unsigned i = 0; i < 80; ++i) {
            int r = 0;
            auto pair = Frames(video.Get(), i, clipsource::FramePair, &r);
            ASSERT_EQ(0, r) << i;
            qvl::Ref<qvl::IConstImage> left;
            pair->GetConstImage(0, left.OutParam());
            ASSERT_EQ(static_cast<int>(i), cliptest::DecodeIndex(left.Get())) << c.name;
        }
        // Whole frames on one thread while the stereo path reads on another:
        // the source mutex keeps the reader to one caller at a time.
        cliptest::ChangeView(controller.Get(), [](vk::IVideoDataViewState* state) { state->SetPlay(false); });
        // Emptied so that the two threads have to go to the source and cannot live on the frames
        // cached by the loop above.
        video->ClearCache();
        // Each flag is written by one thread only and read after the join, so neither needs a
        // lock. The loops set flags and the expectations follow on the test's own thread.
        bool wholeExact = true, pairsExact = true;
        std::thread whole([&] {
            for (unsigned i = 0; i < 80; i += 3) {
                qvl::Ref<qvl::IConstImage> image;
                if (video->GetFrame(i, true, image.OutParam(), nullptr) != 0 ||
                    cliptest::DecodeIndex(image.Get()) != static_cast<int>(i))
                    wholeExact = false;
            }
        });
        // Counts down 79, 77 and so on to 1. The next step wraps around to a huge unsigned number,
        // and the test i < 80 then ends the loop; i >= 0 would hold forever.
        for (unsigned i = 79; i < 80; i -= 2) {
            int r = 0;
            auto pair = Frames(video.Get(), i, clipsource::FramePair, &r);
            qvl::Ref<qvl::IConstImage> left;
            // The status is tested first, so a failed request ends the condition before the empty
            // pair is used.
            if (r != 0 || pair->GetConstImage(0, left.OutParam()) != 0 ||
                cliptest::DecodeIndex(left.Get()) != static_cast<int>(i))
                pairsExact = false;
        }
        whole.join();
        EXPECT_TRUE(wholeExact);
        EXPECT_TRUE(pairsExact);
        // A movie hands out no unconverted frames.
        qvl::Ref<qvl::IConstImage> image;
        EXPECT_EQ(-2, video->GetFrame(0, false, image.OutParam(), nullptr));
    }
    // A movie that does not open is still an object that can be asked: no frames, no size, a
    // refused change of rate, and the default of 20 frames per second.
    auto missing = OpenMovie(cliptest::WorkDir() + "/none.mp4");
    EXPECT_EQ(0, missing->GetFrameCount());
    int w = 0, h = 0;
    EXPECT_EQ(0, missing->GetFrameSize(&w, &h));
    EXPECT_EQ(-7, missing->SetFPS(30));
    EXPECT_EQ(20, missing->GetFPS());
    EXPECT_EQ(-4, missing->GetMetadata(nullptr));
}

TEST(MovieVideo, AVgaMovieReadsBlocksOfItsFrameRateAndFreeMemory)
{
    // Two blocks of three seconds of 640 x 480 frames take some 220 MB: the
    // blocks keep the length that the frame rate and the free memory give.
    const std::string path = cliptest::IndexMovie("vga.mp4", 640, 480, 100, 30);
    ASSERT_FALSE(path.empty());
    auto video = OpenMovie(path);
    ASSERT_EQ(100, video->GetFrameCount());
    const double freeGiB = videoserializer::VideoReaderManager::FreeMemoryGiB();
    if (freeGiB < 1.0)
        GTEST_SKIP() << "less than 1 GiB available";
    // The expected length comes from the reader's own function with 30 frames per second, 100
    // frames and the free memory. The test therefore checks that the movie uses that length and
    // does not cut it down because of the frame size.
    EXPECT_EQ(videoserializer::VideoReaderManager::ComputeReadBlockSize(30, 100, freeGiB),
              video->GetReaderManager()->GetBlockSize());
}

// The limit goes from 83886080 to 422415564, which is 214748364 plus 207667200, and the second
// movie adds another 207667200 to reach 630082764. Closed in reverse order, each movie brings back
// the limit it found.
TEST(MovieVideo, OpenMoviesRaiseThePoolLimitAndGiveItBack)
{
    const std::string path = cliptest::IndexMovie("sbs.mp4", 320, 96, 80, 25);
    ASSERT_FALSE(path.empty());
    auto& pool = cliptest::Wire().pool;
    pool->SetMaxPoolSize(83886080);
    {
        auto first = OpenMovie(path);
        EXPECT_EQ(422415564u, PoolLimit());
        {
            auto second = OpenMovie(path);
            EXPECT_EQ(630082764u, PoolLimit());
        }
        EXPECT_EQ(422415564u, PoolLimit());
    }
    EXPECT_EQ(83886080u, PoolLimit());
    // Closed first-opened first, the limit stays raised by one movie's share.
    auto first = OpenMovie(path);
    auto second = OpenMovie(path);
    // Here both closings take off 207667200: from 630082764 to 422415564, then to 214748364. The
    // start value does not come back by itself, so the test sets it at the end.
    first.Reset();
    EXPECT_EQ(422415564u, PoolLimit());
    second.Reset();
    EXPECT_EQ(214748364u, PoolLimit());
    pool->SetMaxPoolSize(83886080);
}

// A limit between the two thresholds is left as it is while the movie is
// open, and set to the same value again when it closes.
TEST(MovieVideo, APoolLimitBetweenTheThresholdsStaysAsItWas)
{
    const std::string path = cliptest::IndexMovie("sbs.mp4", 320, 96, 80, 25);
    ASSERT_FALSE(path.empty());
    auto& pool = cliptest::Wire().pool;
    // 214748364 is the limit that a raise starts from, and 422415563 is one byte below the limit
    // that one open movie gives. At 422415564 a further movie does raise it, as the test before
    // this one shows.
    for (const int limit : {214748364, 300000000, 422415563}) {
        pool->SetMaxPoolSize(limit);
        {
            auto movie = OpenMovie(path);
            EXPECT_EQ(uint32_t(limit), PoolLimit());
        }
        EXPECT_EQ(uint32_t(limit), PoolLimit());
    }
    pool->SetMaxPoolSize(83886080);
}

// What does not open is told once, as a warning naming the file: a file that
// is no movie, and a movie without metadata, which still plays.
TEST(MovieVideo, AFileThatIsNoMovieAndAMovieWithoutMetadataAreTold)
{
    auto& logger = cliptest::Wire().logger;
    const std::string junk = cliptest::WorkDir() + "/junk.mp4";
    // Random bytes hold no movie header, so the file exists and can be read but does not open as a
    // video.
    cliptest::Run("head -c 4096 /dev/urandom > '" + junk + "'");
    auto notAMovie = OpenMovie(junk);
    EXPECT_EQ((std::vector<std::pair<int, std::string>>{{qvl::LOG_WARN, "Can't open video file " + junk}}),
              logger->Told("Can't open video file " + junk));
    EXPECT_EQ((std::vector<std::string>{"Main|CVideoDataMovie::CVideoDataMovie"}),
              logger->ToldWhere("Can't open video file " + junk));
    EXPECT_EQ(0, notAMovie->GetFrameCount());
    // A missing file is looked for metadata, then not opened.
    const std::string missing = cliptest::WorkDir() + "/missing.mp4";
    EXPECT_EQ(0, OpenMovie(missing)->GetFrameCount());
    // Told gives the messages that contain the text, so searching for the path finds both
    // warnings, and the list also fixes their order.
    EXPECT_EQ(
        (std::vector<std::pair<int, std::string>>{{qvl::LOG_WARN, "No metadata found for movie. Tried in " + missing},
                                                  {qvl::LOG_WARN, "Can't open video file " + missing}}),
        logger->Told(missing));
    int w = -5, h = -5;
    EXPECT_EQ(0, notAMovie->GetFrameSize(&w, &h));
    // The 0 says that there is no size, and the outputs keep their old values. A caller has to
    // look at the result before using them.
    EXPECT_EQ(std::make_pair(-5, -5), std::make_pair(w, h));

    const std::string path = cliptest::IndexMovie("bare.mp4", 160, 96, 20, 25);
    ASSERT_FALSE(path.empty());
    auto movie = OpenMovie(path);
    EXPECT_EQ(
        (std::vector<std::pair<int, std::string>>{{qvl::LOG_WARN, "No metadata found for movie. Tried in " + path}}),
        logger->Told("No metadata found for movie. Tried in " + path));
    ASSERT_EQ(20, movie->GetFrameCount());
    EXPECT_EQ(1, movie->GetFrameSize(&w, &h));
    EXPECT_EQ(std::make_pair(160, 96), std::make_pair(w, h));
    auto controller = cliptest::AttachController(movie.Get());
    qvl::Ref<qvl::IConstImage> image;
    ASSERT_EQ(0, movie->GetFrame(7, true, image.OutParam(), nullptr));
    EXPECT_EQ(7, cliptest::DecodeIndex(image.Get()));
    movie->ClearCache();
    qvl::Ref<qvl::ISimpleMap> map;
    // Without metadata the hook for one frame answers -7, while the request for the whole movie's
    // map answers -4.
    EXPECT_EQ(-7, movie->GetFrameMetadataInternal(3, map.OutParam()));
    EXPECT_EQ(-4, movie->GetMetadata(map.OutParam()));

    // A map set on the movie is its metadata from then on, announced once.
    EXPECT_EQ(-4, movie->SetMetadata(nullptr));
    // Connected after the refused null, so the single event in the log belongs to the map set
    // below.
    qvl::Ref<EventLog> log(new EventLog());
    qvl::Ref<qvl::IConnection> connection;
    ASSERT_EQ(0, qvl::Connect<vk::IMetadataContainer>(static_cast<vk::IMetadataContainer*>(movie.Get()),
                                                      &vk::IMetadataContainer::MetadataUpdatedEvent, log.Get(),
                                                      &EventLog::On, 0, qvl::DELIVERY_DIRECT, connection.OutParam()));
    qvl::Ref<qvl::ISimpleMap> given = testing_support::MapOf({{"Note", "set"}});
    EXPECT_EQ(0, movie->SetMetadata(given.Get()));
    EXPECT_EQ(std::vector<std::string>{"MetadataUpdated"}, log->names);
    ASSERT_EQ(0, movie->GetMetadata(map.OutParam()));
    // The movie hands back the same map object, not a copy of its entries.
    EXPECT_EQ(given.Get(), map.Get());
    // A null output is refused even now that there is a map to give.
    EXPECT_EQ(-4, movie->GetMetadata(nullptr));
    connection->Disconnect();
}

// The view state is read at every frame: its rate becomes the reader's, its
// direction the reader's, and a synchronised play alone is playing.
TEST(MovieVideo, EachFrameHandsTheViewStatesPlaybackToTheReader)
{
    const std::string path = cliptest::IndexMovie("long.mp4", 160, 96, 200, 25);
    ASSERT_FALSE(path.empty());
    auto movie = OpenMovie(path);
    ASSERT_EQ(200, movie->GetFrameCount());
    videoserializer::VideoReaderManager* manager = movie->GetReaderManager();
    auto controller = cliptest::AttachController(movie.Get());
    // Calls the hook directly, so a frame in the video's cache cannot answer in place of the
    // reader. -1 stands for a failed read as well as for a picture whose code cannot be read.
    const auto read = [&](unsigned index) {
        qvl::Ref<qvl::IConstImage> image;
        return movie->getColorDataInternal(index, image.OutParam()) == 0 && image ? cliptest::DecodeIndex(image.Get())
                                                                                  : -1;
    };

    // Paused, a block is sized for the frames of a synchronised play, which
    // the reader learns after the rate.
    ASSERT_EQ(0, cliptest::ChangeView(controller.Get(), [](vk::IVideoDataViewState* state) {
                  qvl::QueryRef<vk::IVideoDataViewState1>(state)->SetSync(false, 200);
              }));
    EXPECT_EQ(40, read(40));
    ASSERT_EQ(0, cliptest::ChangeView(controller.Get(), [](vk::IVideoDataViewState* state) { state->SetFps(10); }));
    // Changing the view state does not touch the reader by itself. The new rate arrives with the
    // next frame, so this read has to come before the checks on the manager.
    EXPECT_EQ(50, read(50));
    EXPECT_EQ(10.0, manager->GetFps());
    // One, two or three seconds of the new rate, by the free memory.
    EXPECT_EQ(0, manager->GetBlockSize() % 10) << manager->GetBlockSize();
    EXPECT_GE(30, manager->GetBlockSize());
    EXPECT_EQ(0, manager->GetBuffer()->GetState());  // paused: nothing kept

    // Only the synchronised play is switched on; SetPlay is not called in this test. The buffer
    // keeping blocks after the next read shows that this alone counts as playing.
    ASSERT_EQ(0, cliptest::ChangeView(controller.Get(), [](vk::IVideoDataViewState* state) {
                  qvl::QueryRef<vk::IVideoDataViewState1>(state)->SetSync(true, 200);
              }));
    EXPECT_EQ(60, read(60));
    EXPECT_NE(0, manager->GetBuffer()->GetState());  // playing: blocks kept
    EXPECT_EQ(FrameBlockBuffer::ModeForward, manager->GetBuffer()->GetMode());

    ASSERT_EQ(0, cliptest::ChangeView(controller.Get(), [](vk::IVideoDataViewState* state) { state->SetBack(true); }));
    // The direction, too, is passed on by a read, so the buffer's mode is checked after it.
    EXPECT_EQ(120, read(120));
    EXPECT_EQ(FrameBlockBuffer::ModeBackward, manager->GetBuffer()->GetMode());
}

TEST(MovieVideo, TwelveOpenMoviesClosedInReverseGiveTheLimitBack)
{
    // Past the tenth movie the limit no longer fits a signed int; each movie
    // must still take back exactly its own raise.
    const std::string path = cliptest::IndexMovie("sbs.mp4", 320, 96, 80, 25);
    ASSERT_FALSE(path.empty());
    auto& pool = cliptest::Wire().pool;
    pool->SetMaxPoolSize(83886080);
    std::vector<qvl::Ref<clipsource::CVideoDataMovie>> movies;
    std::vector<uint32_t> before;
    for (int i = 0; i < 12; ++i) {
        // Notes the limit that each movie finds, to be compared when that same movie closes.
        before.push_back(PoolLimit());
        movies.push_back(OpenMovie(path));
        // The first movie gives 422415564 and each further one adds 207667200. The tenth reaches
        // 2291420364, beyond a signed int, and the twelfth 2706754764, which still fits 32
        // unsigned bits.
        EXPECT_EQ(422415564u + 207667200u * uint32_t(i), PoolLimit()) << "movie " << i + 1 << " opened";
    }
    // The last movie opened closes first, since only this order leads back through the noted
    // limits. The index is a signed int so that the loop can end below 0.
    for (int i = 11; i >= 0; --i) {
        movies[size_t(i)].Reset();
        EXPECT_EQ(before[size_t(i)], PoolLimit()) << "movie " << i + 1 << " closed";
    }
    EXPECT_EQ(83886080u, PoolLimit());
    pool->SetMaxPoolSize(83886080);
}

}  // namespace
