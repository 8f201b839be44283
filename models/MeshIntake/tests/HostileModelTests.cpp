// Model files made to break the loader: special files, indices past their
// lists, lying counts, nesting without end, files cut short. Each is made at
// test time from a file that OpenSceneGraph itself wrote, and each load runs
// in a child process under the memory limit of the program: it must end, by
// itself, with the model refused by the loader's check line and the read
// saying why (or the model loaded without what could not be read, and the
// read naming it).
#include "MeshIntake.h"
#include "MeshFiles.h"
#include "ModelGraphs.h"

#include <vk/ITriModel.h>

#include <LimitedChild.h>
#include <ScratchFolder.h>
#include <ServiceTestDoubles.h>

#include <osg/Geode>
#include <osg/Geometry>
#include <osg/Group>
#include <osgDB/WriteFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sys/types.h>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using qvl::Ref;

namespace {

using modeltest::MeshIntake;

// A triangle drawn twice (an array range and an element list), with a
// normal per vertex.
osg::ref_ptr<osg::Geode> Triangle()
{
    osg::ref_ptr<osg::Geometry> geometry = new osg::Geometry;
    osg::ref_ptr<osg::Vec3Array> vertices = new osg::Vec3Array;
    osg::ref_ptr<osg::Vec3Array> normals = new osg::Vec3Array;
    for (const osg::Vec3& v : {osg::Vec3(0, 0, 0), osg::Vec3(1, 0, 0), osg::Vec3(0, 1, 0)}) {
        vertices->push_back(v);
        normals->push_back(osg::Vec3(0, 0, 1));
    }
    geometry->setVertexArray(vertices.get());
    geometry->setNormalArray(normals.get(), osg::Array::BIND_PER_VERTEX);
    geometry->addPrimitiveSet(new osg::DrawArrays(GL_TRIANGLES, 0, 3));
    osg::ref_ptr<osg::DrawElementsUInt> elements = new osg::DrawElementsUInt(GL_TRIANGLES);
    for (unsigned int index : {0u, 2u, 1u})
        elements->push_back(index);
    geometry->addPrimitiveSet(elements.get());
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->addDrawable(geometry.get());
    return geode;
}

void Write(const std::string& path, const std::string& content) { std::ofstream(path, std::ios::binary) << content; }

std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    EXPECT_NE(std::string::npos, at) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

struct Outcome {
    bool finished = false;
    int result = 0;
    std::string output;                // what the load printed
    std::string logged;                // what the loader logged, one entry a line
    std::string fault;                 // why the model cannot be shown
    std::vector<std::string> skipped;  // files it names that are not read
};

class HostileModels : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_logger = new svctest::CRecordingLogger;
        qvltest::SetImport(MeshIntake().Get(), "Logger", m_logger.Get());
        ASSERT_TRUE(osgDB::writeNodeFile(*Triangle(), Path("base.osgt")));
        ASSERT_TRUE(osgDB::writeNodeFile(*Triangle(), Path("base.osgb")));
        m_text = modeltest::ReadFile(Path("base.osgt"));
        m_binary = modeltest::ReadFile(Path("base.osgb"));
    }
    void TearDown() override { MeshIntake()->ReleaseImports(); }

    std::string Path(const std::string& name) const { return (m_scratch / name).string(); }

    // Loads the file in a child under the program's memory limit, then reads
    // it again there for the reason of a refusal.
    Outcome Load(const std::string& path)
    {
        const qvltest::ChildOutcome child = qvltest::RunLimitedChild([&] {
            m_logger->entries.clear();
            Ref<vk::IData> data;
            testing::internal::CaptureStdout();
            const int result = MeshIntake()->LoadData(path.c_str(), data.OutParam());
            std::string out = std::to_string(result) + "\n";
            for (const auto& entry : m_logger->entries)
                out += std::to_string(entry.level) + " " + entry.message + "\n";
            out += "\x1f" + testing::internal::GetCapturedStdout() + "\x1f";
            std::string fault;
            std::vector<std::string> skipped;
            vk::CMeshIntake::ReadModel(path.c_str(), &fault, &skipped);
            out += fault;
            for (const std::string& file : skipped)
                out += "\x1f" + file;
            return out;
        });
        Outcome outcome;
        outcome.finished = child.finished;
        EXPECT_TRUE(child.finished) << path << " ends by signal " << child.signal;
        std::istringstream parts(child.output);
        std::string part;
        std::getline(parts, part);
        outcome.result = part.empty() ? 1 : std::stoi(part);
        std::getline(parts, outcome.logged, '\x1f');
        if (!IsStl(path) || outcome.result >= 0) {
            EXPECT_EQ("", outcome.logged) << path << ": the loader logs nothing";
        }
        std::getline(parts, outcome.output, '\x1f');
        std::getline(parts, outcome.fault, '\x1f');
        while (std::getline(parts, part, '\x1f'))
            outcome.skipped.push_back(part);
        return outcome;
    }

    // The file is refused with the check line, and the read says why; of
    // an STL file the loader logs why as an error, of others nothing.
    void ExpectRefused(const std::string& name, const std::string& content, const std::string& reason)
    {
        const std::string path = Path(name);
        if (!content.empty())
            Write(path, content);
        const Outcome outcome = Load(path);
        EXPECT_EQ(qvl::STATUS_FAIL, outcome.result) << name;
        EXPECT_EQ(0u, outcome.output.find("QVL_RETURN_FAIL_IF_NULL: [models/MeshIntake/MeshIntake.cpp:"))
            << name << ": " << outcome.output;
        // Alternatives stand between "|".
        bool given = false;
        std::istringstream alternatives(reason);
        for (std::string one; std::getline(alternatives, one, '|');)
            given = given || outcome.fault.find(one) != std::string::npos;
        EXPECT_TRUE(given) << name << ": " << outcome.fault;
        if (IsStl(name)) {
            EXPECT_EQ(std::to_string(qvl::LOG_ERROR) + " Cannot load file: " + path + ", " + outcome.fault + "\n",
                      outcome.logged)
                << name;
        }
    }

    static bool IsStl(const std::string& name)
    {
        return name.size() > 4 && name.compare(name.size() - 4, 4, ".stl") == 0;
    }

    qvltest::ScratchFolder m_scratch{"hostile"};
    Ref<svctest::CRecordingLogger> m_logger;
    std::string m_text;
    std::string m_binary;
};

