#include "OptixRendererPlugin.h"

#include "OSGDiamondNodeExtractor.h"
#include "OptixRenderer.h"

#include <GeometryExports.h>

#include <vk/ITriModel.h>

#include <qvl/interfaces/IString.h>

#include <osg/Node>

#include <new>

COptixRendererPlugin::~COptixRendererPlugin() { LetGo(true); }

int COptixRendererPlugin::QueryInterface(const char* id, void** out)
{
    using vk::I3DRendererFactory1;
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<I3DRendererFactory1>(I3DRendererFactory1::IID(), this),
                                qvl::QueryPart<I3DRendererFactory1>(vk::I3DRendererFactory::IID(), this),
                                qvl::QueryPart<I3DRendererFactory1>(qvl::IFactory::IID(), this),
                                qvl::QueryPart<I3DRendererFactory1>(qvl::IObject::IID(), this),
                                qvl::QueryPart<I3DRendererFactory1>(qvl::IObjectBase::IID(), this),
                                qvl::QueryPart<qvl::IQVLPlugin>(qvl::IQVLPlugin::IID(), this),
                                qvl::QueryPart<qvl::IQVLPlugin>(qvl::IConstQVLPlugin::IID(), this),
                                qvl::QueryPart<qvl::IImportsContainer>(qvl::IImportsContainer::IID(), this)});
}

// A failed binding prints one check line, the one in Bind.
int COptixRendererPlugin::OnImportsLoaded() { return Bind(qvl::CNamedLibrary::ProgramFolder()); }

int COptixRendererPlugin::OnShutdown()
{
    Unbind();
    return qvl::STATUS_OK;
}

int COptixRendererPlugin::Bind(const std::string& folder)
{
    QVL_FORWARD_FAILURE(BindLightTracer(folder));
    QVL_FORWARD_FAILURE(BindGeometry(folder));
    return qvl::STATUS_OK;
}

int COptixRendererPlugin::BindLightTracer(const std::string& folder)
{
    auto loaded = std::make_unique<qvl::CNamedLibrary>(folder, kLightTracerFile);
    if (!loaded->Load())
        return qvl::STATUS_FILE_ERROR;
    qvl::CNamedLibrary* library = loaded.get();
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_lightTracerLibrary = std::move(loaded);
    }
    auto version =
        reinterpret_cast<decltype(&GetImmersionRenderDllVersion)>(library->Symbol("GetImmersionRenderDllVersion"));
    auto compatible = reinterpret_cast<decltype(&CheckImmersionLibraryCompatibility)>(
        library->Symbol("CheckImmersionLibraryCompatibility"));
    auto factoryOf =
        reinterpret_cast<decltype(&GetImmersionInterfaceFactory)>(library->Symbol("GetImmersionInterfaceFactory"));
    if (version == nullptr || compatible == nullptr || factoryOf == nullptr)
        return qvl::STATUS_FAIL;
    int major = 0, minor = 0;
    version(&major, &minor);
    if (major != 3 || minor < 0 || compatible() != 0)
        return qvl::STATUS_FAIL;
    IImmersionInterfaceFactory* factory = factoryOf();
    if (factory == nullptr)
        return qvl::STATUS_FAIL;
    std::lock_guard<std::mutex> guard(m_lock);
    m_interfaceFactory.Reset(factory);
    return qvl::STATUS_OK;
}

int COptixRendererPlugin::BindGeometry(const std::string& folder)
{
    auto loaded = std::make_unique<qvl::CNamedLibrary>(folder, kGeometryFile);
    if (!loaded->Load())
        return qvl::STATUS_FILE_ERROR;
    qvl::CNamedLibrary* library = loaded.get();
    {
        std::lock_guard<std::mutex> turn(m_triangulatorLock);
        std::lock_guard<std::mutex> guard(m_lock);
        m_geometryLibrary = std::move(loaded);
    }
    auto version = reinterpret_cast<GetGeometryDllVersionFunction>(library->Symbol("GetGeometryDllVersion"));
    auto create = reinterpret_cast<CreateTriangulatorFunction>(library->Symbol("CreateTriangulator"));
    if (version == nullptr || create == nullptr)
        return qvl::STATUS_FAIL;
    std::int32_t major = 0, minor = 0;
    version(&major, &minor);
    if (major != 2 || minor < 3)
        return qvl::STATUS_FAIL;
    Geometry::ITriangulation3D* triangulator = create();
    if (triangulator == nullptr)
        return qvl::STATUS_FAIL;
    triangulator->AddRef();
    std::lock_guard<std::mutex> turn(m_triangulatorLock);
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_triangulator != nullptr)
        m_triangulator->Release();
    m_triangulator = triangulator;
    return qvl::STATUS_OK;
}

