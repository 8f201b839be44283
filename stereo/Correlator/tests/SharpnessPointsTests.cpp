// The plain exports of the plug-in: point lists and the sharpness tracker,
// reached the way the sharpness panel reaches them.
#include "SharpnessPoints.h"
#include "SharpnessTracker.h"

#include "ScopedEnvironment.h"

#include <PlantedFiles.h>
#include <ScratchFolder.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace SharpnessMeasure;

namespace {

// Holds the loaded plug-in for the length of one test. The objects it hands out run code inside
// the library, so a test has to release them before this goes out of scope and unloads it.
struct SPlugin {
    SPlugin()
    {
        const char* bin = std::getenv("QVL_BIN_DIR");
        // RTLD_NOW resolves the functions the library needs at load time, so a missing one shows
        // up as a null handle here and not as a crash in mid-test. RTLD_LOCAL keeps its symbols
        // out of the global scope, which leaves dlsym on this handle as the way in.
        handle = dlopen((std::string(bin ? bin : ".") + "/plugins/Correlator.qvllib").c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    ~SPlugin()
    {
        if (handle)
            dlclose(handle);
    }
    template <class F>
    F* Get(const char* name)
    {
        // A failed load and an unknown name both give null, so check the result before calling it.
        // The cast can't verify F against the real signature; the caller has to spell it
        // correctly.
        return reinterpret_cast<F*>(handle ? dlsym(handle, name) : nullptr);
    }
    void* handle = nullptr;
};

std::vector<std::string> Lines(const std::string& path)
{
    std::ifstream file(path);
    std::vector<std::string> lines;
    // A missing file and an empty one both give an empty vector, which is why the tracker test
    // checks for existence separately.
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    return lines;
}

}  // namespace

TEST(SharpnessPoints, ExportedListsStoreAndHandOutPoints)
{
    SPlugin plugin;
    ASSERT_TRUE(plugin.handle) << dlerror();
    auto createPoints = plugin.Get<IPoints*()>("CreatePoints");
    auto createSharpness = plugin.Get<IPointsSharpness*()>("CreatePointsSharpness");
    // The last two names are only looked up, never called, so the void() type given for them
    // doesn't matter.
    ASSERT_TRUE(createPoints && createSharpness && plugin.Get<void()>("GetSharpnessTracker") &&
                plugin.Get<void()>("CreateSharpnessMeasurePlug"));
    EXPECT_EQ(nullptr, plugin.Get<void()>("NewPoints"));

    IPoints* points = createPoints();
    // A new list starts with no references. The caller takes the first one before using it, and
    // the matching Release ends its life.
    EXPECT_EQ(0, points->GetRefCount());
    points->AddRef();
    IPoint* point = reinterpret_cast<IPoint*>(0x1);
    // An index outside the list returns -1 and leaves the output as it was, not even set to null;
    // the 0x1 marker makes that visible.
    EXPECT_EQ(-1, points->GetPoint(0, &point));
    EXPECT_EQ(-1, points->GetPoint(-1, &point));
    EXPECT_EQ(reinterpret_cast<IPoint*>(0x1), point);

    // Coordinates lose their fraction toward zero: 10.9 becomes 10 and -3.7 becomes -3, where
    // rounding down would give -4. The disparity, which this call doesn't take, reads as 0.
    points->AddValuePoint(10.9f, -3.7f, 1.0f, 2.0f);
    // The reverse case: a point added with a disparity alone reports -1 for its value and its
    // sharpness.
    points->AddDisparityPoint(5.0f, 6.0f, 7);
    points->AddMarkedPoint(1, 2, 3, 4, 5, 6);
    ASSERT_EQ(3, points->GetCount());
    // GetPoint hands the caller a reference of its own, so each point fetched here needs a
    // Release.
    ASSERT_EQ(0, points->GetPoint(0, &point));
    EXPECT_EQ(10.0f, point->GetX());
    EXPECT_EQ(-3.0f, point->GetY());
    EXPECT_EQ(0, point->GetDisparity());
    IPoint* second = nullptr;
    points->GetPoint(1, &second);
    EXPECT_EQ(-1.0f, second->GetValueA());
    EXPECT_EQ(-1.0f, second->GetSharpness());
    EXPECT_EQ(7, second->GetDisparity());
    second->Release();

    void* out = nullptr;
    // A successful query adds a reference, taking the count from 1 to 2. The Release below gives
    // it back, and the id of a point is refused with -3.
    EXPECT_EQ(0, points->QueryInterface(qvl::IObjectBase::IID(), &out));
    EXPECT_EQ(2, points->GetRefCount());
    points->Release();
    EXPECT_EQ(-3, points->QueryInterface(IPoint::IID(), &out));

    // A point held by the caller outlives the list.
    points->Clear();
    EXPECT_EQ(0, points->GetCount());
    points->Release();
    EXPECT_EQ(1.0f, point->GetValueA());
    point->Release();

    IPointsSharpness* items = createSharpness();
    items->AddRef();
    float x = 9, y = 9, value = 9;
    // Unlike GetPoint, a failed GetItem does write its outputs: the three nines all become 0.
    EXPECT_EQ(-1, items->GetItem(0, &x, &y, &value));
    EXPECT_EQ(0.0f, x + y + value);
    // Second items live in a list of their own, so GetCount stays 0 while GetSecondItem(0)
    // succeeds. The position is cut to whole numbers (2.7 gives 2), the value is not.
    items->AddSecondItem(2.7f, 3.2f, 0.5f);
    EXPECT_EQ(0u, items->GetCount());
    EXPECT_EQ(0, items->GetSecondItem(0, &x, &y, &value));
    EXPECT_EQ(2.0f, x);
    EXPECT_EQ(0.5f, value);
    items->Release();
}

TEST(SharpnessPoints, PluginExportsTheOneDisparityMeasurer)
{
    SPlugin plugin;
    ASSERT_TRUE(plugin.handle) << dlerror();
    auto getExport = plugin.Get<int(const char*, qvl::IObject**)>("GetExport");
    ASSERT_TRUE(getExport);
    qvl::IObject* first = nullptr;
    qvl::IObject* second = nullptr;
    // Both calls return the same object, yet each adds a reference, hence the two releases at the
    // end.
    ASSERT_EQ(0, getExport("com.velquor.vk.CDisparityMeasurer/1.0", &first));
    ASSERT_EQ(0, getExport("com.velquor.vk.CDisparityMeasurer/1.0", &second));
    EXPECT_EQ(first, second);
    void* measurer = nullptr;
    EXPECT_EQ(0, first->QueryInterface("com.velquor.qvl.IDisparityMeasurer/1.0", &measurer));
    EXPECT_NE(nullptr, measurer);
    static_cast<qvl::IObjectBase*>(measurer)->Release();
    qvl::IObject* none = reinterpret_cast<qvl::IObject*>(0x1);
    // Ids are matched with case, and a failed lookup overwrites the output with null.
    EXPECT_NE(0, getExport("com.velquor.vk.cdisparitymeasurer/1.0", &none));
    EXPECT_EQ(nullptr, none);
    first->Release();
    second->Release();
}

TEST(SharpnessTracker, FollowsTheTrendAndWritesStatisticsIntoTheLogFolder)
{
    qvltest::ScratchFolder scratch("tracker");
    // Set before the tracker is created, because its files are already made and emptied at that
    // point.
    correlatortest::CScopedEnvironment logDir("QVL_LOG_DIR", (scratch / "logs").string());
    const std::string stat = (scratch / "logs" / "stat").string();
    std::filesystem::create_directories(stat);
    // A new tracker empties the files of an earlier run.
    std::ofstream(stat + "/PointNumber.txt") << "17\n";
    ISharpnessTracker* tracker = NewSharpnessTracker();
    tracker->AddRef();
    EXPECT_STREQ("too few results", tracker->GetMessage());
    EXPECT_EQ(-1.0f, tracker->GetResult());
    for (const char* name : {"PointNumber.txt", "SharpnessMetricsDisparity.txt", "MediumDisparity.txt",
                             "SharpnessMetricsLaplacian.txt", "SharpnessMetricsDisparityNorm.txt"}) {
        EXPECT_TRUE(std::filesystem::exists(stat + "/" + name)) << name;
        EXPECT_TRUE(Lines(stat + "/" + name).empty()) << name;
    }

    IPointsSharpness* points = NewPointsSharpness();
    points->AddRef();
    // An empty list still counts as a frame: it writes 0 for the point figures and the mean of the
    // last two arguments, (8 + 4) / 2 = 6, for the Laplacian.
    tracker->AddMeasurement(points, 10, 8.0f, 4.0f);
    EXPECT_EQ(0.0f, tracker->GetResult());
    points->AddItem(0, 0, -3.0f);
    points->AddItem(0, 0, 5.0f);
    tracker->AddMeasurement(points, 10, 6.0f, 6.0f);
    EXPECT_EQ(6.0f, tracker->GetResult());
    EXPECT_EQ((std::vector<std::string>{"0", "2"}), Lines(stat + "/PointNumber.txt"));
    EXPECT_EQ((std::vector<std::string>{"0", "12"}), Lines(stat + "/SharpnessMetricsDisparity.txt"));
    // The mean keeps the sign: (-3 + 5) / 2 = 1. Absolute values would have given 4.
    EXPECT_EQ((std::vector<std::string>{"0", "1"}), Lines(stat + "/MediumDisparity.txt"));
    EXPECT_EQ((std::vector<std::string>{"6", "6"}), Lines(stat + "/SharpnessMetricsLaplacian.txt"));
    EXPECT_EQ((std::vector<std::string>{"0", "6"}), Lines(stat + "/SharpnessMetricsDisparityNorm.txt"));

    struct SCase {
        std::vector<float> laplacian;
        const char* message;
    };
    // Each case feeds six frames after a Reset, so no trend carries over. The second series rises
    // like the third but ends at 2 instead of 4, and the low level outweighs the trend in the
    // message.
    for (const SCase& c :
         {SCase{{10, 10, 10, 8, 6, 4}, "sharpness is decreasing"}, SCase{{1, 1, 1, 1.2f, 1.4f, 2}, "too diffuse image"},
          SCase{{1, 1, 1, 2, 3, 4}, "sharpness is increasing"}}) {
        tracker->Reset();
        for (float l : c.laplacian)
            tracker->AddMeasurement(points, 10, l, l);
        EXPECT_STREQ(c.message, tracker->GetMessage());
    }
    tracker->Reset();
    EXPECT_STREQ("too few results", tracker->GetMessage());

    // Many points close to zero disparity on a bright frame: "OK", but only
    // with more than 30 points.
    for (int count : {31, 30}) {
        IPointsSharpness* many = NewPointsSharpness();
        many->AddRef();
        for (int i = 0; i < count; ++i)
            many->AddItem(0, 0, -6.9f);
        tracker->Reset();
        // Six equal frames show no trend, which leaves the number of points to decide the message.
        for (int i = 0; i < 6; ++i)
            tracker->AddMeasurement(many, 10, 6.0f, 6.0f);
        EXPECT_STREQ(count > 30 ? "OK" : "can't detect", tracker->GetMessage()) << count;
        many->Release();
    }

    // The series keep the newest 1500 frames.
    tracker->Reset();
    // One frame more than the series hold. The last value is 6 + 1500 = 1506, while the result is
    // still 6, as it was for the same two points at a Laplacian of 6.
    for (int i = 0; i < 1501; ++i)
        tracker->AddMeasurement(points, 10, 6.0f + i, 6.0f + i);
    const auto laplacian = Lines(stat + "/SharpnessMetricsLaplacian.txt");
    EXPECT_EQ("1506", laplacian.back());
    EXPECT_EQ(6.0f, tracker->GetResult());
    points->Release();
    tracker->Release();
}

TEST(SharpnessTracker, WithoutTheStatisticsFolderNothingIsWrittenAndFramesStillCount)
{
    qvltest::ScratchFolder scratch("nostat");
    correlatortest::CScopedEnvironment logDir("QVL_LOG_DIR", (scratch / "logs").string());
    // Capture starts before the tracker exists, so a complaint made while creating it would fail
    // the test too.
    testing::internal::CaptureStderr();
    ISharpnessTracker* tracker = NewSharpnessTracker();
    tracker->AddRef();
    IPointsSharpness* points = NewPointsSharpness();
    points->AddRef();
    points->AddItem(0, 0, 2.0f);
    for (int i = 0; i < 6; ++i)
        tracker->AddMeasurement(points, 10, 6.0f - i, 6.0f - i);
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
    EXPECT_EQ(0.0f, tracker->GetResult());
    EXPECT_STREQ("sharpness is decreasing", tracker->GetMessage());
    // The statistics are written only where someone made their folder.
    EXPECT_FALSE(std::filesystem::exists(scratch / "logs" / "stat"));
    points->Release();
    tracker->Release();
}

namespace {

// A FIFO or a link planted among the statistics files: a new tracker and its
// measurements neither wait for a reader (the start hung before any window)
// nor empty or grow the file a link points at; the other files are written.
TEST(SharpnessTracker, PlantedStatisticsFilesAreNeitherFollowedNorWaitedOn)
{
    for (const bool fifo : {true, false}) {
        SCOPED_TRACE(fifo ? "FIFO" : "link");
        qvltest::ScratchFolder scratch("planted");
        correlatortest::CScopedEnvironment logDir("QVL_LOG_DIR", (scratch / "logs").string());
        const std::string stat = (scratch / "logs" / "stat").string();
        const std::string planted = stat + "/PointNumber.txt";
        const std::string linked = (scratch / "elsewhere" / "notes.txt").string();
        // Planted before the tracker starts, since creating one already touches these files. This
        // call also has to make the statistics folder, as the tracker doesn't.
        ASSERT_TRUE(fifo ? qvltest::PlantFifo(planted) : qvltest::PlantLink(planted, linked));
        testing::internal::CaptureStdout();
        // The whole life of the tracker runs inside the timed call, because both its creation and
        // a measurement open the planted file.
        const bool returned = qvltest::ReturnsWithoutAReader(planted, [] {
            ISharpnessTracker* tracker = NewSharpnessTracker();
            tracker->AddRef();
            IPointsSharpness* points = NewPointsSharpness();
            points->AddRef();
            points->AddItem(0, 0, 2.0f);
            tracker->AddMeasurement(points, 10, 6.0f, 6.0f);
            points->Release();
            tracker->Release();
        });
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(returned) << "a write waited for the FIFO's reader";
        if (!fifo) {
            EXPECT_TRUE(qvltest::LinkKeptItsFile(planted, linked));
        }
        // A neighbouring file received its line, (6 + 6) / 2 = 6, so the planted entry didn't stop
        // the measurement as a whole.
        EXPECT_EQ((std::vector<std::string>{"6"}), Lines(stat + "/SharpnessMetricsLaplacian.txt"));
    }
}

}  // namespace
