// Factories of 3D renderers, one per kind, exported under
// "com.velquor.vk.client.TriRendererContract/1.0", and the registry that
// collects them under "com.velquor.vk.client.TriRendererFactoryAggregatorContract/1.0".
#pragma once

#include <qvl/interfaces/ICollection.h>
#include <qvl/interfaces/IString.h>

namespace vk {

struct I3DRendererFactory : qvl::IFactory {
    QVL_INTERFACE_ID("com.velquor.vk.client.I3DRendererFactory/1.0")
    // CreateObject (of qvl::IFactory) makes a new renderer, an I3DRenderer.
    // Whether this kind can draw the model (an ITriModel1).
    virtual int CanCreate(qvl::IObject* model, bool* out) = 0;

protected:
    ~I3DRendererFactory() = default;
};

struct I3DRendererFactory1 : I3DRendererFactory {
    QVL_INTERFACE_ID("com.velquor.vk.client.I3DRendererFactory/1.1")
    // The class identifier and display name of the renderers it makes.
    virtual int GetClassId(qvl::IString** out) = 0;
    virtual int GetName(qvl::IString** out) = 0;

protected:
    ~I3DRendererFactory1() = default;
};

struct I3DRendererFactoryAggregator : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.client.I3DRendererFactoryAggregator/1.0")
    // A new collection of every factory; *out is null when none can be made.
    virtual int GetFactories(qvl::ICollection** out) = 0;
    // The first factory whose class identifier equals classId; -1 when none.
    virtual int GetFactory(const char* classId, I3DRendererFactory** out) = 0;

protected:
    ~I3DRendererFactoryAggregator() = default;
};

}  // namespace vk
