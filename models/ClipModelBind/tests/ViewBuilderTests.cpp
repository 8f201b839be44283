// The movie-and-models view builder's refusals and its trace line: each names
// the builder's source and line as the installations' logs have always read,
// whatever file this build compiles it from.
#include "VideoAnd3DViewBuilder.h"

#include "ModelLayerRig.h"

#include "HostDouble.h"
#include "VideoData.h"
#include "views/DataView.h"

#include <Collection.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using clipmodelbind::CVideoAnd3DViewBuilder;
using qvl::Ref;

// One logged message. The texts are copies, so they stay valid after the Log call that brought
// them.
struct Entry {
    int level;
    std::string channel, source, function, file, message;
    int line;
};

class CLogRecorder : public qvl::ILogger, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CLogRecorder)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<qvl::ILogger>(qvl::ILogger::IID(), this),
                                    qvl::QueryPart<qvl::ILogger>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<qvl::ILogger>(qvl::IObjectBase::IID(), this)});
    }
    int Log(const char* channel, int level, const char* source, const char* function, const char* file, int line,
            const char* message) override
    {
        // The values follow the order of Entry's fields, not that of the parameters: level comes
        // first and line last. Every text must be non-null, because a std::string is made from
        // each.
        entries.push_back({level, channel, source, function, file, message, line});
        return 0;
    }
    int SetMinLevel(const char*, int) override { return 0; }
    // Answers 0 for every channel, whatever SetMinLevel was told.
    int GetMinLevel(const char*, int* out) override
    {
        *out = 0;
        return 0;
    }
    void SubscribeMessageLogged(qvl::INotifiable3*, uintptr_t, bool) override {}

    std::vector<Entry> entries;
};

// The shell's opening of one item, refused at a chosen call.
class COpeningHost : public shelltest::CHostDouble {
public:
    int OpenDataInView(vk::IData* data, vk::ICommandLineParameters*, vk::IDataView*) override
    {
        // Recorded before the result is chosen, so a refused item is in the list as well. Only the
        // pointer is kept; the test must hold the items.
        opened.push_back(data);
        return static_cast<int>(opened.size()) == failAt ? -5 : 0;
    }
    std::vector<vk::IData*> opened;
    // Counts from 1: with 3 the third call is refused. The default 0 refuses none, since the list
    // already has an entry when it is compared.
    int failAt = 0;
};

// A movie the builder only has to recognise: it never reads its frames.
class CFramelessMovie : public clipsource::CVideoData {
public:
    int GetFrameCount() override { return 0; }
    int GetFrameSize(int* width, int* height) override
    {
        *width = *height = 0;
        return 0;
    }

private:
    // The frame getters fail, so a builder that did try to read a frame would get an error instead
    // of a picture.
    int getRawDataInternal(unsigned, qvl::IConstImage**) override { return -1; }
    int getColorDataInternal(unsigned, qvl::IConstImage**) override { return -1; }
    int GetFrameMetadataInternal(unsigned, qvl::ISimpleMap**) override { return -1; }
};

class ViewBuilderTest : public clipmodelbindtest::ModelLayerTest {
protected:
    void SetUp() override
    {
        ModelLayerTest::SetUp();
        CVideoAnd3DViewBuilder::GetInstance(&builder);
        // Only the logger is wired here. The application is left to each test, because one refusal
        // depends on its absence.
        builder->SetImport("Logger", layertest::ProxyOf(static_cast<qvl::ILogger*>(logger.Get())).Get());
    }
    void TearDown() override { builder->ReleaseImports(); }

    void WireApplication()
    {
        builder->SetImport("Application", layertest::ProxyOf(static_cast<vk::IApplication8*>(host.Get())).Get());
    }

    // What the call printed, and its result.
    static std::string Printed(const std::function<int()>& call, int* result)
    {
        // The capture takes in everything written to standard output until it is fetched, and
        // googletest allows only one at a time, so the call must not capture output itself.
        testing::internal::CaptureStdout();
        *result = call();
        return testing::internal::GetCapturedStdout();
    }

