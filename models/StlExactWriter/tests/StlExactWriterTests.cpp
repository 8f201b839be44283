// The exact STL writer over models made by the real factory, and over a
// stone that the MME loader read, checked against OpenSceneGraph's reader.
#include "ModelGraphs.h"
#include "PolyIntake.h"
#include "StlExactWriter.h"
#include "TriModelFactory.h"

#include <vk/ITriModel.h>

#include <FileSizeLimit.h>
#include <FixedProxy.h>
#include <ScratchFolder.h>

#include <osg/Geode>
#include <osg/Group>
#include <osgDB/ReadFile>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

using qvl::Ref;

namespace {

// The factory hands out an ITriModel while SaveData takes an IData, so the model is asked for its
// other interface. The raw out pointer goes into a Ref, which keeps the reference for the caller.
Ref<vk::IData> Model(osg::Node* node)
{
    Ref<vk::ITriModel> model = modeltest::MakeModel(node);
    Ref<vk::IData> data;
    model->QueryInterface(vk::IData::IID(), reinterpret_cast<void**>(data.OutParam()));
    return data;
}

// Stores the points as Vec3dArray, the one vertex type Format accepts. The geometry has no
// primitive set yet; a test adds its own, and one without any still counts as a geometry.
osg::ref_ptr<osg::Geometry> Geometry(std::vector<osg::Vec3d> points)
{
    osg::ref_ptr<osg::Geometry> geometry = new osg::Geometry;
    geometry->setVertexArray(new osg::Vec3dArray(points.begin(), points.end()));
    return geometry;
}

// The new set has no other owner than the returned ref_ptr, so callers pass .get() to
// addPrimitiveSet within the same expression, where the geometry takes its own reference before
// the temporary goes.
osg::ref_ptr<osg::DrawElementsUInt> Elements(GLenum mode, std::vector<unsigned int> indices)
{
    return new osg::DrawElementsUInt(mode, indices.begin(), indices.end());
}

// Builds group, geode and geometry, nested in that order; later code relies on child 0 being the
// geode. The geode holds a reference to the geometry, so the caller may drop its own once this
// returns.
osg::ref_ptr<osg::Group> Scene(osg::Geometry* geometry)
{
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->addDrawable(geometry);
    osg::ref_ptr<osg::Group> root = new osg::Group;
    root->addChild(geode.get());
    return root;
}

// Runs the whole path of a save and returns SaveData's status. The temporary from Model lives to
// the end of the return expression, so the raw pointer stays valid during the call.
int Save(const std::string& path, osg::Node* root)
{
    Ref<vk::CStlExactWriter> writer;
    vk::CStlExactWriter::GetInstance(&writer);
    return writer->SaveData(path.c_str(), Model(root).Get());
}

// The vertex lines of the file, one string per facet.
std::vector<std::string> Facets(const std::string& text)
{
    std::vector<std::string> facets;
    std::istringstream lines(text);
    std::string line, current;
    while (std::getline(lines, line)) {
        // Searching backwards from position 0 can match at the start of the line alone, so this is
        // a prefix test; substr(7) then drops "vertex " and leaves the three numbers.
        if (line.rfind("vertex ", 0) == 0)
            current += (current.empty() ? "" : " | ") + line.substr(7);
        // A facet is stored when its closing line comes, so one cut off before "endfacet" is not
        // counted.
        if (line == "endfacet") {
            facets.push_back(current);
            current.clear();
        }
    }
    return facets;
}

// Indices 0 to 6 are valid and 7 is the first one past the end. The first five points print as
// short whole numbers; the last two exercise the number format: 1/3 needs all 16 digits, while
// 1e-5 and -2.5e16 fall outside the range that general notation writes without an exponent.
const std::vector<osg::Vec3d> kPoints = {
    {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 0, 0}, {0.1, -2, 123456.75}, {1.0 / 3, 1e-5, -2.5e16}};

TEST(StlExactWriter, WritesOneFacetPerTriangleOfEveryPrimitiveSet)
{
    qvltest::ScratchFolder scratch("stl");
    struct Case {
        const char* what;
        GLenum mode;
        std::vector<unsigned int> indices;
        // The expected corners in the order they are written, in the form Facets returns; an empty
        // list stands for a file without facets.
        std::vector<std::string> facets;
        // Polygons of other than three corners are told of once each.
        int warnings = 0;
    };
    // In the list of seven indices the loop takes triangles at 0 and 3 and stops at 6, as 6 + 2 is
    // not below 7, so the last index is dropped. In the strip of five the second triangle, 1 2 3,
    // is written as 2 1 3 to keep the turn. The quadrilateral 0 1 3 2 becomes the fan 0 1 3 and 0
    // 3 2.
    const std::vector<Case> cases = {
        {"triangle list with a stray index",
         GL_TRIANGLES,
         {0, 1, 2, 1, 3, 2, 4},
         {"0 0 0 | 1 0 0 | 0 1 0", "1 0 0 | 1 1 0 | 0 1 0"}},
        {"strip of five",
         GL_TRIANGLE_STRIP,
         {0, 1, 2, 3, 4},
         {"0 0 0 | 1 0 0 | 0 1 0", "0 1 0 | 1 0 0 | 1 1 0", "0 1 0 | 1 1 0 | 2 0 0"}},
        {"strip of two", GL_TRIANGLE_STRIP, {0, 1}, {}},
        {"convex quadrilateral", GL_POLYGON, {0, 1, 3, 2}, {"0 0 0 | 1 0 0 | 1 1 0", "0 0 0 | 1 1 0 | 0 1 0"}, 1},
        {"triangle as a polygon", GL_POLYGON, {0, 1, 2}, {"0 0 0 | 1 0 0 | 0 1 0"}, 0},
        {"full precision", GL_TRIANGLES, {5, 6, 2}, {"0.1 -2 123456.75 | 0.3333333333333333 1e-05 -2.5e+16 | 0 1 0"}},
    };
    for (const Case& c : cases) {
        osg::ref_ptr<osg::Geometry> geometry = Geometry(kPoints);
        geometry->addPrimitiveSet(Elements(c.mode, c.indices).get());
        const std::string path = (scratch / "model.stl").string();
        testing::internal::CaptureStdout();
        const int saved = Save(path, Scene(geometry.get()).get());
        // The capture ends before the first ASSERT, which would otherwise leave the test with
        // standard output still redirected.
        const std::string out = testing::internal::GetCapturedStdout();
        ASSERT_EQ(0, saved) << c.what;
        size_t warnings = 0;
        for (size_t at = out.find("Warning: model is not triangulated!\n"); at != std::string::npos;
             at = out.find("Warning: model is not triangulated!\n", at + 1))
            ++warnings;
        EXPECT_EQ(size_t(c.warnings), warnings) << c.what << "\n" << out;
        const std::string text = modeltest::ReadFile(path);
        EXPECT_EQ(0u, text.rfind("solid 0\n", 0)) << c.what;
        // The closing text is 11 characters with its leading newline, and no newline follows it.
        // For the strip of two, that newline is the one ending "solid 0".
        EXPECT_EQ("\nendsolid 0", text.substr(text.size() - 11)) << c.what;
        EXPECT_EQ(c.facets, Facets(text)) << c.what;
    }
}

TEST(StlExactWriter, NormalsComeFromTheWrittenCornersAndDegenerateOnesAreUnset)
{
    qvltest::ScratchFolder scratch("normals");
    // Points 1 and 3 coincide, so a triangle using both has no area.
    osg::ref_ptr<osg::Geometry> geometry = Geometry({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}});
    geometry->addPrimitiveSet(new osg::DrawArrays(GL_TRIANGLES, 0, 3));
    // The cross products add up to 0 against a perimeter of 2, so the squared length does not
    // exceed 1e-22 * 4 and the normal is left unset.
    geometry->addPrimitiveSet(Elements(GL_TRIANGLES, {0, 1, 3}).get());
    // The first triangle with two corners exchanged, which must turn its normal from 0 0 1 to 0 0
    // -1.
    geometry->addPrimitiveSet(Elements(GL_TRIANGLES, {0, 2, 1}).get());
    const std::string path = (scratch / "normals.stl").string();
    ASSERT_EQ(0, Save(path, Scene(geometry.get()).get()));
    const std::string text = modeltest::ReadFile(path);
    std::istringstream lines(text);
    std::vector<std::string> normals;
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("facet normal ", 0) == 0)
            normals.push_back(line.substr(13));
    EXPECT_EQ((std::vector<std::string>{"0 0 1", "1e+300 1e+300 1e+300", "0 0 -1"}), normals);
}

