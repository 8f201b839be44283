#include "MeshIntake.h"

#include "CapturedFiles.h"
#include "ColorChecker.h"
#include "GraphCheck.h"
#include "ModelReader.h"
#include "TriModel.h"

#include <vk/ITriModel.h>

#include <qvl/utils/FileSystem.h>
#include <qvl/utils/StringUtils.h>

#include <osg/Geode>
#include <osg/Group>
#include <osg/Texture>
#include <osg/ValueObject>
#include <osgDB/ReadFile>
#include <osgDB/Registry>
#include <osgDB/WriteFile>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace vk {

namespace {

// Puts content in place of the file at path, only once it is whole.
bool PutInPlace(const std::string& path, const std::string& content, std::string* error)
{
    if (FileSystem::ReplaceFile(path, content) == FileSystem::ReplaceResult::Replaced)
        return true;
    *error = "cannot write \"" + path + "\": " + std::strerror(errno);
    return false;
}

// Runs an OpenSceneGraph writer on the first of the names (it may write the
// others beside it) and puts every file that it wrote in the folder. On
// failure *error says why, or is empty when the writer itself gave up.
bool WriteChecked(const std::vector<std::string>& names, const std::filesystem::path& folder,
                  const std::function<bool(const std::string& path)>& write, std::string* error)
{
    error->clear();
    CCapturedFiles capture;
    if (!capture.Open(names)) {
        *error = std::string("no private folder for the writer: ") + std::strerror(errno);
        return false;
    }
    if (!capture.Capture([&] { return write(capture.PathOf(names.front())); }))
        return false;
    // Side files first: the model never names one that is not in place.
    for (auto name = names.rbegin(); name != names.rend(); ++name)
        if (capture.Written(*name) && !PutInPlace((folder / *name).string(), capture.Content(*name), error))
            return false;
    return true;
}

// The osg plug-in's binary form goes back to write the size of each block,
// which a pipe cannot take: the plug-in writes osgt and osgb into memory
// through its stream interface, with the options that its file interface
// would give itself.
bool WriteSceneChecked(const osg::Node& node, const std::filesystem::path& target, const std::string& extension,
                       const std::filesystem::path& folder, std::string* error)
{
    error->clear();
    osgDB::ReaderWriter* writer = osgDB::Registry::instance()->getReaderWriterForExtension(extension.substr(1));
    if (writer == nullptr)
        return false;
    const osgDB::Options* given = osgDB::Registry::instance()->getOptions();
    osg::ref_ptr<osgDB::Options> options =
        given != nullptr ? osg::clone(given, osg::CopyOp::SHALLOW_COPY) : new osgDB::Options;
    options->getDatabasePathList().push_front(target.has_parent_path() ? target.parent_path().string() : "");
    options->setPluginStringData("fileType", extension == ".osgt" ? "Ascii" : "Binary");
    std::ostringstream content(std::ios::out | std::ios::binary);
    if (!writer->writeNode(node, content, options.get()).success() || !content)
        return false;
    return PutInPlace((folder / target.filename()).string(), content.str(), error);
}

// The texture images of the node it is applied to, the model's root: the
// pass looks at no child and at no drawable.
class SaveTexturesVisitor : public osg::NodeVisitor {
public:
    SaveTexturesVisitor(std::string stem, std::filesystem::path folder, bool inlined)
        : osg::NodeVisitor(osg::NodeVisitor::TRAVERSE_NONE),
          m_stem(std::move(stem)),
          m_folder(std::move(folder)),
          m_inline(inlined)
    {
    }

    void apply(osg::Node& node) override { Save(node.getStateSet()); }

    bool Success() const { return m_success; }

private:
    void Save(osg::StateSet* state)
    {
        if (state == nullptr)
            return;
        const unsigned int units = static_cast<unsigned int>(state->getTextureAttributeList().size());
        for (unsigned int unit = 0; unit < units; ++unit) {
            auto* texture = dynamic_cast<osg::Texture*>(state->getTextureAttribute(unit, osg::StateAttribute::TEXTURE));
            if (texture == nullptr)
                continue;
            if (osg::Image* image = texture->getImage(0))
                SaveImage(*image);
        }
    }

