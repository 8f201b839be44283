// MME files written by make_mme.py, opened through the loader with the real
// model factory.
#include "MMEReader.h"
#include "ModelGraphs.h"
#include "PolyIntake.h"
#include "TriModelFactory.h"

#include <vk/ITriModel.h>

#include <FixedProxy.h>
#include <LimitedChild.h>
#include <ScratchFolder.h>
#include <ServiceTestDoubles.h>

#include <osg/Geode>
#include <osg/Geometry>
#include <osg/PolygonMode>
#include <osg/ValueObject>

#include <gtest/gtest.h>

#include <filesystem>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using qvl::Ref;

namespace {

// The tests share one CPolyIntake: imports set on the object from one GetInstance call must be
// seen by the later calls. The scratch folder, in contrast, belongs to the fixture, which gtest
// builds anew for each test.
class PolyIntakeTest : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite, so loads in the tests find the real factory
    // under the name "TriModelFactory". TearDownTestSuite is its counterpart.
    static void SetUpTestSuite()
    {
        Ref<vk::CTriModelFactory> factory;
        vk::CTriModelFactory::GetInstance(&factory);
        Intake()->SetImport("TriModelFactory", testing_support::ProxyOf(factory.Get()).Get());
    }
    static void TearDownTestSuite() { Intake()->ReleaseImports(); }

    static Ref<vk::CPolyIntake> Intake()
    {
        Ref<vk::CPolyIntake> intake;
        vk::CPolyIntake::GetInstance(&intake);
        return intake;
    }

    // The scenario's name becomes the file's name, so one test can make several scenarios side by
    // side. Making the same scenario again in a test writes to the same path.
    std::string Make(const std::string& scenario)
    {
        const std::string path = (m_scratch / (scenario + ".mme")).string();
        modeltest::MakeMme(path, scenario);
        return path;
    }

    // The loaded model's root, held by the test.
    osg::ref_ptr<osg::Group> Load(const std::string& path, int* result)
    {
        // Both references are local and let go when Load returns. The returned ref_ptr is built
        // before that, so the root outlives the data and the model it came from.
        Ref<vk::IData> data;
        *result = Intake()->LoadData(path.c_str(), data.OutParam());
        // A refused load hands out no data. The code is already in *result by now, so the caller
        // can check the null root and the reason separately.
        if (data.Get() == nullptr)
            return nullptr;
        Ref<vk::ITriModel> model;
        data->QueryInterface(vk::ITriModel::IID(), reinterpret_cast<void**>(model.OutParam()));
        osg::Node* node = nullptr;
        model->GetNode(&node);
        return node->asGroup();
    }

    // A new folder object for each test, so files made by one test are not found by another
    // through this member.
    qvltest::ScratchFolder m_scratch{"mme"};
};

// getUserValue leaves the value untouched when the key is missing, so an absent key yields an
// empty string and fails the comparison instead of stopping the test.
std::string UserText(const osg::Node& node, const std::string& key)
{
    std::string value;
    node.getUserValue(key, value);
    return value;
}