TEST(StlExactWriter, RefusesWhatItCannotWriteWholeAndLeavesTheFileAlone)
{
    qvltest::ScratchFolder scratch("refusals");
    const std::string path = (scratch / "kept.stl").string();
    {
        // The stream is a temporary, so the text is flushed and the file closed at the end of this
        // statement, before a save looks at it.
        std::ofstream(path) << "earlier";
    }

    // A good triangle set comes before the one under test, so a writer that checked sets while
    // writing them would already have produced a facet when it met the bad one.
    auto withSet = [](osg::PrimitiveSet* set) {
        osg::ref_ptr<osg::Geometry> geometry = Geometry(kPoints);
        geometry->addPrimitiveSet(new osg::DrawArrays(GL_TRIANGLES, 0, 3));
        geometry->addPrimitiveSet(set);
        return Scene(geometry.get());
    };
    osg::ref_ptr<osg::Geometry> single = new osg::Geometry;
    // Three single-precision vertices under a valid triangle set: the vertex type is the sole
    // reason for the refusal.
    single->setVertexArray(new osg::Vec3Array(3));
    single->addPrimitiveSet(new osg::DrawArrays(GL_TRIANGLES, 0, 3));
    osg::ref_ptr<osg::Group> two = withSet(new osg::DrawArrays(GL_TRIANGLES, 0, 3));
    // The second geometry has no primitive sets, yet it makes the count two, as the extractor
    // counts geometries and not facets.
    two->addChild(Scene(Geometry(kPoints).get()).get());
    osg::ref_ptr<osg::Group> shape = withSet(new osg::DrawArrays(GL_TRIANGLES, 0, 3));
    shape->getChild(0)->asGeode()->addDrawable(new modeltest::Marker);

    struct Case {
        const char* what;
        osg::ref_ptr<osg::Group> scene;
        int result;
    };
    const std::vector<Case> cases = {
        {"a fan after triangles", withSet(new osg::DrawArrays(GL_TRIANGLE_FAN, 0, 4)), qvl::STATUS_NOT_SUPPORTED},
        {"quads", withSet(new osg::DrawArrays(GL_QUADS, 0, 4)), qvl::STATUS_NOT_SUPPORTED},
        {"an index past the vertices", withSet(Elements(GL_TRIANGLES, {0, 1, 7}).get()), qvl::STATUS_NOT_SUPPORTED},
        {"single-precision vertices", Scene(single.get()), qvl::STATUS_NOT_SUPPORTED},
        {"two geometries", two, qvl::STATUS_NOT_SUPPORTED},
        {"no geometry", osg::ref_ptr<osg::Group>(new osg::Group), qvl::STATUS_NOT_SUPPORTED},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(c.result, Save(path, c.scene.get())) << c.what;
        // Refused without a word.
        EXPECT_EQ("", testing::internal::GetCapturedStdout()) << c.what;
        // Each of these refusals returns before ReplaceFile is called, so the earlier text must
        // still be there.
        EXPECT_EQ("earlier", modeltest::ReadFile(path)) << c.what;
    }
    // A drawable that is no geometry does not count.
    EXPECT_EQ(0, Save((scratch / "shape.stl").string(), shape.get()));

    Ref<vk::CStlExactWriter> writer;
    vk::CStlExactWriter::GetInstance(&writer);
    // The check lines name the writer as its callers know it.
    testing::internal::CaptureStdout();
    // The model is a good one here, so the null path alone trips the check.
    EXPECT_EQ(qvl::STATUS_PRECONDITION, writer->SaveData(nullptr, Model(shape.get()).Get()));
    EXPECT_EQ(0u, testing::internal::GetCapturedStdout().find("QVL_CHECK_PRECOND: [StlExactWriter:"));
    // With null data no interface is asked for, the model reference stays empty and the second
    // check returns.
    EXPECT_EQ(qvl::STATUS_PRECONDITION, writer->SaveData(path.c_str(), nullptr));
    // A missing folder means the new file cannot be created, which SaveData reports as
    // STATUS_FAIL, apart from the STATUS_FILE_ERROR of a write that breaks off.
    EXPECT_EQ(qvl::STATUS_FAIL, Save((scratch / "no folder" / "x.stl").string(), shape.get()));
}

