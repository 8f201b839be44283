// The stereo output of a view: puts the layers' pictures on the screen in the
// view's stereo mode and hands overlays a small immediate 2D drawing
// interface. Everything runs with the owning widget's GL context current.
#pragma once

#include <qvl/interfaces/IObject.h>

namespace stereoout {

// View stereo modes.
enum ViewStereoMode : int {
    VIEW_MODE_MONO = 0,
    VIEW_MODE_ANAGLYPH = 1,
    VIEW_MODE_ROW_INTERLACED = 2,
    VIEW_MODE_QUAD_BUFFER = 3,
    VIEW_MODE_SIDE_BY_SIDE = 4,
    VIEW_MODE_OVER_UNDER = 5,
};

// List kinds of an image list.
enum ImageListKind : int {
    LIST_MONO_LEFT = 1,
    LIST_MONO_RIGHT = 2,
    LIST_MONO_BOTH = 3,
    LIST_STEREO = 4,
};

// Pass kinds handed to the external renderers.
enum PassKind : int {
    PASS_STEREO_LEFT = 1,
    PASS_STEREO_RIGHT = 2,
    PASS_MONO_LEFT = 4,
    PASS_MONO_RIGHT = 5,
};

// Immediate drawing in the current GL matrices; during the overlay passes
// that is the canvas space of the view.
struct IBasic2DRenderer : qvl::IObjectBase {
    QVL_INTERFACE_ID("com.velquor.tqv.IBasic2DRenderer/2.0")
    virtual int SetColor4f(float r, float g, float b, float a) = 0;
    virtual int SetColor3f(float r, float g, float b) = 0;
    // Not implemented: always -2.
    virtual int Reserved() = 0;
    virtual int FillRect(float x, float y, float width, float height) = 0;
    virtual int DrawRect(float x, float y, float width, float height) = 0;
    // count is the number of floats; every two vertices make one segment.
    virtual int DrawLines(const float* coordinates, unsigned count) = 0;
    // Bitmap glyphs of the characters 32 to 127, one byte each; any other
    // byte shows as '?'.
    virtual int DrawText(float x, float y, const char* text) = 0;
    virtual int DrawCircle(float cx, float cy, float radius) = 0;

protected:
    ~IBasic2DRenderer() = default;
};

// Implemented by the widgets that own a stereo output; called once per eye
// pass with the pass rectangle x, y, width, height in window pixels.
struct IExternalRenderer : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.IExternalRenderer/1.0")
    virtual int RenderOverlays(IBasic2DRenderer* renderer, int listKind, int passKind, const float rect[4]) = 0;

protected:
    ~IExternalRenderer() = default;
};

struct IStereoOut : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.IStereoOut/1.0")
    virtual int SetStereoMode(int mode) = 0;
    virtual int GetStereoMode(int* out) = 0;
    virtual int SetViewPort(unsigned x, unsigned y, unsigned width, unsigned height) = 0;
    virtual int SetCanvasShift(float dx, float dy) = 0;
    virtual int GetCanvasShift(float* dx, float* dy) = 0;
    virtual int SetScale(float scale) = 0;
    virtual int GetScale(float* out) = 0;
    // A whole frame: BeginFrame, AddImageList, EndFrame.
    virtual int Render(qvl::IObject* imageList, int listKind) = 0;
    virtual int AddExternalRenderer(IExternalRenderer* renderer, int order) = 0;
    virtual int RemoveExternalRenderer(IExternalRenderer* renderer) = 0;

protected:
    ~IStereoOut() = default;
};

struct IStereoOut1 : IStereoOut {
    QVL_INTERFACE_ID("com.velquor.vk.IStereoOut/1.1")
    virtual int BeginFrame() = 0;
    virtual int AddImageList(qvl::IObject* imageList, int listKind) = 0;
    virtual int EndFrame() = 0;

protected:
    ~IStereoOut1() = default;
};

// Same identifier as IStereoOut1: users of "/1.1" may use every slot here.
struct IStereoOut2 : IStereoOut1 {
    QVL_INTERFACE_ID("com.velquor.vk.IStereoOut/1.1")
    virtual int GetHorizontalShift(float* out) = 0;
    virtual int SetHorizontalShift(float shift) = 0;

protected:
    ~IStereoOut2() = default;
};

struct IStereoOutClass : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.IStereoOutClass/0.1")
    // A new stereo output for the GL context current now.
    virtual int CreateStereoOut(IStereoOut** out) = 0;
    // Not supported: always -11.
    virtual int CreateStereoOutReserved(void* reserved, IStereoOut** out) = 0;

protected:
    ~IStereoOutClass() = default;
};

constexpr const char* kStereoOutContract = "com.velquor.vk.StereoOutContract/1.0";
constexpr const char* kStereoOutClassId = "com.velquor.vk.COpenGLStereoOutClass/1.1";

}  // namespace stereoout