TEST_F(PolyIntakeTest, BuildsTheSceneThatTheFileDescribes)
{
    // What a scenario must yield: the number of stones directly under the root, and the number of
    // nodes in the inclusions group that follows them.
    struct Case {
        const char* scenario;
        int stones;
        int inclusions;  // -1: no inclusions group
    };
    // Damage to an inclusion does not refuse the file here: "inclusion-bad-tag" and
    // "inclusion-short" still load with code 0 and one inclusion. "other-chunks" gives a root
    // without children, which also counts as a successful load.
    for (const Case& c : {Case{"tent", 1, -1}, Case{"cube", 1, -1}, Case{"full", 2, 4}, Case{"inclusions-only", 0, 1},
                          Case{"no-polyhedral-component", 1, -1}, Case{"other-chunks", 0, -1},
                          Case{"inclusion-bad-tag", 0, 1}, Case{"inclusion-short", 0, 1}, Case{"shared-twice", 2, -1},
                          Case{"backward-section", 1, -1}, Case{"component-size-past-end", 1, 1}}) {
        int result = -100;
        osg::ref_ptr<osg::Group> root = Load(Make(c.scenario), &result);
        ASSERT_EQ(0, result) << c.scenario;
        ASSERT_NE(nullptr, root.get()) << c.scenario;
        // The inclusions add one child to the root however many there are: "full" has 2 stones and
        // 4 inclusions, which makes 2 + 1 = 3 children, with the group at index 2. "tent" has no
        // group and makes 1.
        const unsigned int children = unsigned(c.stones) + (c.inclusions >= 0 ? 1u : 0u);
        ASSERT_EQ(children, root->getNumChildren()) << c.scenario;
        for (int i = 0; i < c.stones; ++i)
            EXPECT_EQ("Rough", UserText(*root->getChild(i), "ModelType")) << c.scenario;
        if (c.inclusions >= 0) {
            // The group comes after the stones, so it is the last child. The stone loop above
            // relies on the same order.
            const osg::Group* group = root->getChild(children - 1)->asGroup();
            ASSERT_NE(nullptr, group) << c.scenario;
            EXPECT_EQ("Inclusions", UserText(*group, "ContainerType"));
            ASSERT_EQ(unsigned(c.inclusions), group->getNumChildren()) << c.scenario;
            for (unsigned int i = 0; i < group->getNumChildren(); ++i) {
                EXPECT_EQ("Inclusion", UserText(*group->getChild(i), "ModelType"));
                EXPECT_EQ("3D", UserText(*group->getChild(i), "InclusionType"));
                EXPECT_EQ("ConvexNonconvex", UserText(*group->getChild(i), "3DInclusionType"));
            }
        }
        // The state sits on the root and so reaches the stones and inclusions alike. OVERRIDE
        // keeps lighting off even where a node below turns it on, unless that node protects its
        // own setting.
        const osg::StateSet* state = root->getStateSet();
        ASSERT_NE(nullptr, state);
        EXPECT_EQ(osg::StateAttribute::OFF | osg::StateAttribute::OVERRIDE, state->getMode(GL_LIGHTING));
        // The cast gives null both for a missing attribute and for one of another class, so the
        // assertion below covers the two cases.
        const auto* mode = dynamic_cast<const osg::PolygonMode*>(state->getAttribute(osg::StateAttribute::POLYGONMODE));
        ASSERT_NE(nullptr, mode);
        EXPECT_EQ(osg::PolygonMode::LINE, mode->getMode(osg::PolygonMode::FRONT_AND_BACK));
        // Starts at a value other than the expected 0: were "id" missing, the variable would keep
        // 99 and the check would fail.
        unsigned int id = 99;
        root->getUserValue("id", id);
        EXPECT_EQ(0u, id) << c.scenario;
    }
}

// Looks at the geometry itself, where the test above looks at the tree: element types, face layout
// and colours, for a stone and for an inclusion.
TEST_F(PolyIntakeTest, KeepsFullPrecisionFacesAndColoursOnTheScaleOf255WithoutNormals)
{
    int result = -100;
    osg::ref_ptr<osg::Group> tent = Load(Make("tent"), &result);
    ASSERT_EQ(0, result);
    const osg::Geometry* geometry = tent->getChild(0)->asGeode()->getDrawable(0)->asGeometry();
    // An array of float vectors would fail this cast, so the check proves that the vertices are
    // stored as doubles.
    const auto* vertices = dynamic_cast<const osg::Vec3dArray*>(geometry->getVertexArray());
    ASSERT_NE(nullptr, vertices);
    ASSERT_EQ(5u, vertices->size());
    // 0.1 has no exact float form: a detour through float would give about 0.1000000015, and this
    // exact comparison would fail.
    EXPECT_EQ(osg::Vec3d(0.1, -2, 123456.75), (*vertices)[0]);
    // Faces are not split into triangles: each is a polygon of its own, here one with 3 corners
    // and one with 5. The third corner of the second face must still be vertex 4, which pins the
    // order of the corners.
    ASSERT_EQ(2u, geometry->getNumPrimitiveSets());
    EXPECT_EQ(GLenum(GL_POLYGON), geometry->getPrimitiveSet(0)->getMode());
    EXPECT_EQ(3u, geometry->getPrimitiveSet(0)->getNumIndices());
    EXPECT_EQ(5u, geometry->getPrimitiveSet(1)->getNumIndices());
    EXPECT_EQ(4u, geometry->getPrimitiveSet(1)->index(2));
    const auto* colours = dynamic_cast<const osg::Vec3dArray*>(geometry->getColorArray());
    ASSERT_NE(nullptr, colours);
    ASSERT_EQ(1u, colours->size());
    // The components run up to 255, not up to 1, although they are doubles. One colour bound
    // overall serves the whole geometry.
    EXPECT_EQ(osg::Vec3d(255, 255, 255), (*colours)[0]);
    EXPECT_EQ(osg::Array::BIND_OVERALL, colours->getBinding());
    EXPECT_EQ(nullptr, geometry->getNormalArray());

    osg::ref_ptr<osg::Group> full = Load(Make("full"), &result);
    // Children 0 and 1 are the two stones of "full", so index 2 is the inclusions group.
    const osg::Group* group = full->getChild(2)->asGroup();
    const osg::Geometry* inclusion = group->getChild(0)->asGeode()->getDrawable(0)->asGeometry();
    const auto* red = dynamic_cast<const osg::Vec3dArray*>(inclusion->getColorArray());
    ASSERT_NE(nullptr, red);
    EXPECT_EQ(osg::Vec3d(100, 0, 0), (*red)[0]);
    EXPECT_EQ(nullptr, inclusion->getNormalArray());
}

