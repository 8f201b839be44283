#include "TestMovies.h"
#include "VideoData.h"
#include "VideoDataMovie.h"

#include <Collection.h>
#include <ImageFactory.h>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include <thread>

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
    qvl::Ref<qvl::IImage> image;
    Factory()->CreateImage(m.cols, m.rows, qvl::IF_RGBA, repres, orientation, image.OutParam());
    image->LockForWrite();
    auto* data = static_cast<uint8_t*>(image->GetData());
    for (int r = 0; r < m.rows; ++r)
        std::memcpy(data + static_cast<size_t>(r) * image->GetStride(), m.ptr(r), m.cols * m.elemSize());
    image->Unlock();
    qvl::Ref<qvl::IConstImage> frozen;
    Factory()->ToConstImage(image.Get(), frozen.OutParam());
    return frozen;
}

cv::Mat MatOf(qvl::IConstImage* image)
{
    const int type = image->GetRepres() == qvl::IR_16U ? CV_16UC4 : CV_8UC4;
    return cv::Mat(image->GetHeight(), image->GetWidth(), type, const_cast<void*>(image->GetData()),
                   static_cast<size_t>(image->GetStride()));
}

bool Same(const cv::Mat& a, const cv::Mat& b)
{
    return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
}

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
            const int half = c.width / 2;
            leftShown = shown(cv::Range::all(), cv::Range(0, half));
            rightShown = shown(cv::Range::all(), cv::Range(half, 2 * half));
        } else {
            const int half = c.height / 2;
            // An odd row is lost at the end of memory: the picture's bottom, or its top when stored bottom up.
            const int skip = c.orientation == qvl::IO_BOTTOMLEFT ? c.height - 2 * half : 0;
            leftShown = shown(cv::Range(skip, skip + half), cv::Range::all());
            rightShown = shown(cv::Range(skip + half, skip + 2 * half), cv::Range::all());
        }
        cv::Mat leftExpected, rightExpected;
        if (c.orientation == qvl::IO_BOTTOMLEFT) {
            cv::flip(leftShown, leftExpected, 0);
            cv::flip(rightShown, rightExpected, 0);
        } else {
            leftExpected = leftShown;
            rightExpected = rightShown;
        }

        Rect l{}, r{};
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
    ASSERT_EQ(0, CVideoData::ExtractImageRect(Factory().Get(), frame.Get(), {2, 3, 11, 12}, part.OutParam()));
    EXPECT_TRUE(Same(memory(cv::Range(3, 13), cv::Range(2, 12)), MatOf(part.Get())));
    for (Rect bad : {Rect{0, 0, 0, 5}, Rect{0, 0, 16, 5}, Rect{-1, 0, 3, 5}, Rect{0, 4, 3, 4}, Rect{0, 0, 3, 20}})
        EXPECT_EQ(-7, CVideoData::ExtractImageRect(Factory().Get(), frame.Get(), bad, part.OutParam()));
    EXPECT_EQ(-4, CVideoData::ExtractImageRect(Factory().Get(), nullptr, {0, 0, 1, 1}, part.OutParam()));
}

// A video of in-memory frames whose first pixel holds the frame index.
class MemoryVideo : public CVideoData {
public:
    MemoryVideo(int frames, int width, int height, int repres = qvl::IR_8U)
        : CVideoData(Factory().Get()), m_frames(frames), m_width(width), m_height(height), m_repres(repres)
    {
    }
    int GetFrameCount() override { return m_frames; }
    bool GetFrameSize(int* w, int* h) override
    {
        *w = m_width;
        *h = m_height;
        return true;
    }
    int getColorDataInternal(unsigned index, qvl::IConstImage** out) override
    {
        cv::Mat m(m_height, m_width, m_repres == qvl::IR_16U ? CV_16UC4 : CV_8UC4, cv::Scalar::all(index));
        *out = ImageOf(m, m_repres, qvl::IO_BOTTOMLEFT).Detach();
        return 0;
    }
    int getRawDataInternal(unsigned index, qvl::IConstImage** out) override { return getColorDataInternal(index, out); }

private:
    int m_frames, m_width, m_height, m_repres;
};

qvl::Ref<vk::server::IConstFramePile> Frames(CVideoData& video, unsigned index, int mode, int* result)
{
    qvl::Ref<vk::server::IConstFramePile> stack;
    *result = video.GetFrames(index, true, mode, stack.OutParam());
    return stack;
}