std::shared_ptr<void> COptixRendererPlugin::HoldLibraries()
{
    std::shared_ptr<void> hold(static_cast<void*>(this), [this](void*) {
        std::lock_guard<std::mutex> guard(m_lock);
        if (--m_libraryHolds == 0)
            m_holdsGone.notify_all();
    });
    std::lock_guard<std::mutex> guard(m_lock);
    ++m_libraryHolds;
    return hold;
}

void COptixRendererPlugin::Unbind() { LetGo(false); }

void COptixRendererPlugin::LetGo(bool destroying)
{
    {
        // Neither lock is held while waiting: the jobs triangulate and take
        // the factory on their way to the end.
        std::unique_lock<std::mutex> guard(m_lock);
        m_holdsGone.wait(guard, [this] { return m_libraryHolds == 0; });
    }
    std::lock_guard<std::mutex> turn(m_triangulatorLock);
    std::lock_guard<std::mutex> guard(m_lock);
    if (!destroying)
        m_interfaceFactory.Reset(nullptr);
    if (m_triangulator != nullptr)
        m_triangulator->Release();
    m_triangulator = nullptr;
    m_interfaceFactory.Reset(nullptr);
    if (!destroying)
        m_lightTracerLibrary.reset();
    m_geometryLibrary.reset();
    m_lightTracerLibrary.reset();
}

bool COptixRendererPlugin::IsBound() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_interfaceFactory && m_triangulator != nullptr;
}

pvxcom::Ref<IImmersionInterfaceFactory> COptixRendererPlugin::GetInterfaceFactory() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_interfaceFactory;
}

int COptixRendererPlugin::Triangulate(const POLYHEDRON& polyhedron, std::shared_ptr<POLYHEDRON>& out)
{
    std::lock_guard<std::mutex> turn(m_triangulatorLock);
    if (m_triangulator == nullptr)
        return qvl::STATUS_FAIL;
    std::int32_t error = 1;
    IPolyhedronPtr* holder = m_triangulator->TriangulateFaces(&polyhedron, &error);
    if (holder == nullptr || error != 0) {
        if (holder != nullptr)
            holder->Release();
        return kTriangulationRefused;
    }
    const POLYHEDRON* result = static_cast<const IPolyhedronPtr*>(holder)->GetPolyhedron();
    std::shared_ptr<POLYHEDRON> copy;
    if (result != nullptr)
        copy = std::make_shared<POLYHEDRON>(*result);
    holder->Release();
    if (!copy)
        return qvl::STATUS_FAIL;
    out = std::move(copy);
    return qvl::STATUS_OK;
}

int COptixRendererPlugin::CreateObject(qvl::IObject** out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    {
        std::lock_guard<std::mutex> guard(m_lock);
        QVL_CHECK_PRECOND(m_lightTracerLibrary != nullptr);
        QVL_CHECK_PRECOND(m_interfaceFactory);
        QVL_CHECK_PRECOND(m_triangulator != nullptr);
    }
    auto* renderer = new (std::nothrow) COptixRenderer();
    if (renderer == nullptr)
        return qvl::STATUS_OUT_OF_MEMORY;
    qvl::Ref<vk::IOptixRenderer3> held(static_cast<vk::IOptixRenderer3*>(renderer));
    *out = held.Detach();
    return qvl::STATUS_OK;
}

int COptixRendererPlugin::CanCreate(qvl::IObject* model, bool* out)
{
    QVL_CHECK_PRECOND(model != nullptr);
    QVL_CHECK_PRECOND(out != nullptr);
    qvl::Ref<vk::ITriModel> triModel = qvl::QueryRef<vk::ITriModel>(model);
    QVL_CHECK_PRECOND(triModel);
    osg::Node* root = nullptr;
    static_cast<const vk::ITriModel*>(triModel.Get())->GetNode(&root);
    QVL_RETURN_EPOINTER_IF_NULL(root);
    OSGDiamondNodeFinder finder;
    root->accept(finder);
    *out = finder.found;
    return qvl::STATUS_OK;
}

int COptixRendererPlugin::MakeText(const char* text, qvl::IString** out)
{
    if (out == nullptr)
        return qvl::STATUS_NULL_POINTER;
    qvl::Ref<qvl::IStringFactory> strings = GetImport<qvl::IStringFactory>("StringFactory");
    QVL_RETURN_FAIL_IF_NULL(strings.Get());
    return strings->CreateString(text, out);
}

int COptixRendererPlugin::GetClassId(qvl::IString** out) { return MakeText(COptixRenderer::kClassId, out); }
int COptixRendererPlugin::GetName(qvl::IString** out) { return MakeText(COptixRenderer::kName, out); }
