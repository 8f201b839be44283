// Models written and read through OpenSceneGraph's own readers and writers.
#include "MeshFiles.h"
#include "MeshIntake.h"
#include "ModelGraphs.h"
#include "ObjText.h"
#include "TriModelFactory.h"

#include <vk/ITriModel.h>

#include <CommaLocale.h>
#include <FileSizeLimit.h>
#include <ScratchFolder.h>
#include <ServiceTestDoubles.h>

#include <osg/Texture2D>
#include <osg/ValueObject>
#include <osgDB/ReadFile>
#include <osgDB/ReaderWriter>
#include <osgDB/Registry>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

using qvl::Ref;

namespace {

using modeltest::MeshIntake;

// Turns a model into the IData view that SaveData takes. The returned Ref is a temporary in most
// calls below and lives until the end of the full expression, which covers the save.
Ref<vk::IData> AsData(vk::ITriModel* model)
{
    Ref<vk::IData> data;
    model->QueryInterface(vk::IData::IID(), reinterpret_cast<void**>(data.OutParam()));
    return data;
}

// Goes the other way, from a loaded data item to its scene graph. Gives null when the item has no
// ITriModel view. The pointer carries no reference of its own, so the caller keeps the data item
// while using the node.
osg::Node* NodeOf(vk::IData* data)
{
    Ref<vk::ITriModel> model;
    data->QueryInterface(vk::ITriModel::IID(), reinterpret_cast<void**>(model.OutParam()));
    osg::Node* node = nullptr;
    if (model.Get() != nullptr)
        model->GetNode(&node);
    return node;
}

// A data item that is no 3D model, such as a picture.
class CNoModel : public vk::IData, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CNoModel)
    int QueryInterface(const char* id, void** out) override
    {
        // ITriModel is not in the table, so asking for it fails. That is the one trait the save
        // test needs from this class.
        return qvl::QueryFromTable(
            id, out,
            {qvl::QueryPart<vk::IData>(vk::IData::IID(), this), qvl::QueryPart<vk::IData>(qvl::IObject::IID(), this),
             qvl::QueryPart<vk::IData>(qvl::IObjectBase::IID(), this)});
    }
    int GetName(qvl::IString**) override { return qvl::STATUS_NOT_IMPLEMENTED; }
    int SetName(const char*) override { return qvl::STATUS_NOT_IMPLEMENTED; }
    int GetType(qvl::IString**) override { return qvl::STATUS_NOT_IMPLEMENTED; }
    int GetController(qvl::IObject**) override { return qvl::STATUS_NOT_IMPLEMENTED; }
};

// An OpenSceneGraph plug-in of a format of its own whose reader and writer
// throw something that is no standard exception.
class CThrowingReaderWriter : public osgDB::ReaderWriter {
public:
    // The extension belongs to this plug-in alone, so a path ending in it is not taken by one of
    // the real formats.
    CThrowingReaderWriter() { supportsExtension("throwingmodel", "a format whose plug-in throws"); }
    const char* className() const override { return "CThrowingReaderWriter"; }
    // Throws an int, which a handler for std::exception does not catch. It does so for whatever
    // name it is given, so the plug-in must not stay registered after its test.
    ReadResult readNode(const std::string&, const Options*) const override { throw 7; }
    WriteResult writeNode(const osg::Node&, const std::string&, const Options*) const override { throw 7; }
};

// Makes an 8 by 8 RGB image of one shade, 8 x 8 x 3 = 192 equal bytes. The image is named
// original.png without such a file being written; tests look at that name to see whether a save
// renamed the image.
osg::ref_ptr<osg::Texture2D> Texture(unsigned char shade)
{
    osg::ref_ptr<osg::Image> image = new osg::Image;
    image->allocateImage(8, 8, 1, GL_RGB, GL_UNSIGNED_BYTE);
    std::fill(image->data(), image->data() + image->getTotalSizeInBytes(), shade);
    image->setFileName("original.png");
    return new osg::Texture2D(image.get());
}

