/*
 * Loads both libraries, checks them and gives renderers and their set-up jobs what they need from
 * them. Bind fills the factory and then the triangulator, and CreateObject refuses to make a
 * renderer until both are there. m_lock guards the members and the count of holds, while
 * m_triangulatorLock guards use of the triangulator. Where both are needed m_triangulatorLock is
 * taken first, since the reverse order could deadlock. LetGo undoes a binding, but only once the
 * last hold has been dropped.
 */
#include "OptixRendererPlugin.h"

#include "OSGDiamondNodeExtractor.h"
#include "OptixRenderer.h"

#include <GeometryExports.h>

#include <vk/ITriModel.h>

#include <qvl/interfaces/IString.h>

#include <osg/Node>

#include <new>
#include <type_traits>

COptixRendererPlugin::~COptixRendererPlugin() { LetGo(true); }

// The object identifiers are answered through the factory part. The class has several interface
// bases, each at its own address, so answering IObject through another part would give a caller a
// different pointer for the same object.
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
    // Loading a library again frees the module loaded before, whose factory or
    // triangulator would then be released into code that is gone: a binding
    // over an earlier one lets go of that one first.
    bool bound = false;
    {
        // LetGo takes m_lock, which is not recursive, so this scope ends before Unbind is called.
        // One loaded library is enough to count as bound: a binding that failed half way can leave
        // LightTracer loaded without a factory.
        std::lock_guard<std::mutex> guard(m_lock);
        bound = m_lightTracerLibrary.IsLoaded() || m_geometryLibrary.IsLoaded();
    }
    if (bound)
        Unbind();
    QVL_FORWARD_FAILURE(BindLightTracer(folder));
    QVL_FORWARD_FAILURE(BindGeometry(folder));
    return qvl::STATUS_OK;
}

int COptixRendererPlugin::BindLightTracer(const std::string& folder)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_lightTracerLibrary.Load(folder + "/" + kLightTracerFile))
            return qvl::STATUS_FILE_ERROR;
    }
    {
        auto version =
            m_lightTracerLibrary.GetFunction<decltype(GetImmersionRenderDllVersion)>("GetImmersionRenderDllVersion");
        if (!version)
            return qvl::STATUS_FAIL;
        int major = 0, minor = 0;
        version(&major, &minor);
        // The major version must be 3 exactly: 3.0 and 3.7 pass, 2.9 and 4.0 fail. A function that
        // writes nothing leaves 0.0, which fails too.
        if (major != 3 || minor < 0)
            return qvl::STATUS_FAIL;
    }
    {
        auto compatible = m_lightTracerLibrary.GetFunction<decltype(CheckImmersionLibraryCompatibility)>(
            "CheckImmersionLibraryCompatibility");
        if (!compatible || compatible() != 0)
            return qvl::STATUS_FAIL;
    }
    auto factoryOf =
        m_lightTracerLibrary.GetFunction<decltype(GetImmersionInterfaceFactory)>("GetImmersionInterfaceFactory");
    if (!factoryOf)
        return qvl::STATUS_FAIL;
    IImmersionInterfaceFactory* factory = factoryOf();
    if (factory == nullptr)
        return qvl::STATUS_FAIL;
    // The factory is stored only after every check has passed, so GetInterfaceFactory cannot hand
    // out one from a library that was turned down.
    std::lock_guard<std::mutex> guard(m_lock);
    if (factory != m_interfaceFactory.Get())
        m_interfaceFactory.Reset(factory);
    return qvl::STATUS_OK;
}

int COptixRendererPlugin::BindGeometry(const std::string& folder)
{
    {
        std::lock_guard<std::mutex> turn(m_triangulatorLock);
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_geometryLibrary.Load(folder + "/" + kGeometryFile))
            return qvl::STATUS_FILE_ERROR;
    }
    {
        auto version = m_geometryLibrary.GetFunction<std::remove_pointer_t<GetGeometryDllVersionFunction>>(
            "GetGeometryDllVersion");
        if (!version)
            return qvl::STATUS_FAIL;
        std::int32_t major = 0, minor = 0;
        version(&major, &minor);
        // Here the minor version has a floor: 2.3 and 2.8 pass, 2.2 and 3.0 fail.
        if (major != 2 || minor < 3)
            return qvl::STATUS_FAIL;
    }
    auto create =
        m_geometryLibrary.GetFunction<std::remove_pointer_t<CreateTriangulatorFunction>>("CreateTriangulator");
    if (!create)
        return qvl::STATUS_FAIL;
    Geometry::ITriangulation3D* triangulator = create();
    if (triangulator == nullptr)
        return qvl::STATUS_FAIL;
    // m_triangulator is written under both locks, so Triangulate may read it under
    // m_triangulatorLock alone and IsBound under m_lock alone.
    std::lock_guard<std::mutex> turn(m_triangulatorLock);
    std::lock_guard<std::mutex> guard(m_lock);
    if (triangulator != m_triangulator) {
        // The raw pointer stands for one counted reference, given back here on replacement or in
        // LetGo. The same triangulator handed out again adds none.
        triangulator->AddRef();
        if (m_triangulator != nullptr)
            m_triangulator->Release();
        m_triangulator = triangulator;
    }
    return qvl::STATUS_OK;
}

std::shared_ptr<void> COptixRendererPlugin::HoldLibraries()
{
    // The pointer owns no memory; it exists so that its deleter runs when the last copy goes. With
    // two jobs the count is 2, and only the release that brings it to 0 wakes LetGo.
    std::shared_ptr<void> hold(static_cast<void*>(this), [this](void*) {
        std::lock_guard<std::mutex> guard(m_lock);
        // Notified under the lock, so that a waiting destructor cannot go on and destroy the
        // condition variable during the call.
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
        // With no hold left this returns at once. A thread that keeps a hold itself must not come
        // here, as it would wait for itself.
        m_holdsGone.wait(guard, [this] { return m_libraryHolds == 0; });
    }
    std::lock_guard<std::mutex> turn(m_triangulatorLock);
    std::lock_guard<std::mutex> guard(m_lock);
    if (!destroying)
        m_interfaceFactory.Reset(nullptr);
    // Both objects are released before either library is unloaded, because their release runs code
    // inside those libraries.
    if (m_triangulator != nullptr)
        m_triangulator->Release();
    m_triangulator = nullptr;
    m_interfaceFactory.Reset(nullptr);
    if (!destroying)
        m_lightTracerLibrary.Unload();
    m_geometryLibrary.Unload();
    m_lightTracerLibrary.Unload();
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
    // Preset to failure: a holder returned with the code left unwritten counts as a refusal.
    std::int32_t error = 1;
    IPolyhedronPtr* holder = m_triangulator->TriangulateFaces(&polyhedron, &error);
    if (holder == nullptr || error != 0) {
        if (holder != nullptr)
            holder->Release();
        return kTriangulationRefused;
    }
    // The polyhedron is reached through the holder, so it is copied before the holder is released.
    // A holder without one is released all the same, and out stays untouched.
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
        // The scope ends before the renderer is made, so its constructor runs without m_lock held.
        std::lock_guard<std::mutex> guard(m_lock);
        QVL_CHECK_PRECOND(m_lightTracerLibrary.IsLoaded());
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

// False is an answer only for a model that could be searched. An object that is no ITriModel, or
// one without a root node, gives an error and leaves *out as it was.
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
