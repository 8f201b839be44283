// The 3D model data item: a scene graph of OpenSceneGraph nodes under one
// root, with the "Updated" event that the renderers redraw on.
#pragma once

#include <qvl/interfaces/IObject.h>

namespace osg {
class Node;
}

namespace vk {

struct ITriModel : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.ITriModel/1.0")
    // The root, without an OSG reference for the caller.
    virtual int GetNode(osg::Node** out) = 0;
    virtual int GetNode(osg::Node** out) const = 0;

protected:
    ~ITriModel() = default;
};

struct ITriModel1 : ITriModel {
    QVL_INTERFACE_ID("com.velquor.vk.ITriModel/1.1")
    // Raises "Updated" synchronously; callers that changed the graph in place call it.
    virtual int NotifyUpdated() = 0;
    virtual void UpdatedEvent(qvl::INotifiable3* subscriber, uintptr_t cookie, bool connect) = 0;

protected:
    ~ITriModel1() = default;
};

struct IOSGTriModel : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.IOSGTriModel/1.0")
    virtual int GetNode(osg::Node** out) = 0;
    // A new model with this one's name over `node` itself (not a copy).
    virtual int CreateCopyWithNode(osg::Node* node, ITriModel** out) = 0;

protected:
    ~IOSGTriModel() = default;
};

struct IOSGTriModel1 : IOSGTriModel {
    QVL_INTERFACE_ID("com.velquor.vk.IOSGTriModel/1.1")
    // Replaces the graph, numbers its nodes and raises "Updated".
    virtual int SetNode(osg::Node* node) = 0;

protected:
    ~IOSGTriModel1() = default;
};

// Makes model items over graphs that other plug-ins built.
struct ITriModelFactory : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.ITriModelFactory/1.0")
    virtual int Create(osg::Node* node, const char* name, ITriModel** out) = 0;

protected:
    ~ITriModelFactory() = default;
};

}  // namespace vk