const char* const kObjTriangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvn 0 0 1\n";

TEST_F(HostileModels, ObjFacesMayNotReachPastTheirLists)
{
    struct Case {
        const char* name;
        std::string faces;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"past.obj", "f 1 2 2000000000\n", "line 6 refers to vertex \"2000000000\", which is not there"},
        {"negative.obj", "f 1 2 -2000000000\n", "line 6 refers to vertex \"-2000000000\", which is not there"},
        {"before.obj", "f -4 -2 -1\n", "refers to vertex \"-4\""},
        {"zero.obj", "f 0 1 2\n", "refers to vertex \"0\""},
        {"huge.obj", "f 1 2 99999999999999999999\n", "refers to vertex \"99999999999999999999\""},
        {"texture.obj", "f 1/1 2/2 3/1\n", "refers to texture coordinate \"2\""},
        {"normal.obj", "f 1//1 2//1 3//-2\n", "refers to normal \"-2\""},
        {"line.obj", "l 1 4\n", "refers to vertex \"4\""},
        {"point.obj", "p 7\n", "refers to vertex \"7\""},
        {"nan.obj", "v nan 0 0\nf 1 2 3\n", "line 6 has a vertex that is no finite point"},
        {"infinite.obj", "v 1e39 0 0\nf 1 2 3\n", "line 6 has a vertex that is no finite point"},
        {"divided.obj", "v 1 1 1 0\nf 1 2 3\n", "line 6 has a vertex that is no finite point"},
    };
    for (const Case& c : cases)
        ExpectRefused(c.name, kObjTriangle + c.faces, c.reason);
}

TEST_F(HostileModels, ObjIndicesThatTheFileAllowsLoadTheModelTheyDescribe)
{
    // Faces before their vertices, negative indices counting back, and a
    // name line longer than the reader's lines, whose rest is no face.
    const std::string text = "f 1/1/1 2/1/1 3/1/1\n" + std::string(kObjTriangle) + "f -3 -2 -1\ng " +
                             std::string(5000, 'n') + " f 1 2 999\nf 3//1 2//1 1//1\n";
    const std::string path = Path("fine.obj");
    Write(path, text);
    Ref<vk::IData> data;
    ASSERT_EQ(0, MeshIntake()->LoadData(path.c_str(), data.OutParam())) << m_logger->entries.back().message;
    Ref<vk::ITriModel> model = qvl::QueryRef<vk::ITriModel>(data.Get());
    osg::Node* node = nullptr;
    model->GetNode(&node);
    // The triangle stays where the file has it. The reader turns the last
    // face, whose corners run against their normals, round.
    const modeltest::Triangle flat = {{{0, 0, 0}, {1000, 0, 0}, {0, 1000, 0}}};
    EXPECT_EQ((std::vector<modeltest::Triangle>{flat, flat, flat}), modeltest::Triangles(*node));
}