// Saves one model under several names and loads each file back. Triangles come sorted, so formats
// that store them in another order still compare equal.
TEST(ModelFiles, ASavedModelLoadsAgainWithItsGeometryInEveryFormat)
{
    qvltest::ScratchFolder scratch("models");
    osg::ref_ptr<osg::Group> root = new osg::Group;
    root->addChild(modeltest::Tetrahedron().get());
    root->addChild(modeltest::Tetrahedron(4).get());
    Ref<vk::ITriModel> model = modeltest::MakeModel(root.get());
    const auto expected = modeltest::Triangles(*root);
    // Two tetrahedra of four faces each. Without this count, an empty result on both sides would
    // pass the comparisons below.
    ASSERT_EQ(8u, expected.size());

    // The name saved, and the file it lands in (an OBJ's blanks become "_").
    const std::pair<const char*, const char*> cases[] = {{"gem 12.osgt", "gem 12.osgt"},
                                                         {"gem 12.osgb", "gem 12.osgb"},
                                                         {"gem 12.obj", "gem_12.obj"},
                                                         {"gem 12.stl", "gem 12.stl"},
                                                         {"Upper.OSGT", "Upper.OSGT"}};
    for (const auto& [saved, name] : cases) {
        // The save is given the name as requested, while the checks and the load that follow use
        // the name on disk. These differ just for the OBJ with a blank.
        ASSERT_EQ(0, MeshIntake()->SaveData((scratch / saved).string().c_str(), AsData(model.Get()).Get())) << saved;
        const std::string path = (scratch / name).string();
        ASSERT_TRUE(std::filesystem::exists(path)) << name;
        Ref<vk::IData> loaded;
        ASSERT_EQ(0, MeshIntake()->LoadData(path.c_str(), loaded.OutParam())) << name;
        osg::Node* node = NodeOf(loaded.Get());
        ASSERT_NE(nullptr, node) << name;
        EXPECT_EQ(expected, modeltest::Triangles(*node)) << name;
        // A loaded graph is already numbered when LoadData returns, so its root has the id 0.
        EXPECT_EQ(0u, modeltest::IdOf(*node)) << name;

        Ref<vk::IFileData> file;
        loaded->QueryInterface(vk::IFileData::IID(), reinterpret_cast<void**>(file.OutParam()));
        Ref<qvl::IString> text;
        file->GetName(text.OutParam());
        // A loaded model is named after its file, extension included. For the OBJ that is the name
        // with the underscore, not the one passed to SaveData.
        EXPECT_STREQ(name, text->GetString());
        file->GetFileName(text.OutParam());
        EXPECT_EQ(path, text->GetString());
    }
}

// The same solid written by another program as OBJ, ASCII STL and binary STL
// opens in the coordinates that its files hold, whatever the format; saved
// by FacetDesk in any format, it opens again where it was, and an OBJ that
// FacetDesk writes holds those coordinates too.
TEST(ModelFiles, AModelOpensInTheCoordinatesOfItsFileWhicheverFormatOrProgramWroteIt)
{
    qvltest::ScratchFolder scratch("coordinates");
    const std::string from = (scratch / "from").string();
    std::filesystem::create_directories(from);
    modeltest::MakeMeshFiles(MODELS_MESH_SCRIPT, {"obj:" + from + "/wedge.obj", "stl:" + from + "/wedge.stl",
                                                  "binstl:" + from + "/binary-wedge.stl"});
    // The expected triangles come from the script itself and not from a file read here, so a
    // reader's mistake cannot slip into both sides of the comparison.
    const auto expected = modeltest::MeshFileTriangles(MODELS_MESH_SCRIPT);
    ASSERT_EQ(12u, expected.size());

    for (const char* written : {"wedge.obj", "wedge.stl", "binary-wedge.stl"}) {
        const std::string path = from + "/" + written;
        Ref<vk::IData> loaded;
        ASSERT_EQ(0, MeshIntake()->LoadData(path.c_str(), loaded.OutParam())) << written;
        EXPECT_EQ(expected, modeltest::Triangles(*NodeOf(loaded.Get()))) << written;

        // Three source files in four formats give twelve round trips. Each result is compared with
        // the script's triangles rather than with the first load.
        for (const char* format : {".obj", ".stl", ".osgt", ".osgb"}) {
            const std::string saved = (scratch / (std::string("saved-") + written + format)).string();
            ASSERT_EQ(0, MeshIntake()->SaveData(saved.c_str(), loaded.Get())) << written << " as " << format;
            Ref<vk::IData> again;
            ASSERT_EQ(0, MeshIntake()->LoadData(saved.c_str(), again.OutParam())) << written << " as " << format;
            EXPECT_EQ(expected, modeltest::Triangles(*NodeOf(again.Get()))) << written << " as " << format;
        }
    }

    // Another program reading the OBJ that FacetDesk wrote finds the
    // vertices where the first file had them.
    std::set<std::string> vertices;
    // Reads the written OBJ as plain text. A turn of the axes made on saving and undone on loading
    // would pass the round trips above, but it shows up here.
    std::istringstream obj(modeltest::ReadFile((scratch / "saved-wedge.stl.obj").string()));
    std::string line;
    while (std::getline(obj, line))
        if (line.rfind("v ", 0) == 0) {
            // The prefix test includes the blank, so lines starting with vn or vt are passed over;
            // substr(2) then leaves the three numbers.
            std::istringstream numbers(line.substr(2));
            double x, y, z;
            numbers >> x >> y >> z;
            std::ostringstream text;
            // Printing the parsed numbers again gives one spelling for equal values, such as 2.5
            // for 2.500000. The set then folds repeats: twelve triangles have 36 corners, but the
            // solid has 8 distinct ones.
            text << x << ' ' << y << ' ' << z;
            vertices.insert(text.str());
        }
    const std::set<std::string> original = {"0.5 1 1",   "2.5 1 1",    "2.5 2 1",    "0.5 2 1",
                                            "0.5 1 1.5", "2.5 1 1.25", "2.5 2 1.25", "0.5 2 1.5"};
    EXPECT_EQ(original, vertices);
}