TEST(StlExactWriter, ASaveThatRunsOutOfRoomKeepsTheOldFileAndSaysSo)
{
    qvltest::ScratchFolder scratch("full");
    const std::string path = (scratch / "stone.stl").string();
    {
        std::ofstream(path) << "solid earlier";
    }
    osg::ref_ptr<osg::Geometry> geometry = Geometry(kPoints);
    std::vector<unsigned int> indices;
    // Each facet takes more than 100 bytes with these long coordinates, so 400 of them pass 40,000
    // bytes, well over the limit of 16 * 1024 = 16,384 set below.
    for (int i = 0; i < 400; ++i)
        indices.insert(indices.end(), {5, 6, 2});
    geometry->addPrimitiveSet(Elements(GL_TRIANGLES, indices).get());
    osg::ref_ptr<osg::Group> scene = Scene(geometry.get());

    int result = 0;
    testing::internal::CaptureStdout();
    {
        // The limit is confined to this block, because the later save of the same scene has to
        // succeed.
        qvltest::FileSizeLimit limit(16 * 1024);
        ASSERT_TRUE(limit.Active());
        result = Save(path, scene.get());
    }
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(qvl::STATUS_FILE_ERROR, result);
    EXPECT_NE(std::string::npos, out.find("Cannot write file \"" + path + "\"")) << out;
    EXPECT_EQ("solid earlier", modeltest::ReadFile(path));
    size_t files = 0;
    // exists() adds 1 or 0 for each entry, and the old model itself accounts for the one expected.
    for (const auto& entry : std::filesystem::directory_iterator(scratch.Path()))
        files += entry.exists();
    EXPECT_EQ(1u, files) << "no temporary is left beside the model";

    // With room the same save replaces the file whole.
    ASSERT_EQ(0, Save(path, scene.get()));
    EXPECT_EQ(400u, Facets(modeltest::ReadFile(path)).size());
}

