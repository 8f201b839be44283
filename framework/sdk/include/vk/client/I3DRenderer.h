// The 3D renderers: objects that draw one 3D model off screen into an image
// for the 3D model layer of a data view, with their display settings as a
// saved record (IStateObject, I3DRendererState) and the OpenSceneGraph
// renderer's own face (IFastGenericOSGRenderer).
#pragma once

#include <qvl/interfaces/ICollection.h>
#include <qvl/interfaces/IImage.h>
#include <qvl/interfaces/IString.h>
#include <vk/client/ICamera.h>
#include <vk/client/IContext.h>

#include <cstdint>

namespace osg {
class Group;
}

namespace vk {

struct ITriModel1;

// A renderer's answer for a request it cannot serve here: an unavailable
// render mode, nothing under a pick point.
constexpr int kRendererCannotServe = -101;

// Render modes; the option word of the wire mode carries back-face culling.
enum RenderMode : int32_t {
    kRenderModePoints = 0,
    kRenderModeWire = 1,
    kRenderModeFlat = 2,
    kRenderModeSmooth = 3,
    kRenderModeTextured = 4,
};
// Bits of the wire mode's option word: 1 culls back faces (one pass); 2 or
// 4 switch culling off and dim the hidden lines (4 is what a new model gets).
constexpr int32_t kWireCullBackFaces = 1;
constexpr int32_t kWireHiddenLines = 2;
constexpr int32_t kWireHiddenLinesReset = 4;

// A window point in pixels, y counted upward from the viewport's lower edge.
struct PointI {
    int32_t x;
    int32_t y;
};

struct I3DRenderer : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.client.I3DRenderer/1.0")
    virtual int SetModel(ITriModel1* model) = 0;
    virtual int GetModel(ITriModel1** out) = 0;
    virtual int SetCamera(ICamera* camera) = 0;
    virtual int GetCamera(ICamera** out) = 0;
    // Null clears it; the next frame keeps the render target's size.
    virtual int SetViewport(IViewport* viewport) = 0;
    virtual int GetViewport(IViewport** out) = 0;
    virtual int Start() = 0;
    virtual int Stop() = 0;
    virtual int IsStopped(bool* out) = 0;
    // Draws one frame and writes the pixel rectangle that the visible model
    // covers on the render target (x, y, width, height; y from the top).
    virtual int RenderFrame(RectF* out) = 0;
    // The last frame (four bytes a pixel, lowest row first), or null when the
    // model covered nothing.
    virtual int GetRenderedImage(qvl::IConstImage** out) = 0;
    // Hides or shows the node with this "id" user value (and its subtree).
    virtual int SetNodeVisible(int32_t id, bool visible) = 0;
    // Integer variants of the hidden ids, ascending.
    virtual int GetInvisibleNodes(qvl::ICollection** out) = 0;
    // "Updated": the picture or the settings changed.
    virtual void UpdatedEvent(qvl::INotifiable3* subscriber, uintptr_t cookie, bool connect) = 0;

protected:
    ~I3DRenderer() = default;
};

struct I3DRenderer1 : I3DRenderer {
    QVL_INTERFACE_ID("com.velquor.vk.client.I3DRenderer/1.1")
    virtual int GetClassId(qvl::IString** out) = 0;
    virtual int GetName(qvl::IString** out) = 0;

protected:
    ~I3DRenderer1() = default;
};

struct I3DRenderer2 : I3DRenderer1 {
    QVL_INTERFACE_ID("com.velquor.vk.client.I3DRenderer/1.2")
    // Two variant arrays: the world point and the surface normal under the
    // window point (x, y, z doubles each); kRendererCannotServe on a miss.
    virtual int Pick(const PointI* point, ICamera* camera, const int32_t* viewport, qvl::ICollection** out) = 0;

protected:
    ~I3DRenderer2() = default;
};

struct I3DRenderer3 : I3DRenderer2 {
    QVL_INTERFACE_ID("com.velquor.vk.client.I3DRenderer/1.3")
    virtual bool IsModeAvailable(int32_t mode) = 0;
    // True when every mode and option is available for the current model.
    virtual bool IsFullModeSet(int32_t options) = 0;

protected:
    ~I3DRenderer3() = default;
};

// The OpenSceneGraph renderer's own operations.
struct IFastGenericOSGRenderer : I3DRenderer {
    QVL_INTERFACE_ID("com.velquor.vk.client.IFastGenericOSGRenderer/1.0")
    // The scene root (no reference added); other plug-ins may add nodes.
    virtual int GetOsgRoot(osg::Group** out) = 0;
    virtual int NotifyUpdated() = 0;
    virtual int SetRenderMode(int32_t mode) = 0;
    virtual int GetRenderMode(int32_t* out) = 0;
    virtual int SetRenderModeOptions(int32_t mode, int32_t options) = 0;
    virtual int GetRenderModeOptions(int32_t mode, int32_t* out) = 0;
    virtual int SetAxisDisplay(bool show) = 0;
    virtual int GetAxisDisplay(bool* out) = 0;

protected:
    ~IFastGenericOSGRenderer() = default;
};

struct IFastGenericOSGRenderer1 : IFastGenericOSGRenderer {
    QVL_INTERFACE_ID("com.velquor.vk.client.IFastGenericOSGRenderer/1.1")
    // The osg::CullSettings culling-mode bits of the off-screen camera.
    virtual int SetCullingMode(int32_t mode) = 0;
    virtual int GetCullingMode(int32_t* out) = 0;

protected:
    ~IFastGenericOSGRenderer1() = default;
};

// The saved display settings of a renderer. Other plug-ins change only the
// lighting flag: take a record with GetState, change it, hand it back.
struct I3DRendererState : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.I3DRendererState/1.0")
    virtual int SetLightingEnabled(bool enabled) = 0;
    virtual bool GetLightingEnabled() = 0;

protected:
    ~I3DRendererState() = default;
};

struct IStateObject : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.client.IStateObject/1.0")
    virtual int GetState(I3DRendererState** out) = 0;
    // -7 for a record that is not this renderer's kind.
    virtual int SetState(qvl::IObject* state) = 0;

protected:
    ~IStateObject() = default;
};

}  // namespace vk