TEST(VideoFramePath, LayoutsCacheAndReadsFromTheSource)
{
    MemoryVideo video(10, 8, 6);
    clipsource::PlaybackView view;
    view.splitType = clipsource::SplitMono;
    video.SetPlaybackView(view);
    int r = 0;
    auto mono = Frames(video, 3, clipsource::FramePair, &r);
    ASSERT_EQ(0, r);
    qvl::Ref<qvl::IConstImage> a, b;
    mono->GetConstImage(0, a.OutParam());
    mono->GetConstImage(1, b.OutParam());
    EXPECT_EQ(a.Get(), b.Get());
    for (int mode : {0, 1, 5})
        EXPECT_EQ(1, Frames(video, 3, mode, &r)->GetCount());
    EXPECT_EQ(1u, video.GetSourceReads());

    view.splitType = clipsource::SplitSideBySide;  // another layout: the cache is emptied
    video.SetPlaybackView(view);
    auto pair = Frames(video, 3, clipsource::FramePair, &r);
    ASSERT_EQ(0, r);
    EXPECT_EQ(2u, video.GetSourceReads());
    ASSERT_EQ(2, pair->GetCount());
    pair->GetConstImage(0, a.OutParam());
    EXPECT_EQ(4, a->GetWidth());
    EXPECT_EQ(6, a->GetHeight());
    Frames(video, 4, 5, &r);
    EXPECT_EQ(-1, r);
    EXPECT_EQ(2u, Frames(video, 4, clipsource::FramePair, &r)->GetCount());  // stored despite the bad mode
    EXPECT_EQ(3u, video.GetSourceReads());

    view.splitType = clipsource::SplitFramesShift;
    view.framesShift = 2;
    video.SetPlaybackView(view);
    auto shifted = Frames(video, 9, clipsource::FramePair, &r);
    ASSERT_EQ(0, r);
    shifted->GetConstImage(1, b.OutParam());
    EXPECT_EQ(1, static_cast<const uint8_t*>(b->GetData())[0]);  // partner wraps: 9 + 2 -> 1
    const uint64_t reads = video.GetSourceReads();
    Frames(video, 9, clipsource::FramePair, &r);
    EXPECT_EQ(reads, video.GetSourceReads());
    EXPECT_EQ(2u, video.GetFrameCache()->GetCount());

    EXPECT_EQ(-7, video.GetFrames(10, true, 2, shifted.OutParam()));
    EXPECT_EQ(-4, video.GetFrames(1, true, 2, nullptr));
    view.splitType = 7;
    video.SetPlaybackView(view);
    Frames(video, 1, 2, &r);
    EXPECT_EQ(-1, r);
}

TEST(VideoFramePath, SixteenBitFramesNeedAConverter)
{
    MemoryVideo video(2, 8, 6, qvl::IR_16U);
    int r = 0;
    Frames(video, 0, clipsource::FramePair, &r);
    EXPECT_EQ(-1, r);
    qvl::Ref<qvl::IConstImage> image;
    EXPECT_EQ(-1, video.GetFrame(0, true, image.OutParam(), nullptr));
}

TEST(MovieVideo, PlaysComposedStereoFramesAndServesTwoThreads)
{
    struct Case {
        const char* name;
        int width, height, split;
    } cases[] = {{"sbs.mp4", 320, 96, clipsource::SplitSideBySide}, {"ou.mp4", 160, 192, clipsource::SplitOverUnder}};
    qvl::Ref<qvl::CollectionFactory> collections;
    qvl::CollectionFactory::GetInstance(&collections);
    for (const Case& c : cases) {
        const std::string path = cliptest::IndexMovie(c.name, c.width, c.height, 80, 25);
        ASSERT_FALSE(path.empty());
        clipsource::CVideoDataMovie video(path, false, Factory().Get(), collections.Get());
        ASSERT_EQ(80, video.GetFrameCount());
        EXPECT_EQ(25, video.GetFPS());
        clipsource::PlaybackView view;
        view.splitType = c.split;
        view.play = true;
        view.fps = 25;
        video.SetPlaybackView(view);
        for (unsigned i = 0; i < 80; ++i) {
            int r = 0;
            auto pair = Frames(video, i, clipsource::FramePair, &r);
            ASSERT_EQ(0, r) << i;
            qvl::Ref<qvl::IConstImage> left;
            pair->GetConstImage(0, left.OutParam());
            ASSERT_EQ(static_cast<int>(i), cliptest::DecodeIndex(left.Get())) << c.name;
        }
        // Whole frames on one thread while the stereo path reads on another:
        // the source mutex keeps the reader to one caller at a time.
        view.play = false;
        video.SetPlaybackView(view);
        video.ClearCache();
        bool wholeExact = true, pairsExact = true;
        std::thread whole([&] {
            for (unsigned i = 0; i < 80; i += 3) {
                qvl::Ref<qvl::IConstImage> image;
                if (video.GetFrame(i, true, image.OutParam(), nullptr) != 0 ||
                    cliptest::DecodeIndex(image.Get()) != static_cast<int>(i))
                    wholeExact = false;
            }
        });
        for (unsigned i = 79; i < 80; i -= 2) {
            int r = 0;
            auto pair = Frames(video, i, clipsource::FramePair, &r);
            qvl::Ref<qvl::IConstImage> left;
            if (r != 0 || pair->GetConstImage(0, left.OutParam()) != 0 ||
                cliptest::DecodeIndex(left.Get()) != static_cast<int>(i))
                pairsExact = false;
        }
        whole.join();
        EXPECT_TRUE(wholeExact);
        EXPECT_TRUE(pairsExact);
    }
    clipsource::CVideoDataMovie missing(cliptest::WorkDir() + "/none.mp4", false, Factory().Get(), collections.Get());
    EXPECT_EQ(0, missing.GetFrameCount());
    int w = 0, h = 0;
    EXPECT_FALSE(missing.GetFrameSize(&w, &h));
}

}  // namespace