TEST_F(PolyIntakeTest, RefusesFilesThatCannotBeReadWithoutTrustingTheirCounts)
{
    // These refuse the file as a whole, with no partial model: "bad-stone-among-good" yields no
    // root at all, unlike the damaged inclusions that the first test accepts.
    for (const char* scenario : {"no-entries", "short-directory", "bad-signature", "bad-stone-among-good",
                                 "index-out-of-range", "huge-vertex-count", "huge-face-count", "huge-corner-count",
                                 "negative-offset", "offset-past-end", "zero-sections"}) {
        int result = 0;
        EXPECT_EQ(nullptr, Load(Make(scenario), &result).get()) << scenario;
        EXPECT_EQ(qvl::STATUS_FILE_ERROR, result) << scenario;
    }
    // A file that does not exist gives the same code as one with bad content, so callers cannot
    // tell the two apart by the result.
    int result = 0;
    EXPECT_EQ(nullptr, Load((m_scratch / "missing.mme").string(), &result).get());
    EXPECT_EQ(qvl::STATUS_FILE_ERROR, result);
    Ref<vk::IData> none;
    // Null arguments have a code of their own. The second call passes a usable path, so it is the
    // missing output that is refused, whether or not x.mme exists.
    EXPECT_EQ(qvl::STATUS_NULL_POINTER, Intake()->LoadData(nullptr, nullptr));
    EXPECT_EQ(qvl::STATUS_NULL_POINTER, Intake()->LoadData("x.mme", nullptr));
}

// Files that once blocked the window or asked for gigabytes: each is refused
// with -9 and without a word, as any file that cannot be read, by a load that
// ends and stays within the memory the program may take.
TEST_F(PolyIntakeTest, RefusesFilesThatWouldBlockOrBlowUpWithoutAWord)
{
    // Opening a pipe for reading normally waits until someone opens it for writing, which nobody
    // does here; a loader that simply opened it would hang.
    ASSERT_EQ(0, ::mkfifo((m_scratch / "pipe.mme").c_str(), 0600));
    // The link has an ordinary name but leads to a device whose data never ends, so reading until
    // the end of the file would not finish.
    ASSERT_EQ(0, ::symlink("/dev/zero", (m_scratch / "zero.mme").c_str()));
    // The two made files are written here, before the limits of the child apply, so only the load
    // is measured against them.
    const std::vector<std::string> paths = {Make("shared-chunk"), Make("one-corner-faces"),
                                            (m_scratch / "pipe.mme").string(), (m_scratch / "zero.mme").string(),
                                            (m_scratch / "missing.mme").string()};
    Ref<svctest::CRecordingLogger> logger(new svctest::CRecordingLogger);
    qvltest::SetImport(Intake().Get(), "Logger", logger.Get());
    for (const std::string& path : paths) {
        // The load runs in a limited child, so a hang or excessive use of memory shows up as an
        // unfinished outcome. The results come back as one string of code, log entry count and
        // printed text.
        const qvltest::ChildOutcome outcome = qvltest::RunLimitedChild([&] {
            int result = 0;
            ::testing::internal::CaptureStdout();
            Load(path, &result);
            const std::string printed = ::testing::internal::GetCapturedStdout();
            return std::to_string(result) + "|" + std::to_string(logger->entries.size()) + "|" + printed;
        });
        EXPECT_TRUE(outcome.finished) << path << ": signal " << outcome.signal;
        // Reads as result -9, no log entries and nothing printed after the second bar.
        EXPECT_EQ("-9|0|", outcome.output) << path;
    }
}