TEST_F(HostileModels, ObjFacesWithoutAreaAreLeftOut)
{
    // The reader would read past the corners of such a face for its normal.
    const std::string path = Path("flat.obj");
    Write(path, std::string(kObjTriangle) + "f 1/1/1\nf 1//1 2//1\nl 3\nf 1//1 2//1 3//1\n");
    const Outcome outcome = Load(path);
    EXPECT_EQ(0, outcome.result) << outcome.fault;
}

TEST_F(HostileModels, SpecialFilesAreNeverOpened)
{
    for (const char* extension : {"obj", "stl", "osgt", "osgb"}) {
        const std::string pipe = Path(std::string("pipe.") + extension);
        ASSERT_EQ(0, ::mkfifo(pipe.c_str(), 0600));
        ExpectRefused(std::string("pipe.") + extension, "", "it is no regular file");
        const std::string zero = Path(std::string("zero.") + extension);
        ASSERT_EQ(0, ::symlink("/dev/zero", zero.c_str()));
        ExpectRefused(std::string("zero.") + extension, "", "it is no regular file");
    }
    ASSERT_EQ(0, ::mkdir(Path("folder.stl").c_str(), 0700));
    ExpectRefused("folder.stl", "", "it is no regular file");
    ExpectRefused("missing.osgt", "", "it cannot be opened: No such file or directory");
}

TEST_F(HostileModels, AnObjLoadsWithoutAMaterialOrTextureThatIsNoRegularFile)
{
    ASSERT_EQ(0, ::mkfifo(Path("pipe.mtl").c_str(), 0600));
    ASSERT_EQ(0, ::mkfifo(Path("pipe.jpg").c_str(), 0600));
    ASSERT_EQ(0, ::symlink("/dev/zero", Path("zero.png").c_str()));
    Write(Path("textured.mtl"), "newmtl piped\nmap_Kd pipe.jpg\nnewmtl zero\nmap_Kd zero.png\n");
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> skipped;  // as named, and where that led
    };
    const std::string faces = "f 1 2 3\n";
    const std::vector<Case> cases = {
        {"material.obj",
         "mtllib pipe.mtl\n" + std::string(kObjTriangle) + faces,
         {"\"pipe.mtl\" (" + Path("pipe.mtl") + ")"}},
        {"textures.obj",
         "mtllib textured.mtl\n" + std::string(kObjTriangle) + "usemtl piped\n" + faces + "usemtl zero\n" + faces,
         {"\"pipe.jpg\" (" + Path("pipe.jpg") + ")", "\"zero.png\" (/dev/zero)"}},
    };
    for (const Case& c : cases) {
        Write(Path(c.name), c.text);
        const Outcome outcome = Load(Path(c.name));
        EXPECT_EQ(0, outcome.result) << c.name << ": " << outcome.fault;
        EXPECT_EQ("", outcome.output) << c.name;
        std::vector<std::string> expected;
        for (const std::string& skipped : c.skipped)
            expected.push_back(skipped + ": it is no regular file");
        std::vector<std::string> skipped = outcome.skipped;
        std::sort(skipped.begin(), skipped.end());
        EXPECT_EQ(expected, skipped) << c.name;
    }
}

// A binary STL file: its header, the count it names, and the facets that
// it holds, each the triangle (0 0 z) (1 0 z) (0 1 z) of its own z.
std::string BinaryStl(uint32_t named, uint32_t held, const std::string& header = "binary")
{
    std::string bytes = header;
    bytes.resize(80, ' ');
    bytes.append(reinterpret_cast<const char*>(&named), sizeof named);
    for (uint32_t i = 0; i < held; ++i) {
        const float z = float(i);
        const float values[12] = {0, 0, 1, 0, 0, z, 1, 0, z, 0, 1, z};
        bytes.append(reinterpret_cast<const char*>(values), sizeof values);
        bytes.append(2, '\0');
    }
    return bytes;
}

