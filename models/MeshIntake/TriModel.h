// The data item of one 3D model: an OpenSceneGraph graph under one root,
// with a display name, an optional file name and named user data.
#pragma once

#include <vk/IData.h>
#include <vk/ITriModel.h>

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/UserDataContainer.h>

#include <osg/Node>
#include <osg/ref_ptr>

#include <string>

namespace vk {

class CTriModel : public ITriModel1,
                  public IOSGTriModel1,
                  public IFileData,
                  public qvl::IUserDataContainer,
                  public qvl::UserDataContainerImpl,
                  public qvl::ObjectImpl {
public:
    // Numbers the nodes under `node`, which must not be null.
    CTriModel(osg::Node* node, std::string name);
    virtual ~CTriModel();

    QVL_IMPLEMENT_OBJECT(CTriModel)
    QVL_IMPLEMENT_USER_DATA_CONTAINER()
    int QueryInterface(const char* id, void** out) override;

    int GetNode(osg::Node** out) override;
    int GetNode(osg::Node** out) const override;
    int NotifyUpdated() override;
    QVL_IMPLEMENT_EVENT(ITriModel1, UpdatedEvent, "Updated")

    int CreateCopyWithNode(osg::Node* node, ITriModel** out) override;
    int SetNode(osg::Node* node) override;

    int GetName(qvl::IString** out) override;
    int SetName(const char* name) override;
    int GetType(qvl::IString** out) override;
    int GetController(qvl::IObject** out) override;
    int HasFileName(bool* out) override;
    int GetFileName(qvl::IString** out) override;
    int SetFileName(const char* path) override;

    // Raises "Updated" on the calling thread.
    virtual void FireUpdated(qvl::IObject* argument);

private:
    osg::ref_ptr<osg::Node> m_node;
    std::string m_name;
    bool m_hasFileName = false;
    std::string m_fileName;
};

}  // namespace vk
