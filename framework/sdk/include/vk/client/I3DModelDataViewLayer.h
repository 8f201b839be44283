// The 3D model layer of a data view: its cameras (main, manual left and right
// eye; view and projection matrices of 16 doubles in osg::Matrixd order), the
// view size, the renderer that draws it, and its serialisable state with the
// orbit transforms of the trackball.
#pragma once

#include <qvl/interfaces/ISerializer.h>
#include <vk/client/I3DRenderer.h>
#include <vk/client/IContext.h>
#include <vk/client/IDataViewLayerState.h>

#include <cstdint>

namespace vk {

#ifndef VK_MODEL_LAYER_EVENT
#define VK_MODEL_LAYER_EVENT(Name) virtual void Name(qvl::INotifiable3* subscriber, uintptr_t cookie, bool connect) = 0
#endif

// Matrix kinds of "TransformsChanged".
enum ModelMatrixKind : int {
    kManualLeftView = 0,
    kManualLeftProjection = 1,
    kManualRightView = 2,
    kManualRightProjection = 3,
    kMainView = 4,
    kMainProjection = 5,
};

struct I3DModelDataViewLayer2 : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.I3DModelDataViewLayer/2.0")
    virtual int SetMainCameraMatrix(const double m[16]) = 0;
    virtual int GetMainCameraMatrix(double out[16]) = 0;
    virtual int SetMainCameraProjMatrix(const double m[16]) = 0;
    virtual int GetMainCameraProjMatrix(double out[16]) = 0;
    virtual int SetManualLeftCameraMatrix(const double m[16]) = 0;
    virtual int GetManualLeftCameraMatrix(double out[16]) = 0;
    virtual int SetManualLeftCameraProjMatrix(const double m[16]) = 0;
    virtual int GetManualLeftCameraProjMatrix(double out[16]) = 0;
    virtual int SetManualRightCameraMatrix(const double m[16]) = 0;
    virtual int GetManualRightCameraMatrix(double out[16]) = 0;
    virtual int SetManualRightCameraProjMatrix(const double m[16]) = 0;
    virtual int GetManualRightCameraProjMatrix(double out[16]) = 0;
    virtual int SetViewSize(int width, int height) = 0;
    virtual int GetViewSize(int* width, int* height) = 0;
    // "TransformsChanged": an I3DModelTransformsData of the changed matrix.
    VK_MODEL_LAYER_EVENT(TransformsChanged);
    // "ViewportChanged": a variant array of width and height.
    VK_MODEL_LAYER_EVENT(ViewportChanged);
    virtual int GetRenderer(I3DRenderer1** out) = 0;
    virtual int SetRendererByClassId(const char* classId) = 0;
    virtual int SetDefaultRenderer() = 0;
    // "RendererUpdated": the new renderer.
    VK_MODEL_LAYER_EVENT(RendererUpdated);

protected:
    ~I3DModelDataViewLayer2() = default;
};

struct I3DModelDataViewLayer3 : I3DModelDataViewLayer2 {
    QVL_INTERFACE_ID("com.velquor.vk.I3DModelDataViewLayer/2.1")
    // A renderer the caller prepared (model set, realised).
    virtual int SetRenderer(I3DRenderer1* renderer) = 0;

protected:
    ~I3DModelDataViewLayer3() = default;
};

struct I3DModelDataViewLayer4 : I3DModelDataViewLayer3 {
    QVL_INTERFACE_ID("com.velquor.vk.I3DModelDataViewLayer/2.2")
    // While locked, changes are kept but not published; unlocking publishes once.
    virtual int SetUpdatesLocked(bool locked) = 0;
    virtual int GetUpdatesLocked(bool* out) = 0;
    // A change raises only "Updated" instead of publishing the state.
    virtual int SetUpdatedOnly(bool updatedOnly) = 0;
    virtual int GetUpdatedOnly(bool* out) = 0;

protected:
    ~I3DModelDataViewLayer4() = default;
};