// Under a user's locale that writes a decimal comma, an OBJ with decimals
// still opens where its file has it (OpenSceneGraph's reader would take
// "0.25" for 0), and FacetDesk writes its numbers with a decimal point.
TEST(ModelFiles, AnObjWithDecimalsReadsAndWritesTheCWayUnderAUsersLocale)
{
    qvltest::CommaLocale comma;
    // Without this check the test would pass under a locale with a decimal point and prove
    // nothing.
    ASSERT_TRUE(comma.Active());
    qvltest::ScratchFolder scratch("comma-obj");
    const std::string path = (scratch / "decimals.obj").string();
    const std::string obj = "v 0.25 1.5 -2.75\nv 1.5 0.25 0\nv 0 1.5 0.125\nf 1 2 3\n";
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before it is loaded.
    std::ofstream(path) << obj;
    // These values are sums of powers of two and are held exactly as float and as double, so the
    // triangles can be compared for equality.
    const double corners[3][3] = {{0.25, 1.5, -2.75}, {1.5, 0.25, 0}, {0, 1.5, 0.125}};
    const std::vector<modeltest::Triangle> expected = {modeltest::MakeTriangle(corners)};
    // The check that every OBJ passes before the reader sees it keeps the
    // numbers as the file holds them.
    std::string safe, error;
    ASSERT_TRUE(vk::MakeObjSafe(obj, &safe, &error)) << error;
    EXPECT_NE(std::string::npos, safe.find("v 0.25 1.5 -2.75\n")) << safe;

    Ref<vk::IData> loaded;
    ASSERT_EQ(0, MeshIntake()->LoadData(path.c_str(), loaded.OutParam()));
    EXPECT_EQ(expected, modeltest::Triangles(*NodeOf(loaded.Get())));
    for (const char* format : {".obj", ".stl"}) {
        const std::string saved = (scratch / (std::string("saved") + format)).string();
        ASSERT_EQ(0, MeshIntake()->SaveData(saved.c_str(), loaded.Get())) << format;
        // Looks at the text itself, because a file with 0,25 might still be read back by a reader
        // that follows the same locale.
        EXPECT_NE(std::string::npos, modeltest::ReadFile(saved).find("0.25")) << format;
        Ref<vk::IData> again;
        ASSERT_EQ(0, MeshIntake()->LoadData(saved.c_str(), again.OutParam())) << format;
        EXPECT_EQ(expected, modeltest::Triangles(*NodeOf(again.Get()))) << format;
    }
}

