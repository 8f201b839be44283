// Kinds of 3D renderer as the registry and the panel meet them: a factory
// with its class identifier, name and answer to CanCreate, the renderers it
// makes, and a 3D model layer that keeps one renderer per class identifier
// as the shell's layer does.
#pragma once

#include <String.h>

#include <qvl/ObjectImpl.h>
#include <vk/client/I3DModelDataViewLayer.h>
#include <vk/client/I3DRendererFactory.h>
#include <vk/client/IDataViewLayer.h>

#include "TestViews.h"

#include <map>
#include <string>

namespace enginetest {

// Fills in interface methods the tests do not need. The negative result reads as failure to
// callers testing for below zero. Commas inside a signature's parentheses do not split the macro
// argument, so SetNodeVisible(int32_t, bool) passes as one.
#define ENGINETEST_STUB(signature)                                                                                     \
    signature override { return -2; }

// A renderer with an identity and nothing more: it can tell its class identifier, but the model,
// camera and drawing calls fail.
class CRenderer : public vk::I3DRenderer1, public qvl::ObjectImpl {
public:
    explicit CRenderer(std::string classId) : classId(std::move(classId)) {}
    QVL_IMPLEMENT_OBJECT(CRenderer)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<vk::I3DRenderer1>(vk::I3DRenderer1::IID(), this),
                                    qvl::QueryPart<vk::I3DRenderer1>(vk::I3DRenderer::IID(), this),
                                    qvl::QueryPart<vk::I3DRenderer1>(qvl::IObject::IID(), this)});
    }
    int GetClassId(qvl::IString** out) override
    {
        *out = qvl::String::Create(classId);
        return 0;
    }
    // Reports the identifier as its name; the readable engine names come from the factory.
    int GetName(qvl::IString** out) override
    {
        *out = qvl::String::Create(classId);
        return 0;
    }
    ENGINETEST_STUB(int SetModel(vk::ITriModel1*))
    ENGINETEST_STUB(int GetModel(vk::ITriModel1**))
    ENGINETEST_STUB(int SetCamera(vk::ICamera*))
    ENGINETEST_STUB(int GetCamera(vk::ICamera**))
    ENGINETEST_STUB(int SetViewport(vk::IViewport*))
    ENGINETEST_STUB(int GetViewport(vk::IViewport**))
    ENGINETEST_STUB(int Start())
    ENGINETEST_STUB(int Stop())
    ENGINETEST_STUB(int IsStopped(bool*))
    ENGINETEST_STUB(int RenderFrame(vk::RectF*))
    ENGINETEST_STUB(int GetRenderedImage(qvl::IConstImage**))
    ENGINETEST_STUB(int SetNodeVisible(int32_t, bool))
    ENGINETEST_STUB(int GetInvisibleNodes(qvl::ICollection**))
    QVL_IMPLEMENT_EVENT(vk::I3DRenderer, UpdatedEvent, "Updated")
    std::string classId;
};

// A factory whose answers are plain public fields, so a test can change them after the registry
// has taken it in.
class CFactory : public vk::I3DRendererFactory1, public qvl::ObjectImpl {
public:
    CFactory(std::string classId, std::string name, bool accepts = true, bool versionOne = true)
        : classId(std::move(classId)), name(std::move(name)), accepts(accepts), versionOne(versionOne)
    {
    }
    QVL_IMPLEMENT_OBJECT(CFactory)
    int QueryInterface(const char* id, void** out) override
    {
        // Refuses only the newer interface and lets the table answer for the older ones, which
        // imitates a factory written before version one of the contract.
        if (!versionOne && std::string(id) == vk::I3DRendererFactory1::IID())
            return -3;
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<vk::I3DRendererFactory1>(vk::I3DRendererFactory1::IID(), this),
                                    qvl::QueryPart<vk::I3DRendererFactory1>(vk::I3DRendererFactory::IID(), this),
                                    qvl::QueryPart<vk::I3DRendererFactory1>(qvl::IFactory::IID(), this),
                                    qvl::QueryPart<vk::I3DRendererFactory1>(qvl::IObject::IID(), this)});
    }
    // Gives the interface pointer that proxies and identity checks need, without an explicit cast
    // at the call sites.
    vk::I3DRendererFactory1* Face() { return this; }
    int CreateObject(qvl::IObject** out) override
    {
        // The cast fixes the base through which the renderer is seen as an IObject; Detach then
        // leaves the reference with the caller. Each call makes a new renderer.
        QVL_CHECK_PRECOND(out != nullptr);
        *out = qvl::Ref<qvl::IObject>(static_cast<vk::I3DRenderer1*>(new CRenderer(classId))).Detach();
        return 0;
    }
    int CanCreate(qvl::IObject* model, bool* out) override
    {
        // The answer is read at the time of the call, so clearing accepts between two selections
        // changes what the next panel offers.
        QVL_CHECK_PRECOND(model != nullptr && out != nullptr);
        *out = accepts;
        return 0;
    }
    int GetClassId(qvl::IString** out) override
    {
        *out = qvl::String::Create(classId);
        return 0;
    }
    int GetName(qvl::IString** out) override
    {
        *out = qvl::String::Create(name);
        return 0;
    }
    std::string classId;
    std::string name;
    bool accepts;
    bool versionOne;
};