struct I3DModelDataViewLayer5 : I3DModelDataViewLayer4 {
    QVL_INTERFACE_ID("com.velquor.vk.I3DModelDataViewLayer/2.3")
    virtual int SetDrivenMode(int mode) = 0;
    virtual int GetDrivenMode(int* out) = 0;

protected:
    ~I3DModelDataViewLayer5() = default;
};

struct I3DModelDataViewLayer6 : I3DModelDataViewLayer5 {
    QVL_INTERFACE_ID("com.velquor.vk.I3DModelDataViewLayer/2.4")
    // The camera of the pass and the canvas rectangle the pass shows.
    virtual int GetCameraForContext(IContext* context, ICamera** out, RectF* visibleRect) = 0;

protected:
    ~I3DModelDataViewLayer6() = default;
};

struct I3DModelDataViewLayer7 : I3DModelDataViewLayer6 {
    QVL_INTERFACE_ID("com.velquor.vk.I3DModelDataViewLayer/2.5")
    // "TransformsStateChanged": an applied state moved a camera or the orbit.
    VK_MODEL_LAYER_EVENT(TransformsStateChanged);

protected:
    ~I3DModelDataViewLayer7() = default;
};

struct I3DModelTransformsData : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.I3DModelTransformsData/1.0")
    virtual int GetMatrixKind(int* out) = 0;
    virtual int GetMatrix(double out[16]) = 0;

protected:
    ~I3DModelTransformsData() = default;
};

struct I3DModelDataViewLayerState2 : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.client.I3DModelDataViewLayerState/2.0")
    virtual int SetMainCameraMatrix(const double m[16]) = 0;
    virtual int GetMainCameraMatrix(double out[16]) = 0;
    virtual int SetMainCameraProjMatrix(const double m[16]) = 0;
    virtual int GetMainCameraProjMatrix(double out[16]) = 0;
    virtual int SetManualLeftCameraMatrix(const double m[16]) = 0;
    virtual int GetManualLeftCameraMatrix(double out[16]) = 0;
    virtual int SetManualLeftCameraProjMatrix(const double m[16]) = 0;
    virtual int GetManualLeftCameraProjMatrix(double out[16]) = 0;
    virtual int SetManualRightCameraMatrix(const double m[16]) = 0;
    virtual int GetManualRightCameraMatrix(double out[16]) = 0;
    virtual int SetManualRightCameraProjMatrix(const double m[16]) = 0;
    virtual int GetManualRightCameraProjMatrix(double out[16]) = 0;
    virtual int SetViewSize(int width, int height) = 0;
    virtual int GetViewSize(int* width, int* height) = 0;
    virtual int SetRendererFactoryCLSID(const char* id) = 0;
    virtual int GetRendererFactoryCLSID(qvl::IString** out) = 0;
    virtual int GetRendererSettings(qvl::IObject** out) = 0;
    virtual int SetRendererSettings(qvl::IObject* settings) = 0;

protected:
    ~I3DModelDataViewLayerState2() = default;
};

// Orbit transforms of the trackball: 0 centre, 1 its inverse, 2 rotation,
// 3 its inverse, 4 distance, 5 its inverse.
struct I3DModelDataViewLayerState3 : I3DModelDataViewLayerState2 {
    QVL_INTERFACE_ID("com.velquor.vk.client.I3DModelDataViewLayerState/2.1")
    virtual int SetOrbitMatrix(int index, const double m[16]) = 0;
    virtual int GetOrbitMatrix(int index, double out[16]) = 0;

protected:
    ~I3DModelDataViewLayerState3() = default;
};

struct I3DModelDataViewLayerStateFactory2 : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.client.I3DModelDataViewLayerStateFactory/2.0")
protected:
    ~I3DModelDataViewLayerStateFactory2() = default;
};

}  // namespace vk