// Reading an STL may need reader options, but the registry's options are shared by the whole
// process. The test sets them to an empty string and to smooth, and expects the same geometry and
// an unchanged option string both times.
TEST(ModelFiles, AnStlReadKeepsTheRegistrysOwnOptionsAsTheyWere)
{
    qvltest::ScratchFolder scratch("options");
    osg::ref_ptr<osg::Group> root = new osg::Group;
    root->addChild(modeltest::Tetrahedron().get());
    Ref<vk::ITriModel> model = modeltest::MakeModel(root.get());
    const std::string path = (scratch / "gem.stl").string();
    ASSERT_EQ(0, MeshIntake()->SaveData(path.c_str(), AsData(model.Get()).Get()));

    osgDB::Registry* registry = osgDB::Registry::instance();
    // Holds a reference to the present options, since setOptions below replaces them and could
    // otherwise destroy the object that is put back at the end.
    osg::ref_ptr<osgDB::Options> before = registry->getOptions();
    for (const char* given : {"", "smooth"}) {
        registry->setOptions(new osgDB::Options(given));
        Ref<vk::IData> loaded;
        ASSERT_EQ(0, MeshIntake()->LoadData(path.c_str(), loaded.OutParam())) << given;
        EXPECT_EQ(modeltest::Triangles(*root), modeltest::Triangles(*NodeOf(loaded.Get()))) << given;
        EXPECT_EQ(given, registry->getOptions()->getOptionString());
    }
    registry->setOptions(before.get());
}

// Only the textures of the model's root are saved, in the order of their
// units (tex000 for unit 0, tex001 for unit 1); a drawable's texture and a
// child's are left as they are. An OBJ file's name takes "_" for its blanks,
// and the model itself loses its temporary nodes and names its root images
// after their side files.
TEST(ModelFiles, SavingWritesTheRootsTexturesBesideTheModelAndLeavesOutTemporaryNodes)
{
    struct Case {
        const char* name;
        const char* written;  // the model file as it lands in the folder
        std::vector<std::string> sideFiles;
        // OBJ materials carry only the textures of drawables.
        std::vector<std::string> referenced;
    };
    // The OBJ has a blank and an upper-case extension. The name with 50% holds the characters "%
    // g", which printf would take for a conversion if the path were used as a format. The osgb
    // case writes no side files because its images go inside the model.
    for (const Case& c : {Case{"My Gem.OBJ", "My_Gem.OBJ", {"My_Gem.tex000.jpg", "My_Gem.tex001.jpg"}, {}},
                          Case{"50% gem.osgt",
                               "50% gem.osgt",
                               {"50% gem.tex000.jpg", "50% gem.tex001.jpg"},
                               {"50% gem.tex000.jpg", "50% gem.tex001.jpg"}},
                          Case{"inline.osgb", "inline.osgb", {}, {}}}) {
        osg::ref_ptr<osg::Group> root = new osg::Group;
        osg::ref_ptr<osg::Texture2D> firstTexture = Texture(40), secondTexture = Texture(80),
                                     geometryTexture = Texture(200);
        root->getOrCreateStateSet()->setTextureAttribute(0, firstTexture.get());
        root->getOrCreateStateSet()->setTextureAttribute(1, secondTexture.get());
        osg::ref_ptr<osg::Geode> geode = modeltest::Tetrahedron();
        // This texture sits on the drawable and a later one on a child geode. Neither is in the
        // root's state set, so neither may get a side file or a new name.
        geode->getDrawable(0)->getOrCreateStateSet()->setTextureAttribute(0, geometryTexture.get());
        root->addChild(geode.get());
        osg::ref_ptr<osg::Geode> section = modeltest::Tetrahedron(9);
        section->setUserValue("NonRetentive", true);
        root->addChild(section.get());
        osg::ref_ptr<osg::Geode> kept = modeltest::Tetrahedron(20);
        // Carries the same mark with the value false and must stay: the value decides, not the
        // presence of the key.
        kept->setUserValue("NonRetentive", false);
        osg::ref_ptr<osg::Texture2D> geodeTexture = Texture(120);
        kept->getOrCreateStateSet()->setTextureAttribute(0, geodeTexture.get());
        root->addChild(kept.get());
        Ref<vk::ITriModel> model = modeltest::MakeModel(root.get());

        qvltest::ScratchFolder folder("save");
        const std::string path = (folder / c.name).string();
        ASSERT_EQ(0, MeshIntake()->SaveData(path.c_str(), AsData(model.Get()).Get())) << c.name;
        std::set<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
            if (entry.path().extension() == ".jpg")
                files.insert(entry.path().filename().string());
        EXPECT_EQ(std::set<std::string>(c.sideFiles.begin(), c.sideFiles.end()), files) << c.name;
        EXPECT_TRUE(std::filesystem::exists(folder / c.written)) << c.name;
        // The requested path exists exactly when the name was not changed; for the OBJ it must be
        // missing, or the model would have been written twice.
        EXPECT_EQ(std::string(c.name) == c.written, std::filesystem::exists(path)) << c.name;
        // The model refers to its side files by their bare names.
        std::string written;
        // Joins the contents of the files that are not images, so a reference is found whether it
        // stands in the model file or in a companion such as an OBJ's material file.
        for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
            if (entry.path().extension() != ".jpg")
                written += modeltest::ReadFile(entry.path().string());
        for (const std::string& side : c.referenced)
            EXPECT_NE(std::string::npos, written.find(side)) << side;

        // The model in memory has lost its temporary node, and its root's
        // images are named after their side files (inline ones keep their
        // names); the other images are untouched.
        EXPECT_EQ(2u, root->getNumChildren()) << c.name;
        EXPECT_EQ(kept.get(), root->getChild(1)) << c.name;
        const std::vector<osg::Texture2D*> rootTextures{firstTexture.get(), secondTexture.get()};
        for (size_t i = 0; i < rootTextures.size(); ++i) {
            const osg::Image* image = rootTextures[i]->getImage();
            // An empty sideFiles marks the inline case: the image keeps original.png and is told
            // to store itself inside the model. Otherwise image i has the name of side file i and
            // is written as an external reference.
            EXPECT_EQ(c.sideFiles.empty() ? std::string("original.png") : c.sideFiles[i], image->getFileName());
            EXPECT_EQ(c.sideFiles.empty() ? osg::Image::STORE_INLINE : osg::Image::EXTERNAL_FILE, image->getWriteHint())
                << c.name;
        }
        for (const osg::Texture2D* other : {geometryTexture.get(), geodeTexture.get()}) {
            EXPECT_EQ("original.png", other->getImage()->getFileName()) << c.name;
            EXPECT_EQ(osg::Image::NO_PREFERENCE, other->getImage()->getWriteHint()) << c.name;
        }

        // Reads with OpenSceneGraph directly, so the check does not depend on LoadData. The geode
        // and kept give 4 + 4 = 8 triangles; the marked section would make it 12.
        osg::ref_ptr<osg::Node> saved = osgDB::readNodeFile((folder / c.written).string());
        ASSERT_NE(nullptr, saved.get()) << c.name;
        EXPECT_EQ(8u, modeltest::Triangles(*saved).size()) << c.name;
    }
}

