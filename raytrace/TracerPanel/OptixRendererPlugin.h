// The renderer factory of the "GPU Inclusions Renderer", exported under the
// renderer contract. When its imports are loaded it binds LightTracer and the
// gem geometry library, both by absolute path from the program's folder and
// checked through their version functions, and keeps the LightTracer
// interface factory and the triangulator for the plug-in's lifetime.
#pragma once

#include "DynamicLibrary.h"

#include <LightTracerApi.h>

#include <vk/client/I3DRendererFactory.h>

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/Logger.h>
#include <qvl/helpers/QVLPluginImpl.h>
#include <qvl/helpers/Singleton.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

class POLYHEDRON;
namespace Geometry {
class ITriangulation3D;
}

class COptixRendererPlugin : public vk::I3DRendererFactory1,
                             public qvl::IQVLPlugin,
                             public qvl::IImportsContainer,
                             public qvl::Singleton<COptixRendererPlugin, vk::I3DRendererFactory1>,
                             public qvl::ImportsContainerImpl<COptixRendererPlugin>,
                             public qvl::ObjectImpl,
                             public qvl::QVLPluginImpl {
public:
    QVL_CLASS_ID("com.velquor.vk.COptixRendererPlugin/1.0")
    static constexpr const char* kLightTracerFile = "libLightTracer.so";
    static constexpr const char* kGeometryFile = "libGeometry.so";

    ~COptixRendererPlugin();

    QVL_IMPLEMENT_OBJECT(COptixRendererPlugin)
    QVL_IMPLEMENT_IMPORTS_STORAGE(COptixRendererPlugin)
    int QueryInterface(const char* id, void** out) override;

    // Binds both libraries from the program's folder.
    int OnImportsLoaded() override;
    int OnShutdown() override;

    int CreateObject(qvl::IObject** out) override;
    int CanCreate(qvl::IObject* model, bool* out) override;
    int GetClassId(qvl::IString** out) override;
    // The renderers' display name; the plug-in face answers with it too.
    int GetName(qvl::IString** out) override;

    // The plug-in face: the export's manifest metadata.
    QVL_IMPLEMENT_QVLPLUGIN_METADATA()

    // Binds both libraries from `folder`: -9 when a file cannot be loaded, -1
    // when its version or entries do not fit; Geometry is not tried after
    // LightTracer failed. A library that loaded stays loaded until Unbind,
    // whatever its checks gave. An earlier binding is let go of first.
    int Bind(const std::string& folder);
    // Waits for the set-up jobs that hold the libraries, then lets them go.
    void Unbind();
    bool IsBound() const;

    // The LightTracer factory with a reference added; empty when unbound.
    pvxcom::Ref<IImmersionInterfaceFactory> GetInterfaceFactory() const;
    // Splits every face of `polyhedron` into triangles through the geometry
    // library and hands out a copy of the result: 0; 1 when the library
    // refused (no result, or an error code), out untouched; -1 without the
    // library, or when its result holds no polyhedron. The library counts its
    // references plainly, so set-up jobs of several renderers take turns.
    static constexpr int kTriangulationRefused = 1;
    int Triangulate(const POLYHEDRON& polyhedron, std::shared_ptr<POLYHEDRON>& out);

    // A hold on both libraries for a set-up job, released when the job has
    // dropped every object it made with them: Unbind waits until no hold is
    // left, so that no job still runs in code that it frees.
    std::shared_ptr<void> HoldLibraries();

    // Keeps set-up jobs from triangulating while the caller holds the lock:
    // what a caller does while no job can get past its conversion.
    std::unique_lock<std::mutex> HoldTriangulator() { return std::unique_lock<std::mutex>(m_triangulatorLock); }

    // A new string through the "StringFactory" import.
    static int MakeText(const char* text, qvl::IString** out);

private:
    int BindLightTracer(const std::string& folder);
    int BindGeometry(const std::string& folder);
    // Unbind's work. Destruction lets the triangulator go before the factory
    // and frees the geometry library before LightTracer; a shutdown goes the
    // other way round.
    void LetGo(bool destroying);

    mutable std::mutex m_lock;
    std::condition_variable m_holdsGone;
    int m_libraryHolds = 0;
    // Held over a whole triangulation, apart from m_lock so that the GUI
    // thread can take the factory meanwhile.
    std::mutex m_triangulatorLock;
    CDynamicLibrary m_lightTracerLibrary;
    CDynamicLibrary m_geometryLibrary;
    pvxcom::Ref<IImmersionInterfaceFactory> m_interfaceFactory;
    Geometry::ITriangulation3D* m_triangulator = nullptr;
};