std::string WithFloat(std::string bytes, size_t at, float value)
{
    std::memcpy(&bytes[at], &value, sizeof value);
    return bytes;
}

// An STL text of one solid that holds the facets' lines.
std::string StlText(const std::string& facets) { return "solid hostile\n" + facets + "endsolid hostile\n"; }

std::string Facet(const std::string& corners, const std::string& normal = "0 0 1")
{
    return "facet normal " + normal + "\nouter loop\n" + corners + "endloop\nendfacet\n";
}

const char* const kCorners = "vertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\n";

// OpenSceneGraph's STL reader takes the drawing of a facet of fewer corners
// past its vertices (its mesh optimiser crashes), reads "nan" and what it
// cannot read as 0, and reads as far as a file goes.
TEST_F(HostileModels, StlFilesThatTheReaderWouldMisreadAreRefused)
{
    modeltest::MakeMeshFiles(MODELS_MESH_SCRIPT,
                             {"onecornerstl:" + Path("one-corner.stl"), "nanstl:" + Path("nan.stl")});
    ExpectRefused("one-corner.stl", "", "line 6 ends a facet that has 1 corner instead of 3");
    ExpectRefused("nan.stl", "", "line 4 has a vertex that is no finite point");
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"cut-short.stl", BinaryStl(5, 3), "it is cut short: it names 5 facets and holds 3"},
        {"claims-much.stl", BinaryStl(4000000000u, 3), "it is cut short: it names 4000000000 facets and holds 3"},
        {"nan-binary.stl", WithFloat(BinaryStl(3, 3), 84 + 50 + 12 + 4, std::nanf("")),
         "facet 2 has a value that is no finite number"},
        {"infinite-normal.stl", WithFloat(BinaryStl(3, 3), 84, INFINITY), "facet 1 has a value that is no finite"},
        {"two-corners.stl", StlText(Facet("vertex 0 0 0\nvertex 1 0 0\n")), "line 7 ends a facet that has 2 corners"},
        {"four-corners.stl", StlText(Facet(std::string(kCorners) + "vertex 1 1 0\n")),
         "line 7 gives a facet more than 3 corners"},
        {"unended.stl", StlText("facet normal 0 0 1\nvertex 0 0 0\n"), "line 4 ends a facet that has 1 corner"},
        {"loose-vertex.stl", StlText("vertex 0 0 0\n" + Facet(kCorners)), "line 2 has a vertex outside a facet"},
        {"outside.stl", StlText(Facet(kCorners)) + Facet(kCorners), "line 10 stands outside a solid"},
        {"glued.stl", StlText(Facet("vertex 0 0 0\nvertex0 1 0 0\nvertex 0 1 0\n")), "line 5 is no STL statement"},
        {"comma.stl", StlText(Facet("vertex 0,5 0 0\nvertex 1 0 0\nvertex 0 1 0\n")),
         "line 4 has a vertex that is no finite point"},
        {"hex.stl", StlText(Facet("vertex 0x10 0 0\nvertex 1 0 0\nvertex 0 1 0\n")), "line 4 has a vertex that is"},
        {"beyond-float.stl", StlText(Facet("vertex 1e39 0 0\nvertex 1 0 0\nvertex 0 1 0\n")), "line 4 has a vertex"},
        {"nan-normal.stl", StlText(Facet(kCorners, "nan 0 1")), "line 2 has a facet normal that is no finite vector"},
        {"short-normal.stl", StlText(Facet(kCorners, "0 1")), "line 2 has a facet normal that is no finite vector"},
        {"no-stl.stl", "neither text nor facets", "it is neither a binary STL file nor STL text"},
    };
    for (const Case& c : cases)
        ExpectRefused(c.name, c.bytes, c.reason);
}

// The names of the solids (geodes) of a graph, and its vertices, in order.
class StlParts : public osg::NodeVisitor {
public:
    StlParts() : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN) {}
    void apply(osg::Geode& geode) override
    {
        names.push_back(geode.getName());
        for (unsigned int i = 0; i < geode.getNumDrawables(); ++i)
            if (const osg::Geometry* geometry = geode.getDrawable(i)->asGeometry())
                if (const auto* array = dynamic_cast<const osg::Vec3Array*>(geometry->getVertexArray()))
                    vertices.insert(vertices.end(), array->begin(), array->end());
    }
    std::vector<std::string> names;
    std::vector<osg::Vec3> vertices;
};