// A failed side file is reported on the standard output but does not fail the save: the result is
// 0 and the model file holds its four triangles.
TEST(ModelFiles, ATextureThatCannotBeWrittenIsReportedAndTheModelIsSavedAllTheSame)
{
    qvltest::ScratchFolder scratch("unwritable");
    osg::ref_ptr<osg::Group> root = new osg::Group;
    root->getOrCreateStateSet()->setTextureAttribute(0, Texture(40).get());
    root->addChild(modeltest::Tetrahedron().get());
    Ref<vk::ITriModel> model = modeltest::MakeModel(root.get());
    // A folder where the side file should go: no image writer can replace it.
    std::filesystem::create_directory(scratch / "gem.tex000.jpg");
    const std::string path = (scratch / "gem.osgt").string();

    // The capture covers the save alone, and the text is fetched before the checks so that their
    // own output does not mix with it.
    testing::internal::CaptureStdout();
    const int result = MeshIntake()->SaveData(path.c_str(), AsData(model.Get()).Get());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(0, result);
    EXPECT_NE(std::string::npos,
              out.find("Cannot save texture to file \"" + (scratch / "gem.tex000.jpg").string() + "\"!"))
        << out;
    osg::ref_ptr<osg::Node> saved = osgDB::readNodeFile(path);
    ASSERT_NE(nullptr, saved.get());
    EXPECT_EQ(4u, modeltest::Triangles(*saved).size());
}

