// Opens and saves 3D models through OpenSceneGraph's readers and writers
// (osgb, osgt, obj, stl); a read model gets its colours checked and its
// nodes numbered, a saved one gets its textures written beside it.
#pragma once

#include <vk/IData.h>
#include <vk/ILoaders.h>

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/Logger.h>
#include <qvl/helpers/Singleton.h>

#include <osg/Node>
#include <osg/ref_ptr>

#include <string>
#include <vector>

namespace vk {

class CMeshIntake : public IDataLoader,
                    public qvl::IImportsContainer,
                    public qvl::ImportsContainerImpl<CMeshIntake>,
                    public qvl::Singleton<CMeshIntake, IDataLoader>,
                    public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CMeshIntake)
    QVL_IMPLEMENT_IMPORTS_CONTAINER(CMeshIntake)
    QVL_CLASS_ID("com.velquor.vk.CMeshIntake/1.0")
    int QueryInterface(const char* id, void** out) override;

    static qvl::Ref<qvl::ILogger> Logger() { return GetImport<qvl::ILogger>("Logger"); }

    int LoadData(const char* path, IData** out) override;
    // Writes the model's graph without its temporary nodes, which leave the
    // model as well; its texture images take the names of their side files.
    int SaveData(const char* path, IData* data) override;

    // The graph of the model file, checked, or null with *fault saying why
    // the file cannot be shown (empty where no reader takes it); *skipped
    // gets the files that it names and that are not read, each with why.
    static osg::ref_ptr<osg::Node> ReadModel(const char* path, std::string* fault, std::vector<std::string>* skipped);

private:
    int Load(const char* path, IData** out);
    int Save(const char* path, IData* data);
};

}  // namespace vk