// What the reader reads as the file means it opens as that.
TEST_F(HostileModels, StlFilesThatTheReaderTakesOpenWithTheirFacets)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> solids;
        std::vector<float> heights;  // of the facets, sorted
    };
    const std::string bare = "facet normal 0 0 1\nvertex 0 0 2\nvertex 1 0 2\nvertex 0 1 2\n";
    const std::vector<Case> cases = {
        {"binary.stl", BinaryStl(3, 3, "solid but binary"), {""}, {0, 1, 2}},
        {"trailing.stl", BinaryStl(2, 2) + "trailing bytes", {""}, {0, 1}},
        // Without the lines the reader passes over, and with lines it does
        // not know.
        {"bare.stl", "solid bare\n" + bare + "color 1 0 0\n" + Facet(kCorners) + "endsolid\n", {"bare"}, {0, 2}},
        {"two-solids.stl",
         StlText(Facet(kCorners)) + "\n  solid second  \n" + bare + "endsolid second\n",
         {"hostile", "second"},
         {0, 2}},
        {"unclosed.stl", "solid open\n" + Facet(kCorners), {"open"}, {0}},
        // As a text editor saves UTF-8, behind a byte-order mark.
        {"marked.stl", "\xEF\xBB\xBF" + StlText(Facet(kCorners)), {"hostile"}, {0}},
    };
    for (const Case& c : cases) {
        Write(Path(c.name), c.bytes);
        std::string fault;
        std::vector<std::string> skipped;
        osg::ref_ptr<osg::Node> root = vk::CMeshIntake::ReadModel(Path(c.name).c_str(), &fault, &skipped);
        ASSERT_TRUE(root.valid()) << c.name << ": " << fault;
        std::vector<float> heights;
        for (const modeltest::Triangle& t : modeltest::Triangles(*root))
            heights.push_back(float(t[0][2]) / 1000);
        EXPECT_EQ(c.heights, heights) << c.name;
        StlParts parts;
        root->accept(parts);
        EXPECT_EQ(c.solids, parts.names) << c.name;
    }
    // Many facets open whole and at once: the reader's mesh optimiser, whose
    // time grows with the square of the facets, is left out.
    modeltest::MakeMeshFiles(MODELS_MESH_SCRIPT, {"hugestl:" + Path("huge.stl")});
    {
        std::string fault;
        std::vector<std::string> skipped;
        osg::ref_ptr<osg::Node> huge = vk::CMeshIntake::ReadModel(Path("huge.stl").c_str(), &fault, &skipped);
        ASSERT_TRUE(huge.valid()) << fault;
        EXPECT_EQ(2000000u, modeltest::Triangles(*huge).size());
    }
    // The numbers as the file writes them, as the reader reads them.
    Write(Path("written.stl"), StlText(Facet("vertex 1.5e-3 -2E+1 +.25\nvertex 1. 0 0\nvertex 0 1 0\n", "+0 -0 1e0")));
    std::string fault;
    std::vector<std::string> skipped;
    osg::ref_ptr<osg::Node> written = vk::CMeshIntake::ReadModel(Path("written.stl").c_str(), &fault, &skipped);
    ASSERT_TRUE(written.valid()) << fault;
    StlParts parts;
    written->accept(parts);
    EXPECT_NE(parts.vertices.end(),
              std::find(parts.vertices.begin(), parts.vertices.end(), osg::Vec3(0.0015f, -20, 0.25f)));
}

// 100,000 groups, each the only child of the one before.
std::string NestedGroups(const std::string& leaf, const std::string& open, const std::string& close)
{
    std::string text = "#Ascii Scene\n#Version 161\n#Generator OpenSceneGraph 3.6.5\n\n";
    for (int i = 0; i < 100000; ++i)
        text += "osg::Group " + open + " UniqueID " + std::to_string(1000 + i) + " Children 1 " + open + "\n";
    text += leaf;
    for (int i = 0; i < 100000; ++i)
        text += close + "\n" + close + "\n";
    return text;
}

// A reserve of what a list claims fails under the memory limit before the
// list is read; without the limit the read finds the list short.
const char* const kClaimsTooMuch =
    "there is not enough memory for what it claims to hold|a list claims more elements than its block holds|"
    "it ends in the middle of an object";