// A model saved under a bare file name lands in the working folder, and its
// side files with it: the model names them bare, so a reader looks for them
// beside it, never at the top of the file system.
TEST(ModelFiles, AModelSavedUnderABareNameKeepsItsTexturesBesideIt)
{
    qvltest::ScratchFolder scratch("bare-name");
    osg::ref_ptr<osg::Group> root = new osg::Group;
    root->getOrCreateStateSet()->setTextureAttribute(0, Texture(40).get());
    root->addChild(modeltest::Tetrahedron().get());
    Ref<vk::ITriModel> model = modeltest::MakeModel(root.get());
    const std::filesystem::path before = std::filesystem::current_path();
    // The working folder belongs to the whole process. It is changed just around the save and put
    // back before the first check.
    std::filesystem::current_path(scratch.Path());
    testing::internal::CaptureStdout();
    const int result = MeshIntake()->SaveData("bare-gem.osgt", AsData(model.Get()).Get());
    const std::string out = testing::internal::GetCapturedStdout();
    std::filesystem::current_path(before);
    EXPECT_EQ(0, result);
    EXPECT_EQ(std::string::npos, out.find("Cannot save texture")) << out;
    EXPECT_TRUE(std::filesystem::exists(scratch / "bare-gem.osgt"));
    EXPECT_TRUE(std::filesystem::exists(scratch / "bare-gem.tex000.jpg"));
    // A bare name has an empty folder part; joining that with a slash and the file name would
    // point at the top of the file system.
    EXPECT_FALSE(std::filesystem::exists("/bare-gem.tex000.jpg"));
}

// Every file in the folder with its content.
std::map<std::string, std::string> FolderContent(const std::filesystem::path& folder)
{
    // Keyed by file name, so two snapshots compare equal whatever order the directory is listed
    // in, and an extra file makes them differ as much as a changed one.
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files[entry.path().filename().string()] = modeltest::ReadFile(entry.path().string());
    return files;
}

// Saves a small model, then a large one over it under a file size limit. The failed save must
// leave the folder as it was; the same save without the limit must then succeed.
TEST(ModelFiles, ASaveThatRunsOutOfRoomKeepsTheOldFilesAndFailsWithoutAWord)
{
    osg::ref_ptr<osg::Group> small = new osg::Group;
    small->addChild(modeltest::Tetrahedron().get());
    osg::ref_ptr<osg::Group> large = new osg::Group;
    // 300 tetrahedra give 1200 triangles against the 4 of the small model, so the new file
    // outgrows the limit, which is set from the size of the old one.
    for (int i = 0; i < 300; ++i)
        large->addChild(modeltest::Tetrahedron(float(i)).get());
    Ref<vk::ITriModel> before = modeltest::MakeModel(small.get());
    Ref<vk::ITriModel> after = modeltest::MakeModel(large.get());
    Ref<svctest::CRecordingLogger> logger(new svctest::CRecordingLogger);
    qvltest::SetImport(MeshIntake().Get(), "Logger", logger.Get());

    for (const char* name : {"gem.stl", "gem.osgt", "gem.osgb", "gem.obj"}) {
        qvltest::ScratchFolder folder("full");
        const std::string path = (folder / name).string();
        ASSERT_EQ(0, MeshIntake()->SaveData(path.c_str(), AsData(before.Get()).Get())) << name;
        const auto saved = FolderContent(folder.Path());

        int result = 0;
        {
            // The limit is the old file's size plus 4096 bytes, so writing can begin and fails
            // part of the way through. The inner block ends the limit before the folder is read
            // and before the next save.
            qvltest::FileSizeLimit limit(saved.at(name).size() + 4096);
            ASSERT_TRUE(limit.Active());
            result = MeshIntake()->SaveData(path.c_str(), AsData(after.Get()).Get());
        }
        EXPECT_EQ(qvl::STATUS_FILE_ERROR, result) << name;
        // Comparing the whole folder also shows that no half-written or temporary file was left
        // beside the old ones.
        EXPECT_EQ(saved, FolderContent(folder.Path())) << name << ": the old files stay whole and alone";
        // The failed write is the caller's -9 and nothing is logged.
        EXPECT_TRUE(logger->entries.empty()) << name << ": " << logger->entries.back().message;

        // Repeats the save without the limit, which shows that the failure left nothing behind
        // that blocks the next one.
        ASSERT_EQ(0, MeshIntake()->SaveData(path.c_str(), AsData(after.Get()).Get())) << name;
        Ref<vk::IData> loaded;
        ASSERT_EQ(0, MeshIntake()->LoadData(path.c_str(), loaded.OutParam())) << name;
        EXPECT_EQ(modeltest::Triangles(*large), modeltest::Triangles(*NodeOf(loaded.Get()))) << name;
    }
    MeshIntake()->ReleaseImports();
}

