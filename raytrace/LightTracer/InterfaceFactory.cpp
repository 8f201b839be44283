/*
 * Hands out the library's objects behind one interface: CreateInterfaceFactory makes the factory,
 * and each Create method stores a new object in the caller's pointer without an AddRef of its own.
 * A null output pointer creates nothing and still returns kLtOk, so the result alone does not
 * prove that an object exists.
 */
#include "InterfaceFactory.h"

#include "ParameterFitter.h"
#include "PhotorealisticRenderer.h"
#include "ReprojectionsRenderer.h"
#include "Scene.h"

namespace {

class CInterfaceFactory final : public IImmersionInterfaceFactory {
public:
    PVX_IMPLEMENT_REFCOUNT(CInterfaceFactory)

    void* QueryInterface(const pvxcom::GUID* iid) override
    {
        // A null iid is tested before it is read and ends in null, like an unknown one. No AddRef
        // is made here for the returned pointer.
        if (iid && (*iid == lighttracer::kIID_Factory || *iid == pvxcom::kIID_IObjectBase))
            return static_cast<IImmersionInterfaceFactory*>(this);
        return nullptr;
    }
    std::int32_t CreateScene(IImmersionScene** scene) override
    {
        if (scene)
            *scene = new CScene;
        return kLtOk;
    }
    std::int32_t CreateReprojectionsRenderer(IReprojectionsRenderer** renderer) override
    {
        if (renderer)
            *renderer = new CReprojectionsRenderer;
        return kLtOk;
    }
    std::int32_t CreatePhotorealisticRenderer(IPhotorealisticRenderer** renderer) override
    {
        if (renderer)
            *renderer = new CPhotorealisticRenderer;
        return kLtOk;
    }
    std::int32_t CreateParameterFitter(IParameterFitter** fitter) override
    {
        if (fitter)
            *fitter = new CParameterFitter;
        return kLtOk;
    }
    std::int32_t CreateVisibilityBuilder(IVisibilityBuilder** builder) override
    {
        if (builder)
            *builder = new CVisibilityBuilder;
        return kLtOk;
    }

private:
    // Private, so that the factory cannot live on the stack or be deleted from outside through
    // this type.
    ~CInterfaceFactory() = default;
};

}  // namespace

IImmersionInterfaceFactory* CreateInterfaceFactory() { return new CInterfaceFactory; }