// A name whose quotes never close, where the file ends.
std::string Unterminated(const std::string& text)
{
    const std::string named = Replaced(text, "UniqueID 1 \n", "UniqueID 1 \n  Name \"never closed");
    return named.substr(0, named.find("never closed") + 12);
}

// An entry that OpenSceneGraph would hand to the geometry as a null.
const char* const kNoPrimitiveSet = "a geometry in it has a primitive set that cannot be read";

TEST_F(HostileModels, OsgtScenesThatLieAboutTheirShapeAreRefused)
{
    const std::string leaf = m_text.substr(m_text.find("osg::Geode"));
    const std::string drawArrays =
        "osg::DrawArrays {\n          UniqueID 3 \n          Mode TRIANGLES \n"
        "          Count 3 \n        }";
    struct Case {
        const char* name;
        std::string text;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"old-syntax.osgt", Replaced(m_text, drawArrays, "DrawElementsUInt GL_TRIANGLES 3 { 0 1 2 }"), kNoPrimitiveSet},
        {"unknown-class.osgt", Replaced(m_text, "osg::DrawArrays {", "osg::DrawBogus {"), kNoPrimitiveSet},
        {"null-entry.osgt", Replaced(m_text, drawArrays, "NULL"), kNoPrimitiveSet},
        {"other-kind.osgt", Replaced(m_text, "osg::DrawArrays {", "osg::Vec3Array {"), kNoPrimitiveSet},
        {"abstract-class.osgt", Replaced(m_text, "osg::DrawArrays {", "osg::PrimitiveSet {"), kNoPrimitiveSet},
        // The number of the geometry itself, which the stream hands back.
        {"earlier-object.osgt", Replaced(m_text, "UniqueID 3 ", "UniqueID 2 "), kNoPrimitiveSet},
        {"huge-vector.osgt", Replaced(m_text, "vector 3 {\n            0 0 0", "vector 400000000 {\n            0 0 0"),
         kClaimsTooMuch},
        {"huge-list.osgt", Replaced(m_text, "PrimitiveSetList 2 {", "PrimitiveSetList 2000000000 {"), kClaimsTooMuch},
        {"unterminated.osgt", Unterminated(m_text), "it ends in the middle of a text"},
        {"deep.osgt", NestedGroups(leaf, "{", "}"), "its objects are nested more than 256 levels deep"},
        {"deep-without-brackets.osgt", NestedGroups(leaf, "X", "X"), "\"{\" is expected where \"X\" stands"},
        {"draw-past.osgt", Replaced(m_text, "Count 3", "Count 3000000"),
         "osg::Geometry has a primitive set that reaches past its 3 vertices"},
        {"draw-before.osgt",
         Replaced(m_text, "Mode TRIANGLES \n          Count 3", "Mode TRIANGLES \n          First -5 Count 3"),
         "has a primitive set that reaches past its 3 vertices"},
        {"elements-past.osgt", Replaced(m_text, "0 2 1", "0 2 7"), "has a primitive set that reaches past its 3"},
        {"infinite.osgt", Replaced(m_text, "1 0 0 \n", "1e39 0 0 \n"), "has a vertex that is no finite point"},
        {"short-normals.osgt",
         Replaced(m_text, "vector 3 {\n            0 0 1 \n            0 0 1 ", "vector 2 {\n            0 0 1 "),
         "has an array that is shorter than what it is drawn for"},
    };
    for (const Case& c : cases)
        ExpectRefused(c.name, c.text, c.reason);
}

// The offset of the bytes in the file, which must be there.
size_t Find(const std::string& bytes, const std::string& what)
{
    const size_t at = bytes.find(what);
    EXPECT_NE(std::string::npos, at);
    return at == std::string::npos ? 0 : at;
}

std::string WithNumber(std::string bytes, size_t at, uint32_t value)
{
    std::memcpy(&bytes[at], &value, sizeof value);
    return bytes;
}