// Collects the refusals with their different statuses: a null argument is a null pointer error for
// LoadData but a failed precondition for SaveData, and an extension without a writer is a file
// error.
TEST(ModelFiles, RefusesWhatItCannotReadOrSave)
{
    qvltest::ScratchFolder scratch("refusals");
    Ref<vk::IData> untouched;
    const std::string missing = (scratch / "missing.osgt").string();
    const std::string unknown = (scratch / "stone.unknownext").string();
    std::FILE* f = std::fopen(unknown.c_str(), "w");
    std::fputs("nothing", f);
    std::fclose(f);
    // No reader reads either: the check line, and nothing logged.
    Ref<svctest::CRecordingLogger> logger(new svctest::CRecordingLogger);
    qvltest::SetImport(MeshIntake().Get(), "Logger", logger.Get());
    // The two paths fail for opposite reasons: the first has a known format but no file, the
    // second has a file but no reader. Both end in the same check line and status.
    for (const std::string& path : {missing, unknown}) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(qvl::STATUS_FAIL, MeshIntake()->LoadData(path.c_str(), untouched.OutParam())) << path;
        EXPECT_EQ(0u, testing::internal::GetCapturedStdout().find("QVL_RETURN_FAIL_IF_NULL: [")) << path;
        // The out pointer is still null after the failed load, so a caller never sees a
        // half-loaded item.
        EXPECT_EQ(nullptr, untouched.Get());
    }
    EXPECT_TRUE(logger->entries.empty());
    MeshIntake()->ReleaseImports();
    EXPECT_EQ(qvl::STATUS_NULL_POINTER, MeshIntake()->LoadData(nullptr, untouched.OutParam()));
    EXPECT_EQ(qvl::STATUS_NULL_POINTER, MeshIntake()->LoadData(missing.c_str(), nullptr));

    osg::ref_ptr<osg::Group> root = new osg::Group;
    root->addChild(modeltest::Tetrahedron().get());
    Ref<vk::ITriModel> model = modeltest::MakeModel(root.get());
    EXPECT_EQ(qvl::STATUS_PRECONDITION, MeshIntake()->SaveData(nullptr, AsData(model.Get()).Get()));
    EXPECT_EQ(qvl::STATUS_PRECONDITION, MeshIntake()->SaveData(missing.c_str(), nullptr));
    // This path names the file written at the start of the test, so the save fails although its
    // target already exists.
    const std::string noWriter = (scratch / "stone.unknownext").string();
    EXPECT_EQ(qvl::STATUS_FILE_ERROR, MeshIntake()->SaveData(noWriter.c_str(), AsData(model.Get()).Get()));
}