// The 3D model layer of a tab's test view: its data, its renderer and the
// renderers it keeps per class identifier, made through the registry.
class CModelLayer : public tabstest::CTestLayer, public vk::I3DModelDataViewLayer3 {
public:
    // The registry is kept as a raw pointer and has to outlive the layer; a null data pointer is
    // allowed and gives a layer without a model.
    CModelLayer(vk::IData* data, vk::I3DRendererFactoryAggregator* registry)
        : CTestLayer("model", data), registry(registry)
    {
    }
    QVL_IMPLEMENT_OBJECT(CModelLayer)
    int QueryInterface(const char* id, void** out) override
    {
        const std::string face(id);
        // Both versions of the 3D interface share one pointer, and the reference is added by hand
        // because this path bypasses the table. Other identifiers go to the plain test layer.
        if (face == vk::I3DModelDataViewLayer3::IID() || face == vk::I3DModelDataViewLayer2::IID()) {
            *out = static_cast<vk::I3DModelDataViewLayer3*>(this);
            AddRef();
            return 0;
        }
        return CTestLayer::QueryInterface(id, out);
    }
    vk::IDataViewLayer* AsLayer() { return static_cast<vk::IDataViewLayer*>(this); }

    // Gives null with success while no renderer has been set.
    int GetRenderer(vk::I3DRenderer1** out) override
    {
        *out = qvl::Ref<vk::I3DRenderer1>(renderer).Detach();
        return 0;
    }
    int SetRendererByClassId(const char* classId) override
    {
        QVL_CHECK_PRECOND(classId != nullptr);
        // Counted before the lookup, so a request for an unknown identifier counts too, while a
        // direct SetRenderer does not.
        ++switches;
        // A reference into the map, so the assignment below fills the stored entry. Picking OSG,
        // OptiX and OSG again makes two renderers, the third pick reusing the first. A failed
        // lookup leaves a null entry, and the next request tries again.
        qvl::Ref<vk::I3DRenderer1>& kept = kept_[classId];
        if (!kept) {
            qvl::Ref<vk::I3DRendererFactory> factory;
            if (registry->GetFactory(classId, factory.OutParam()) < 0)
                return -1;
            kept = factory->CreateRef<vk::I3DRenderer1>();
        }
        return SetRenderer(kept.Get());
    }
    int SetRenderer(vk::I3DRenderer1* chosen) override
    {
        // Stored before the event is fired, so a listener calling GetRenderer already gets the new
        // one. The event goes out even if the same renderer is set again.
        renderer = chosen;
        m_events.Fire(vk::I3DModelDataViewLayer2::IID(), "RendererUpdated",
                      static_cast<vk::I3DModelDataViewLayer3*>(this), chosen);
        return 0;
    }
    // Goes through the counted path, so it adds to switches like a pick from the panel.
    int SetDefaultRenderer() override { return SetRendererByClassId("com.velquor.vk.COSGRenderer/1.0"); }
    QVL_IMPLEMENT_EVENT(vk::I3DModelDataViewLayer2, RendererUpdated, "RendererUpdated")
    QVL_IMPLEMENT_EVENT(vk::I3DModelDataViewLayer2, TransformsChanged, "TransformsChanged")
    QVL_IMPLEMENT_EVENT(vk::I3DModelDataViewLayer2, ViewportChanged, "ViewportChanged")
    ENGINETEST_STUB(int SetMainCameraMatrix(const double*))
    ENGINETEST_STUB(int GetMainCameraMatrix(double*))
    ENGINETEST_STUB(int SetMainCameraProjMatrix(const double*))
    ENGINETEST_STUB(int GetMainCameraProjMatrix(double*))
    ENGINETEST_STUB(int SetManualLeftCameraMatrix(const double*))
    ENGINETEST_STUB(int GetManualLeftCameraMatrix(double*))
    ENGINETEST_STUB(int SetManualLeftCameraProjMatrix(const double*))
    ENGINETEST_STUB(int GetManualLeftCameraProjMatrix(double*))
    ENGINETEST_STUB(int SetManualRightCameraMatrix(const double*))
    ENGINETEST_STUB(int GetManualRightCameraMatrix(double*))
    ENGINETEST_STUB(int SetManualRightCameraProjMatrix(const double*))
    ENGINETEST_STUB(int GetManualRightCameraProjMatrix(double*))
    ENGINETEST_STUB(int SetViewSize(int, int))
    ENGINETEST_STUB(int GetViewSize(int*, int*))

    vk::I3DRendererFactoryAggregator* registry;
    qvl::Ref<vk::I3DRenderer1> renderer;
    // Keeps renderers alive while another one is current, so switching back returns the same
    // object.
    std::map<std::string, qvl::Ref<vk::I3DRenderer1>> kept_;
    // Number of switch requests, by which the tests tell a genuine pick from a mere refresh of the
    // combo.
    int switches = 0;
};

}  // namespace enginetest