    void SaveImage(osg::Image& image)
    {
        if (m_inline) {
            image.setWriteHint(osg::Image::STORE_INLINE);
            return;
        }
        image.setWriteHint(osg::Image::EXTERNAL_FILE);
        char number[16];
        std::snprintf(number, sizeof number, ".tex%03d.jpg", m_counter++);
        const std::string name = m_stem + number;
        image.setFileName(name);
        const std::string full = (m_folder / name).string();
        std::string error;
        const bool written = WriteChecked(
            {name}, m_folder,
            [&](const std::string& path) {
                return osgDB::writeImageFile(image, path, osgDB::Registry::instance()->getOptions());
            },
            &error);
        if (!written) {
            std::cout << "Cannot save texture to file \"" << full << "\"!" << std::endl;
            m_success = false;
        }
    }

    std::string m_stem;
    std::filesystem::path m_folder;
    bool m_inline;
    int m_counter = 0;
    bool m_success = true;
};

// Removes the children marked temporary (a bool user value true under the
// key) from every group; the node the pass starts from always stays.
class RemoveNodesVisitor : public osg::NodeVisitor {
public:
    explicit RemoveNodesVisitor(std::string key)
        : osg::NodeVisitor(osg::NodeVisitor::TRAVERSE_ALL_CHILDREN), m_key(std::move(key))
    {
    }

    void apply(osg::Node& node) override
    {
        if (osg::Group* group = node.asGroup()) {
            unsigned int i = 0;
            while (i < group->getNumChildren()) {
                osg::Node* child = group->getChild(i);
                if (!IsMarked(*child)) {
                    ++i;
                } else if (!group->removeChild(child)) {
                    std::cout << "Cannot remove node " << child->libraryName() << ":" << child->className()
                              << " with key \"" << m_key << "\"!" << std::endl;
                    m_success = false;
                    ++i;
                }
            }
        }
        traverse(node);
    }

    bool Success() const { return m_success; }

private:
    bool IsMarked(const osg::Node& node) const
    {
        const osg::UserDataContainer* container = node.getUserDataContainer();
        if (container == nullptr)
            return false;
        const auto* value =
            dynamic_cast<const osg::BoolValueObject*>(container->getUserObject(container->getUserObjectIndex(m_key)));
        return value != nullptr && value->getValue();
    }

    std::string m_key;
    bool m_success = true;
};

std::filesystem::path Folder(const std::filesystem::path& file)
{
    return file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
}

std::string LowerExtension(const std::filesystem::path& path)
{
    std::string extension = path.extension().string();
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

// The registry's options for a read, with what the obj reader must be told so
// that the model comes in as its file holds it: OpenSceneGraph's obj reader
// turns every model a quarter turn about x (taking OBJ files as y-up and the
// scene as z-up), while the other readers keep the file's coordinates, so the
// same stone saved as OBJ and as STL would open turned against each other. It
// is told not to turn. The registry's own options are never changed.
osg::ref_ptr<const osgDB::Options> ReadOptions(const std::filesystem::path& path)
{
    osg::ref_ptr<const osgDB::Options> options = osgDB::Registry::instance()->getOptions();
    if (LowerExtension(path) != ".obj")
        return options;
    const char* asked = "noRotation";
    osg::ref_ptr<osgDB::Options> told =
        options ? osg::clone(options.get(), osg::CopyOp::SHALLOW_COPY) : new osgDB::Options;
    const std::string given = told->getOptionString();
    told->setOptionString(given.empty() ? asked : given + " " + asked);
    return told;
}

}  // namespace

int CMeshIntake::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(
        id, out,
        {qvl::QueryPart<IDataLoader>(IDataLoader::IID(), this), qvl::QueryPart<IDataLoader>(qvl::IObject::IID(), this),
         qvl::QueryPart<IDataLoader>(qvl::IObjectBase::IID(), this),
         qvl::QueryPart<qvl::IImportsContainer>(qvl::IImportsContainer::IID(), this)});
}

int CMeshIntake::LoadData(const char* path, IData** out)
{
    try {
        return Load(path, out);
    } catch (const std::filesystem::filesystem_error& e) {
        QVL_LOG_ERROR(CMeshIntake) << "Cannot load file: " << path
                                   << ", boost::filesystem::filesystem_error: e.code = " << e.code().category().name()
                                   << ":" << e.code().value() << ", e.code.message = " << e.code().message();
    } catch (...) {
        QVL_LOG_ERROR(CMeshIntake) << "Cannot load file: " << path << ", common exception";
    }
    return qvl::STATUS_FAIL;
}