// A stone that the MME loader read from a file that make_mme.py wrote.
Ref<vk::IData> LoadMme(const std::string& path, const std::string& scenario)
{
    modeltest::MakeMme(path, scenario);
    Ref<vk::CTriModelFactory> factory;
    vk::CTriModelFactory::GetInstance(&factory);
    Ref<vk::CPolyIntake> intake;
    vk::CPolyIntake::GetInstance(&intake);
    // The loader gets its factory through a named import, which has to be in place before LoadData
    // and is released again after it, so each call sets it anew.
    intake->SetImport("TriModelFactory", testing_support::ProxyOf(factory.Get()).Get());
    Ref<vk::IData> data;
    // An ASSERT cannot be used in a function that returns a value, so a failed load is recorded
    // here and callers check the result for null before going on.
    EXPECT_EQ(0, intake->LoadData(path.c_str(), data.OutParam())) << scenario;
    intake->ReleaseImports();
    return data;
}

// What admesh prints when it checks the file, and its exit status.
std::string Admesh(const std::string& path, int* status)
{
    std::string report;
    // Error output is merged into the report, so a failing test also shows why the command did not
    // run.
    std::FILE* pipe = ::popen(("admesh '" + path + "' 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        *status = -1;
        return report;
    }
    char buffer[4096];
    // Reads until the pipe is at its end; the last block may be shorter than the buffer, so n
    // bytes are appended. Closing comes after that and waits for the command.
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        report.append(buffer, n);
    *status = ::pclose(pipe);
    return report;
}

// The number after "name :" in admesh's report, -1 when it is not there.
long ReportValue(const std::string& report, const std::string& name)
{
    // The name goes into the pattern unescaped, so it must hold no regex characters. For "Number
    // of parts : 1" the group captures "1".
    const std::regex line(name + R"(\s*:\s*(-?\d+))");
    std::smatch match;
    // A missing line gives -1, which matches neither an expected 0 nor an expected count, so a
    // changed report fails the test instead of passing unnoticed.
    return std::regex_search(report, match, line) ? std::stol(match[1]) : -1;
}

TEST(StlExactWriter, AnMmeStoneOpensAgainAsTheSameSurface)
{
    qvltest::ScratchFolder scratch("mme");
    Ref<vk::IData> data = LoadMme((scratch / "cube.mme").string(), "cube");
    ASSERT_NE(nullptr, data.Get());

    const std::string stl = (scratch / "cube.stl").string();
    Ref<vk::CStlExactWriter> writer;
    vk::CStlExactWriter::GetInstance(&writer);
    ASSERT_EQ(0, writer->SaveData(stl.c_str(), data.Get()));

    // Twelve triangles whose outward normals OpenSceneGraph's reader keeps.
    osg::ref_ptr<osg::Node> read = osgDB::readNodeFile(stl);
    ASSERT_NE(nullptr, read.get());
    const std::string text = modeltest::ReadFile(stl);
    EXPECT_EQ(12u, Facets(text).size());
    osg::BoundingSphere bound = read->getBound();
    // The reader keeps single-precision coordinates, hence a tolerance and not an exact
    // comparison.
    EXPECT_NEAR(0.5, bound.center().x(), 1e-6);
    EXPECT_NEAR(0.5, bound.center().z(), 1e-6);
    std::istringstream lines(text);
    int outward = 0;
    for (std::string line; std::getline(lines, line);) {
        double x, y, z;
        // All three numbers are read from normal lines alone. A unit normal along an axis, such as
        // 0 0 -1, sums to exactly 1, while an unset one gives about 3e300 and is not counted.
        if (std::sscanf(line.c_str(), "facet normal %lf %lf %lf", &x, &y, &z) == 3)
            outward += std::abs(x) + std::abs(y) + std::abs(z) == 1.0;
    }
    EXPECT_EQ(12, outward);
}

TEST(StlExactWriter, AdmeshReadsAnMmeStoneAsAClosedSurfaceOfItsFanTriangles)
{
    qvltest::ScratchFolder scratch("admesh");
    for (const char* scenario : {"cube", "gem"}) {
        Ref<vk::IData> data = LoadMme((scratch / (std::string(scenario) + ".mme")).string(), scenario);
        ASSERT_NE(nullptr, data.Get()) << scenario;
        Ref<vk::ITriModel> model;
        data->QueryInterface(vk::ITriModel::IID(), reinterpret_cast<void**>(model.OutParam()));
        osg::Node* root = nullptr;
        model->GetNode(&root);
        // Follows the fixed nesting of group, geode and drawable to the geometry that the writer
        // will find, so the expected count comes from the model itself and not from the written
        // file.
        const osg::Geometry* geometry = root->asGroup()->getChild(0)->asGeode()->getDrawable(0)->asGeometry();
        long fan = 0;
        // A face of n corners is written as a fan of n - 2 triangles, so one with four corners
        // adds 2. The conversion to long comes before the subtraction, which keeps it signed.
        for (unsigned int i = 0; i < geometry->getNumPrimitiveSets(); ++i)
            fan += long(geometry->getPrimitiveSet(i)->getNumIndices()) - 2;

        const std::string stl = (scratch / (std::string(scenario) + ".stl")).string();
        Ref<vk::CStlExactWriter> writer;
        vk::CStlExactWriter::GetInstance(&writer);
        ASSERT_EQ(0, writer->SaveData(stl.c_str(), data.Get())) << scenario;

        int status = 0;
        const std::string report = Admesh(stl, &status);
        EXPECT_EQ(0, status) << report;
        // Equality shows that no facet was lost or doubled on the way to the file.
        EXPECT_EQ(fan, ReportValue(report, "Number of facets")) << scenario << "\n" << report;
        // One closed part that admesh had nothing to mend in: no hole, no
        // facet turned the wrong way, no normal that disagrees with its corners.
        for (const char* clean : {"Total disconnected facets", "Degenerate facets", "Edges fixed", "Facets added",
                                  "Facets reversed", "Backwards edges", "Normals fixed"})
            EXPECT_EQ(0, ReportValue(report, clean)) << scenario << ": " << clean << "\n" << report;
        EXPECT_EQ(1, ReportValue(report, "Number of parts")) << scenario << "\n" << report;
    }
}

}  // namespace
