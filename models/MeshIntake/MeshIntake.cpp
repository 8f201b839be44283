#include "MeshIntake.h"

#include "ColorChecker.h"
#include "TriModel.h"

#include <vk/ITriModel.h>

#include <osg/Geode>
#include <osg/Group>
#include <osg/Texture>
#include <osg/ValueObject>
#include <osgDB/ReadFile>
#include <osgDB/Registry>
#include <osgDB/WriteFile>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <set>
#include <string>

namespace vk {

namespace {

// Every texture image of the graph, those of node state sets and those of
// drawables alike, each image once however often it is shared.
class SaveTexturesVisitor : public osg::NodeVisitor {
public:
    SaveTexturesVisitor(std::string stem, std::filesystem::path folder, bool inlined)
        : osg::NodeVisitor(osg::NodeVisitor::TRAVERSE_ALL_CHILDREN),
          m_stem(std::move(stem)),
          m_folder(std::move(folder)),
          m_inline(inlined)
    {
    }

    void apply(osg::Node& node) override
    {
        Save(node.getStateSet());
        traverse(node);
    }

    void apply(osg::Geode& geode) override
    {
        Save(geode.getStateSet());
        for (unsigned int i = 0; i < geode.getNumDrawables(); ++i)
            Save(geode.getDrawable(i)->getStateSet());
        traverse(geode);
    }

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
            osg::Image* image = texture->getImage(0);
            if (image != nullptr && m_saved.insert(image).second)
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
        if (!osgDB::writeImageFile(image, full, osgDB::Registry::instance()->getOptions())) {
            std::cout << "Cannot save texture to file \"" << full << "\"!" << std::endl;
            m_success = false;
        }
    }

    std::string m_stem;
    std::filesystem::path m_folder;
    bool m_inline;
    int m_counter = 0;
    bool m_success = true;
    std::set<const osg::Image*> m_saved;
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

std::string LowerExtension(const std::filesystem::path& path)
{
    std::string extension = path.extension().string();
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

// The registry's options for a read, with what the reader of the file's
// format must be told so that the model comes in as its file holds it:
// - OpenSceneGraph's obj reader turns every model a quarter turn about x
//   (taking OBJ files as y-up and the scene as z-up), while the other readers
//   keep the file's coordinates, so the same stone saved as OBJ and as STL
//   would open turned against each other. It is told not to turn.
// - The stl reader reorders each mesh for the vertex cache, and STL facets
//   share no vertex because each carries its own normal: that pass grows
//   with the square of the facet count (half a minute for 100,000 facets,
//   most of an hour for a million). It is told to leave the mesh as read;
//   the triangles are the same.
// The registry's own options are never changed.
osg::ref_ptr<const osgDB::Options> ReadOptions(const std::filesystem::path& path)
{
    osg::ref_ptr<const osgDB::Options> options = osgDB::Registry::instance()->getOptions();
    const std::string extension = LowerExtension(path);
    const char* asked = extension == ".obj" ? "noRotation" : extension == ".stl" ? "noTriStripPolygons" : nullptr;
    if (asked == nullptr)
        return options;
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
                                   << ", filesystem_error: e.code = " << e.code().category().name() << ":"
                                   << e.code().value() << ", e.code.message = " << e.code().message();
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
                                   << ", filesystem_error: e.code = " << e.code().category().name() << ":"
                                   << e.code().value() << ", e.code.message = " << e.code().message();
    } catch (...) {
        QVL_LOG_ERROR(CMeshIntake) << "Cannot save file: " << (path != nullptr ? path : "") << ", common exception";
    }
    return qvl::STATUS_FAIL;
}

int CMeshIntake::Load(const char* path, IData** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(path);
    QVL_RETURN_EPOINTER_IF_NULL(out);
    osg::ref_ptr<osg::Node> root = osgDB::readNodeFile(path, ReadOptions(path).get());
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

int CMeshIntake::Save(const char* path, IData* data)
{
    qvl::Ref<ITriModel> model;
    if (data != nullptr)
        data->QueryInterface(ITriModel::IID(), reinterpret_cast<void**>(model.OutParam()));
    QVL_CHECK_PRECOND(path != nullptr && model.Get() != nullptr);
    osg::Node* root = nullptr;
    QVL_FORWARD_FAILURE(static_cast<const ITriModel*>(model.Get())->GetNode(&root));
    QVL_RETURN_FAIL_IF_NULL(root);

    const std::filesystem::path target(path);
    const std::string extension = LowerExtension(target);

    // The passes below change what they walk; the model the user sees must
    // not lose its temporary nodes or have its images renamed by a save.
    osg::ref_ptr<osg::Node> copy = osg::clone(root, osg::CopyOp::DEEP_COPY_ALL);
    QVL_RETURN_FAIL_IF_NULL(copy.get());

    SaveTexturesVisitor textures(target.stem().string(), target.parent_path(), extension == ".osgb");
    copy->accept(textures);
    RemoveNodesVisitor temporary("NonRetentive");
    copy->accept(temporary);

    if (!osgDB::writeNodeFile(*copy, target.string(), osgDB::Registry::instance()->getOptions()))
        return qvl::STATUS_FILE_ERROR;
    if (!textures.Success())
        QVL_LOG_ERROR(CMeshIntake) << "Some textures were not saved for file \"" << target.string() << "\"!";
    if (!temporary.Success())
        QVL_LOG_ERROR(CMeshIntake) << "Some temporary nodes were not removed from model!";
    return qvl::STATUS_OK;
}

}  // namespace vk