TEST_F(PolyIntakeTest, NamesTheModelAfterTheFile)
{
    // The name is the text after the last backslash or slash.
    const std::string path = (m_scratch / "C:\\models\\stone.mme").string();
    // A backslash is an ordinary character in a file name here, so the copy is one file in the
    // scratch folder. After the last slash the name would still be "C:\models\stone.mme"; only the
    // cut at the last backslash gives "stone.mme".
    std::filesystem::copy_file(Make("cube"), path);
    Ref<vk::IData> data;
    ASSERT_EQ(0, Intake()->LoadData(path.c_str(), data.OutParam()));
    Ref<vk::IFileData> file;
    data->QueryInterface(vk::IFileData::IID(), reinterpret_cast<void**>(file.OutParam()));
    Ref<qvl::IString> text;
    file->GetName(text.OutParam());
    EXPECT_STREQ("stone.mme", text->GetString());
    // GetFileName returns the whole path as it was given to LoadData, while GetName returns just
    // the last part.
    file->GetFileName(text.OutParam());
    EXPECT_EQ(path, text->GetString());
}

// Checks both sides of the limit, so that a comparison off by one in either direction fails: the
// file at the limit must be read, the one past it refused.
TEST(MMEReader, ReadsFacesUpToTheLimitOfTheFileAndNoMore)
{
    qvltest::ScratchFolder scratch("limit");
    for (const char* scenario : {"faces-at-limit", "faces-past-limit"}) {
        const std::string path = (scratch / (std::string(scenario) + ".mme")).string();
        modeltest::MakeMme(path, scenario);
        CMMEReader reader;
        // Opening succeeds for both files; the limit on faces takes effect only in ReadPolyhedra.
        ASSERT_TRUE(reader.Open(path));
        std::vector<CMMEReader::NamedPolyhedron> stones;
        const bool past = std::string(scenario) == "faces-past-limit";
        EXPECT_EQ(!past, reader.ReadPolyhedra(stones)) << scenario;
        // Error must be empty after a successful read, and must name the limit of 1000000 after a
        // refused one.
        EXPECT_EQ(past ? "its polyhedra have more than 1000000 faces" : "", reader.Error()) << scenario;
    }
}

// Uses the reader without the loader, because names and kinds are checked here as the file holds
// them, before any scene is built.
TEST(MMEReader, ReadsNamesAndComponentKindsAsStored)
{
    qvltest::ScratchFolder scratch("reader");
    const std::string path = (scratch / "full.mme").string();
    modeltest::MakeMme(path, "full");
    CMMEReader reader;
    ASSERT_TRUE(reader.Open(path));
    std::vector<CMMEReader::NamedPolyhedron> stones;
    ASSERT_TRUE(reader.ReadPolyhedra(stones));
    ASSERT_EQ(2u, stones.size());
    EXPECT_EQ("first", stones[0].name);
    // A stone without a name keeps an empty one; the reader does not make one up.
    EXPECT_EQ("", stones[1].name);
    std::vector<std::shared_ptr<CMMEReader::InclusionModel>> models;
    ASSERT_TRUE(reader.ReadInclusionModels(models));
    // Two models here, yet the scene of the same scenario has four inclusion nodes: a model does
    // not correspond to a single node.
    ASSERT_EQ(2u, models.size());
    EXPECT_EQ("cloud", models[0]->name);
    EXPECT_EQ(1, models[0]->type);
    const auto* cloud = dynamic_cast<const CMMEReader::InclusionModel3d*>(models[0].get());
    ASSERT_NE(nullptr, cloud);
    ASSERT_EQ(2u, cloud->components.size());
    EXPECT_EQ(2, cloud->components[0]->kind);
    EXPECT_EQ(3, cloud->components[1]->kind);
}

}  // namespace