// A root marked temporary is written all the same; the marked children are
// gone from the model once it has been saved, also when the writer then
// fails; a data item that is no model is refused.
TEST(ModelFiles, TemporaryNodesLeaveTheModelWhateverTheWriterDoes)
{
    qvltest::ScratchFolder scratch("temporary");
    // The same graph is built for a name that can be written and for one without a writer, to show
    // that the marked children are removed in both cases.
    for (const char* name : {"gem.osgt", "gem.unknownext"}) {
        osg::ref_ptr<osg::Group> root = new osg::Group;
        root->setUserValue("NonRetentive", true);
        root->addChild(modeltest::Tetrahedron().get());
        // The two marked nodes are neighbours on purpose: a forward loop that removes a child and
        // then steps on would skip the second one.
        for (int i = 0; i < 2; ++i) {
            osg::ref_ptr<osg::Geode> marked = modeltest::Tetrahedron(float(5 + i));
            marked->setUserValue("NonRetentive", true);
            root->addChild(marked.get());
        }
        osg::ref_ptr<osg::Geode> text = modeltest::Tetrahedron(9);
        // The mark counts as a boolean. The text "true" under the same key is another type, so
        // this geode is kept.
        text->setUserValue("NonRetentive", std::string("true"));
        root->addChild(text.get());
        Ref<vk::ITriModel> model = modeltest::MakeModel(root.get());
        const std::string path = (scratch / name).string();
        const bool writable = std::string(name) == "gem.osgt";
        EXPECT_EQ(writable ? qvl::STATUS_OK : qvl::STATUS_FILE_ERROR,
                  MeshIntake()->SaveData(path.c_str(), AsData(model.Get()).Get()))
            << name;
        EXPECT_EQ(2u, root->getNumChildren()) << name;
        // Four children become two: the marked ones at 1 and 2 are gone and text moves from 3 to
        // 1.
        EXPECT_EQ(text.get(), root->getChild(1)) << name;
        if (writable) {
            osg::ref_ptr<osg::Node> saved = osgDB::readNodeFile(path);
            ASSERT_NE(nullptr, saved.get());
            // The unmarked tetrahedron and the one marked with a text are written, 2 x 4 = 8
            // triangles, even though the root above them carries the mark.
            EXPECT_EQ(8u, modeltest::Triangles(*saved).size());
        }
    }
    Ref<vk::IData> picture(new CNoModel);
    testing::internal::CaptureStdout();
    // The item is not null but gives no ITriModel view, and that is refused as a precondition
    // before anything is saved.
    EXPECT_EQ(qvl::STATUS_PRECONDITION, MeshIntake()->SaveData((scratch / "gem.osgt").string().c_str(), picture.Get()));
    EXPECT_EQ(0u, testing::internal::GetCapturedStdout().find("QVL_CHECK_PRECOND: ["));
}

// Whatever a reader or writer of OpenSceneGraph throws stays inside the
// loader: it is logged with the path and the caller gets -1.
TEST(ModelFiles, AReaderOrWriterThatThrowsIsLoggedAndFails)
{
    osg::ref_ptr<CThrowingReaderWriter> plugin = new CThrowingReaderWriter;
    osgDB::Registry::instance()->addReaderWriter(plugin.get());
    qvltest::ScratchFolder scratch("throwing");
    const std::string path = (scratch / "stone.throwingmodel").string();
    // The file has to exist so that the load gets as far as the plug-in; its content does not
    // matter because the reader throws at once.
    std::ofstream(path) << "a model";
    Ref<svctest::CRecordingLogger> logger(new svctest::CRecordingLogger);
    qvltest::SetImport(MeshIntake().Get(), "Logger", logger.Get());

    Ref<vk::IData> untouched;
    EXPECT_EQ(qvl::STATUS_FAIL, MeshIntake()->LoadData(path.c_str(), untouched.OutParam()));
    EXPECT_EQ(nullptr, untouched.Get());
    osg::ref_ptr<osg::Group> root = new osg::Group;
    root->addChild(modeltest::Tetrahedron().get());
    Ref<vk::ITriModel> model = modeltest::MakeModel(root.get());
    EXPECT_EQ(qvl::STATUS_FAIL, MeshIntake()->SaveData(path.c_str(), AsData(model.Get()).Get()));

    // One entry for the load and one for the save, in that order. This is asserted because the
    // loop below indexes both.
    ASSERT_EQ(2u, logger->entries.size());
    const struct {
        const char* function;
        const char* text;
    } expected[] = {{"CMeshIntake::LoadData", "Cannot load file: "}, {"CMeshIntake::SaveData", "Cannot save file: "}};
    for (size_t i = 0; i < 2; ++i) {
        const svctest::LogEntry& entry = logger->entries[i];
        EXPECT_EQ(qvl::LOG_ERROR, entry.level);
        EXPECT_EQ("Main", entry.channel);
        EXPECT_EQ("com.velquor.vk.CMeshIntake/1.0", entry.source);
        EXPECT_EQ(expected[i].function, entry.function);
        // The message is the fixed text, the path and a suffix for exceptions of unknown type,
        // such as "Cannot load file: " followed by the path and ", common exception".
        EXPECT_EQ(expected[i].text + path + ", common exception", entry.message);
    }
    // Takes the plug-in out of the process-wide registry, where it would go on throwing in later
    // reads and writes that reach it.
    osgDB::Registry::instance()->removeReaderWriter(plugin.get());
    MeshIntake()->ReleaseImports();
}

}  // namespace