int CMeshIntake::SaveData(const char* path, IData* data)
{
    try {
        return Save(path, data);
    } catch (const std::filesystem::filesystem_error& e) {
        QVL_LOG_ERROR(CMeshIntake) << "Cannot save file: " << path
                                   << ", boost::filesystem::filesystem_error: e.code = " << e.code().category().name()
                                   << ":" << e.code().value() << ", e.code.message = " << e.code().message();
    } catch (...) {
        QVL_LOG_ERROR(CMeshIntake) << "Cannot save file: " << (path != nullptr ? path : "") << ", common exception";
    }
    return qvl::STATUS_FAIL;
}

int CMeshIntake::Load(const char* path, IData** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(path);
    QVL_RETURN_EPOINTER_IF_NULL(out);
    std::string fault;
    std::vector<std::string> skipped;
    osg::ref_ptr<osg::Node> root = ReadModel(path, &fault, &skipped);
    // The checks of an STL file know why it is refused, and the user is
    // told: the open's own message names only the file.
    if (!root.valid() && !fault.empty() && LowerExtension(path) == ".stl")
        QVL_LOG_AS(CMeshIntake, qvl::LOG_ERROR, "CMeshIntake::LoadData")
            << "Cannot load file: " << path << ", " << fault;
    QVL_RETURN_FAIL_IF_NULL(root.get());
    CColorCheckerVisitor colours;
    root->accept(colours);
    qvl::Ref<CTriModel> model(new CTriModel(root.get(), std::filesystem::path(path).filename().string()));
    model->SetFileName(path);
    IFileData* view = model.Get();
    view->AddRef();
    *out = view;
    return qvl::STATUS_OK;
}

osg::ref_ptr<osg::Node> CMeshIntake::ReadModel(const char* path, std::string* fault, std::vector<std::string>* skipped)
{
    // A model file is trusted with nothing: CModelReader opens what the
    // read needs, and the graph it gives is checked before anything walks
    // or draws it.
    CModelReader reader(ReadOptions(path).get());
    osg::ref_ptr<osg::Node> root = reader.Read(path);
    *skipped = reader.Skipped();
    *fault = root.valid() ? CheckGraph(*root) : reader.Error();
    return fault->empty() ? root : nullptr;
}

int CMeshIntake::Save(const char* path, IData* data)
{
    qvl::Ref<ITriModel> model;
    if (data != nullptr)
        data->QueryInterface(ITriModel::IID(), reinterpret_cast<void**>(model.OutParam()));
    QVL_CHECK_PRECOND(path != nullptr && model.Get() != nullptr);
    osg::Node* root = nullptr;
    QVL_FORWARD_FAILURE(static_cast<const ITriModel*>(model.Get())->GetNode(&root));
    QVL_RETURN_FAIL_IF_NULL(root);

    std::filesystem::path target(path);
    const std::string extension = LowerExtension(target);
    // An OBJ file names its material file, and that its textures, on lines
    // that blanks would split: the file name takes "_" for every blank.
    if (extension == ".obj") {
        std::string name = target.filename().string();
        std::replace(name.begin(), name.end(), ' ', '_');
        target.replace_filename(name);
    }

    // The writers' numbers are C's, whatever the user's locale.
    const qvl::utils::CLocaleScope numbers;
    // Both passes work on the model's own graph: its images take the names
    // of their side files, and its temporary nodes are gone after a save.
    SaveTexturesVisitor textures(target.stem().string(), Folder(target), extension == ".osgb");
    root->accept(textures);
    RemoveNodesVisitor temporary("NonRetentive");
    root->accept(temporary);

    // OpenSceneGraph's writers check none of their writes: they write into
    // memory, and each file replaces the one on disk only once it is whole.
    std::string error;
    bool written = false;
    if (extension == ".osgt" || extension == ".osgb") {
        written = WriteSceneChecked(*root, target, extension, Folder(target), &error);
    } else {
        std::vector<std::string> names{target.filename().string()};
        if (extension == ".obj")
            names.push_back(target.stem().string() + ".mtl");
        written = WriteChecked(
            names, Folder(target),
            [&](const std::string& file) {
                return osgDB::writeNodeFile(*root, file, osgDB::Registry::instance()->getOptions());
            },
            &error);
    }
    // A model file that was not written is the caller's -9, without a word.
    if (!written)
        return qvl::STATUS_FILE_ERROR;
    if (!textures.Success())
        QVL_LOG_ERROR(CMeshIntake) << "Some textures were not saved for file \"" << target.string() << "\"!";
    if (!temporary.Success())
        QVL_LOG_ERROR(CMeshIntake) << "Some temporary nodes were not removed from model!";
    return qvl::STATUS_OK;
}

}  // namespace vk