TEST_F(HostileModels, OsgbScenesThatLieAboutTheirShapeAreRefused)
{
    // The first vertex array's three vertices, the primitive set list's
    // count before its first entry, and that entry's block, whose last
    // number is the count of vertices it draws.
    const float corners[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const size_t vertices = Find(m_binary, std::string(reinterpret_cast<const char*>(corners), sizeof corners));
    const std::string drawArrays = std::string("\x0f\x00\x00\x00", 4) + "osg::DrawArrays";
    const size_t list = Find(m_binary, drawArrays);
    int64_t block = 0;
    std::memcpy(&block, &m_binary[list + drawArrays.size()], sizeof block);
    const size_t drawnCount = list + drawArrays.size() + size_t(block) - 4;
    // The geode's count of drawables stands before the block that holds them.
    const size_t drawables = Find(m_binary, std::string("\x0d\x00\x00\x00", 4) + "osg::Geometry") - 12;

    osg::ref_ptr<osg::Group> deep = new osg::Group;
    osg::Group* inner = deep.get();
    for (int i = 0; i < 600; ++i) {
        osg::ref_ptr<osg::Group> child = new osg::Group;
        inner->addChild(child.get());
        inner = child.get();
    }
    inner->addChild(Triangle().get());
    ASSERT_TRUE(osgDB::writeNodeFile(*deep, Path("deep.osgb")));
    // OpenSceneGraph writes a null entry as the class name NULL.
    osg::ref_ptr<osg::Geode> nullEntry = Triangle();
    nullEntry->getDrawable(0)->asGeometry()->getPrimitiveSetList()[0] = nullptr;
    ASSERT_TRUE(osgDB::writeNodeFile(*nullEntry, Path("null-entry.osgb")));
    // An object's number follows its class name and its block's size.
    const std::string geometryName = std::string("\x0d\x00\x00\x00", 4) + "osg::Geometry";
    uint32_t geometryNumber = 0;
    std::memcpy(&geometryNumber, &m_binary[Find(m_binary, geometryName) + geometryName.size() + 8],
                sizeof geometryNumber);

    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"huge-vector.osgb", WithNumber(m_binary, vertices - 4, 400000000), kClaimsTooMuch},
        {"huge-children.osgb", WithNumber(m_binary, drawables, 100000),
         "a list claims more elements than its block holds"},
        {"huge-list.osgb", WithNumber(m_binary, list - 4, 2000000000),
         "there is not enough memory for what it claims to hold|a text claims more bytes than the file holds|"
         "it ends in the middle of an object"},
        {"unknown-class.osgb", Replaced(m_binary, "osg::DrawArrays", "osg::DrawArrayz"), kNoPrimitiveSet},
        {"other-kind.osgb", Replaced(m_binary, "osg::DrawArrays", "osg::Vec4dArray"), kNoPrimitiveSet},
        {"earlier-object.osgb", WithNumber(m_binary, list + drawArrays.size() + 8, geometryNumber), kNoPrimitiveSet},
        {"null-entry.osgb", "", kNoPrimitiveSet},
        {"draw-past.osgb", WithNumber(m_binary, drawnCount, 3000000), "has a primitive set that reaches past its 3"},
        {"block-past.osgb", WithNumber(m_binary, list + drawArrays.size(), 0x7fffffff),
         "a block claims more bytes than hold it"},
        {"deep.osgb", "", "its objects are nested more than 256 levels deep"},
    };
    for (const Case& c : cases)
        ExpectRefused(c.name, c.bytes, c.reason);
}

// Every file cut short anywhere before its last bracket (the text's last
// line end is no part of the scene) is refused, all in one child.
TEST_F(HostileModels, ScenesCutShortAnywhereAreRefused)
{
    for (const std::string& name : {std::string("base.osgt"), std::string("base.osgb")}) {
        const std::string whole = name == "base.osgt" ? m_text.substr(0, m_text.rfind('}') + 1) : m_binary;
        const std::string path = Path("cut-" + name);
        const qvltest::ChildOutcome child = qvltest::RunLimitedChild([&] {
            std::string loaded;
            for (size_t size = 0; size < whole.size(); ++size) {
                Write(path, whole.substr(0, size));
                Ref<vk::IData> data;
                if (MeshIntake()->LoadData(path.c_str(), data.OutParam()) >= 0)
                    loaded += " " + std::to_string(size);
            }
            return loaded;
        });
        EXPECT_TRUE(child.finished) << name << " ends by signal " << child.signal;
        EXPECT_EQ("", child.output) << name << " loads when cut to these sizes";
        Ref<vk::IData> data;
        EXPECT_EQ(0, MeshIntake()->LoadData(Path(name).c_str(), data.OutParam())) << name;
    }
}

}  // namespace