    Ref<CVideoAnd3DViewBuilder> builder;
    Ref<CLogRecorder> logger{new CLogRecorder};
    Ref<shelltest::CHostDouble> host{new shelltest::CHostDouble};
};

TEST_F(ViewBuilderTest, RefusalsNameTheBuildersSourceAndLine)
{
    Ref<CDataView> view(new CDataView());
    vk::IDataView* target = static_cast<vk::IDataView2*>(view.Get());
    // The same model twice makes a collection of two items without a movie, which gets as far as
    // the last refusal in the table.
    Ref<qvl::ICollection> models(new qvl::Collection);
    models->Add(model.Get());
    models->Add(model.Get());
    bool answer = true;
    struct Case {
        const char* name;
        bool withApplication;
        std::function<int()> call;
        int result;
        const char* line;
    };
    // Each call breaks one condition and meets those checked before it, so the printed line tells
    // which check stopped it. The calls capture by reference and run only in the loop below, while
    // the variables above still exist.
    const Case cases[] = {
        {"single item without an answer", false, [&] { return builder->CanBuildViewForData(nullptr, nullptr); }, -7,
         "QVL_CHECK_PRECOND: [Src/VideoAnd3DViewBuilder:18]\n"},
        {"default builder without an answer", false, [&] { return builder->IsDefaultBuilder(nullptr); }, -7,
         "QVL_CHECK_PRECOND: [Src/VideoAnd3DViewBuilder:37]\n"},
        {"no collection to answer for", false, [&] { return builder->CanBuildViewForDataCollection(nullptr, &answer); },
         -7, "QVL_CHECK_PRECOND: [Src/VideoAnd3DViewBuilder:84]\n"},
        {"no view to build", true, [&] { return builder->BuildViewForDataCollection(models.Get(), nullptr, nullptr); },
         -7, "QVL_CHECK_PRECOND: [Src/VideoAnd3DViewBuilder:98]\n"},
        {"no application", false, [&] { return builder->BuildViewForDataCollection(models.Get(), nullptr, target); },
         -1, "QVL_RETURN_FAIL_IF_NULL: [Src/VideoAnd3DViewBuilder:101]\n"},
        {"models without a movie", true,
         [&] { return builder->BuildViewForDataCollection(models.Get(), nullptr, target); }, -1,
         "QVL_RETURN_FAIL_IF: [Src/VideoAnd3DViewBuilder:106]\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case from the same wiring. Without this the application wired for the case
        // without a view would still be there for the case that needs it missing.
        builder->ReleaseImports();
        builder->SetImport("Logger", layertest::ProxyOf(static_cast<qvl::ILogger*>(logger.Get())).Get());
        if (c.withApplication)
            WireApplication();
        int result = 0;
        const std::string printed = Printed(c.call, &result);
        EXPECT_EQ(c.result, result);
        // Without the application the import lookup tells first.
        const std::string tail =
            printed.size() >= std::strlen(c.line) ? printed.substr(printed.size() - std::strlen(c.line)) : printed;
        // Output shorter than the expected line is compared whole, because the subtraction of the
        // unsigned sizes would wrap around; it then simply fails as unequal.
        EXPECT_EQ(c.line, tail) << printed;
    }
    // Building from a single item is refused with a code of its own, even with a valid model and
    // view.
    EXPECT_EQ(-11, builder->BuildViewForData(qvl::QueryRef<vk::IData>(model.Get()).Get(), nullptr, target));
}

// The trace line is written for every collection the builder is asked to
// open, before it looks at what the collection holds.
TEST_F(ViewBuilderTest, EveryBuildIsTracedUnderTheBuildersName)
{
    WireApplication();
    Ref<CDataView> view(new CDataView());
    Ref<qvl::ICollection> models(new qvl::Collection);
    models->Add(model.Get());
    models->Add(model.Get());
    int result = 0;
    Printed(
        [&] {
            return builder->BuildViewForDataCollection(models.Get(), nullptr, static_cast<vk::IDataView2*>(view.Get()));
        },
        &result);
    // The build itself fails for want of a movie, which shows that the trace does not depend on
    // success.
    EXPECT_EQ(-1, result);
    // Stops the test if nothing was logged, since front() on an empty vector is undefined.
    ASSERT_EQ(1u, logger->entries.size());
    const Entry& entry = logger->entries.front();
    EXPECT_EQ(1, entry.level);
    EXPECT_EQ("Main", entry.channel);
    EXPECT_EQ("com.velquor.vk.CVideoAnd3DViewBuilder/1.0", entry.source);
    EXPECT_EQ("CVideoAnd3DViewBuilder::BuildViewForDataCollection", entry.function);
    EXPECT_EQ("Src/VideoAnd3DViewBuilder", entry.file);
    // 103 falls between 101, where a missing application is refused, and 106, where a missing
    // movie is: the trace is written between those two checks.
    EXPECT_EQ(103, entry.line);
    EXPECT_EQ("Order movie to first open position and 3d models after it", entry.message);
}

// Model, movie, model: the movie goes first, the models after it in their
// order; when the second model cannot be opened the builder stops with the
// refusal, leaves what it opened and selects nothing.
TEST_F(ViewBuilderTest, OpensTheMovieFirstAndStopsAtTheFirstRefusal)
{
    Ref<COpeningHost> opener(new COpeningHost);
    builder->SetImport("Application", layertest::ProxyOf(static_cast<vk::IApplication8*>(opener.Get())).Get());
    Ref<CFramelessMovie> movie(new CFramelessMovie());
    Ref<vk::ITriModel1> second =
        renderertest::ModelFile(renderertest::UnitCube().get(), (folder.Path() / "second.osgt").string());
    ASSERT_TRUE(second);
    // These plain pointers outlive the temporary references they come from; model, movie and
    // second keep the objects alive. They are compared by address with what the host was asked to
    // open.
    vk::IData* const first = qvl::QueryRef<vk::IData>(model.Get()).Get();
    vk::IData* const film = qvl::QueryRef<vk::IData>(static_cast<vk::IVideoData7*>(movie.Get())).Get();
    vk::IData* const last = qvl::QueryRef<vk::IData>(second.Get()).Get();
    Ref<qvl::ICollection> items(new qvl::Collection);
    for (vk::IData* item : {first, film, last})
        items->Add(item);
    bool can = false;
    // Asking first shows that a movie between two models is accepted in any case, before the order
    // of opening is looked at.
    ASSERT_EQ(0, builder->CanBuildViewForDataCollection(items.Get(), &can));
    EXPECT_TRUE(can);

    Ref<CDataView> view(new CDataView());
    vk::IDataView* target = static_cast<vk::IDataView2*>(view.Get());
    EXPECT_EQ(0, builder->BuildViewForDataCollection(items.Get(), nullptr, target));
    EXPECT_EQ((std::vector<vk::IData*>{film, first, last}), opener->opened);

    // The host decides by the length of its list, so the list has to be emptied for the count to
    // start again at 1; the third call is then the second model.
    opener->opened.clear();
    opener->failAt = 3;
    int result = 0;
    const std::string printed =
        Printed([&] { return builder->BuildViewForDataCollection(items.Get(), nullptr, target); }, &result);
    EXPECT_EQ(-5, result);
    // Compared whole, not by its end: the application is wired, so the forwarded failure must be
    // the only line printed.
    EXPECT_EQ("QVL_FORWARD_FAILURE: [Src/VideoAnd3DViewBuilder:109]\n", printed);
    EXPECT_EQ((std::vector<vk::IData*>{film, first, last}), opener->opened);
    Ref<vk::IDataViewLayer> selected;
    static_cast<vk::IDataView2*>(view.Get())->GetSelectedLayer(selected.OutParam());
    // The same view served the successful run before, so neither run has left a layer selected in
    // it.
    EXPECT_FALSE(selected);
}

}  // namespace
