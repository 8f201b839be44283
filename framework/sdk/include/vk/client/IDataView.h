// A data view: an ordered stack of layers (bottom first) with their
// visibility, activation and selection, an ordered list of overlays, and the
// display state (stereo mode, view state, scale, canvas shift, lock mode,
// full screen). Events are keyed under the version that declares them.
#pragma once

#include <qvl/interfaces/ICollection.h>
#include <qvl/interfaces/ISerializer.h>
#include <qvl/interfaces/IString.h>
#include <vk/client/IContext.h>
#include <vk/client/IDataViewLayer.h>
#include <vk/client/IOverlay.h>
#include <vk/client/ISecondaryDisplay.h>
#include <vk/client/IViewStates.h>

// Defines what callers can ask of a data view as one line of interfaces, from the bare widget and
// activation up to IInternalDataView, so a pointer to a later version also serves code written for
// an earlier one. Callers change layers, overlays and display state through the operations and
// learn of changes through the event operations declared beside them. Ownership differs from call
// to call: some hand out copies, others share the live object, and the comments at those
// operations say which. New operations belong in a new version, since inserting one into an
// existing struct would shift the table positions that follow.
class QWidget;

namespace vk {

struct IData;

#ifndef VK_VIEW_EVENT_OPERATION
// Expands to one pure virtual operation without the closing semicolon, which the use supplies. The
// same operation connects or disconnects a receiver, depending on connect. Because of the guard, a
// definition made before this header is included is the one used, so it must produce the same
// signature.
#define VK_VIEW_EVENT_OPERATION(Name) virtual void Name(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0
#endif

// A panel placed in a view's cell; releasing the last reference deletes it.
struct IViewOptionPanel : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.client.IViewOptionPanel/1.0")
    virtual int GetWidget(QWidget** out) = 0;

protected:
    ~IViewOptionPanel() = default;
};

struct IDataView : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.client.IDataView/1.0")
    virtual int Activate() = 0;
    virtual int Deactivate() = 0;
    virtual int GetWidget(QWidget** out) = 0;
    // The view's single data object; the data views show layers instead and
    // answer -2 here.
    virtual int GetData(IData** out) = 0;

protected:
    ~IDataView() = default;
};

struct IDataView1 : IDataView {
    QVL_INTERFACE_ID("com.velquor.vk.client.IDataView/1.1")
    // The layers' titles joined by ", ", or "No data".
    virtual int GetTitle(qvl::IString** out) = 0;
    VK_VIEW_EVENT_OPERATION(TitleChanged);

protected:
    ~IDataView1() = default;
};

struct IDataView2 : IDataView1 {
    QVL_INTERFACE_ID("com.velquor.vk.client.IDataView/3.0")
    virtual int GetLayersCount(int* out) = 0;
    virtual int GetLayersLocked(bool* out) = 0;
    virtual int SetLayersLocked(bool locked) = 0;
    VK_VIEW_EVENT_OPERATION(LayersLockedChanged);
    VK_VIEW_EVENT_OPERATION(LayerUpdated);
    virtual int GetLayers(qvl::ICollection** out) = 0;
    virtual int AddLayer(IDataViewLayer* layer) = 0;
    // Both arguments have the same type, so swapping them still compiles; the layer already in the
    // view comes first. As the stack runs bottom first, inserting X before B in A, B gives A, X,
    // B, with X beneath B.
    virtual int InsertLayerBefore(IDataViewLayer* existing, IDataViewLayer* layer) = 0;
    virtual int InsertLayerAfter(IDataViewLayer* existing, IDataViewLayer* layer) = 0;
    VK_VIEW_EVENT_OPERATION(LayerAdded);
    virtual int RemoveLayer(IDataViewLayer* layer) = 0;
    VK_VIEW_EVENT_OPERATION(LayerDeleted);
    virtual int MoveLayerUp(IDataViewLayer* layer) = 0;
    virtual int MoveLayerDown(IDataViewLayer* layer) = 0;
    VK_VIEW_EVENT_OPERATION(LayerMoved);
    virtual int SetLayerVisible(IDataViewLayer* layer, bool visible) = 0;
    virtual int IsLayerVisible(IDataViewLayer* layer, bool* out) = 0;
    virtual int GetVisibleLayers(qvl::ICollection** out) = 0;
    VK_VIEW_EVENT_OPERATION(LayerShowed);
    VK_VIEW_EVENT_OPERATION(LayerHidden);
    virtual int ActivateLayer(IDataViewLayer* layer) = 0;
    virtual int DeactivateLayer(IDataViewLayer* layer) = 0;
    virtual int GetActiveLayers(qvl::ICollection** out) = 0;
    virtual int IsLayerActive(IDataViewLayer* layer, bool* out) = 0;
    VK_VIEW_EVENT_OPERATION(LayerActivated);
    VK_VIEW_EVENT_OPERATION(LayerDeactivated);
    virtual int GetSelectedLayer(IDataViewLayer** out) = 0;
    virtual int SelectLayer(IDataViewLayer* layer) = 0;
    virtual int IsLayerSelected(IDataViewLayer* layer, bool* out) = 0;
    virtual int GetCurrentLayer(IDataViewLayer** out) = 0;
    VK_VIEW_EVENT_OPERATION(LayerSelected);
    VK_VIEW_EVENT_OPERATION(LayerDeselected);
    // The answer has its own flag, so a search without a match can be told from a failed call:
    // check the result code, then found, before using out.
    virtual int FindLayerByData(IData* data, bool* found, IDataViewLayer** out) = 0;
    virtual int IsFullScreen(bool* out) = 0;
    virtual int SetFullScreen(bool fullScreen) = 0;
    VK_VIEW_EVENT_OPERATION(FullScreenChanged);
    // A copy of the view state.
    virtual int GetState(IDataViewState** out) = 0;
    // Editing the copy from GetState does not change the view. This operation accepts any
    // serializable object, not just an IDataViewState.
    virtual int PublishState(qvl::ISerializable* state) = 0;
    VK_VIEW_EVENT_OPERATION(StereoChanged);
    VK_VIEW_EVENT_OPERATION(MonoFrameChanged);
    VK_VIEW_EVENT_OPERATION(InvertModeChanged);
    // 0 mono, 1 anaglyph, 2 row-interlaced, 3 quad-buffer, 4 half-width side
    // by side, 5 half-height over and under.
    virtual int GetStereoMode(int* out) = 0;
    // Do not pass a PassKind here: the numbers overlap but differ in meaning. For example, 4 is
    // half-width side by side as a mode, but PASS_STEREO as a pass kind.
    virtual int SetStereoMode(int mode) = 0;
    VK_VIEW_EVENT_OPERATION(StereoModeChanged);
    virtual int GetScale(float* out) = 0;
    virtual int SetScale(float scale) = 0;
    virtual int FitToWindow() = 0;
    virtual int FillWindow() = 0;
    VK_VIEW_EVENT_OPERATION(ScaleChanged);
    virtual int GetCanvasShift(float out[2]) = 0;
    virtual int SetCanvasShift(const float shift[2]) = 0;
    VK_VIEW_EVENT_OPERATION(CanvasShiftChanged);
    virtual int AddOverlay(IOverlay* overlay, int order) = 0;
    virtual int RemoveOverlay(IOverlay* overlay) = 0;

protected:
    ~IDataView2() = default;
};

struct IDataView3 : IDataView2 {
    QVL_INTERFACE_ID("com.velquor.vk.client.IDataView/3.1")
    VK_VIEW_EVENT_OPERATION(FPSChanged);

protected:
    ~IDataView3() = default;
};

struct IDataView4 : IDataView3 {
    QVL_INTERFACE_ID("com.velquor.vk.client.IDataView/3.2")
    virtual int RemoveAllLayers() = 0;
    // The source is typed as the base interface, which has no layer operations, so an
    // implementation has to query it for a later version to read its layers.
    virtual int CopyLayersFrom(IDataView* source, bool copyStates) = 0;

protected:
    ~IDataView4() = default;
};

struct IDataView5 : IDataView4 {
    QVL_INTERFACE_ID("com.velquor.vk.client.IDataView/3.3")
    virtual int AddLayerEx(IDataViewLayer* layer, bool selectIfOnly) = 0;
    virtual int RemoveLayerEx(IDataViewLayer* layer, bool selectAnother) = 0;

protected:
    ~IDataView5() = default;
};

// The first argument of the mapping operations is not read.
struct IDataView6 : IDataView5 {
    QVL_INTERFACE_ID("com.velquor.vk.client.IDataView/3.4")
    virtual int GetViewport(qvl::IObject* unused, int out[4]) = 0;
    virtual int GetVisibleCanvasRect(qvl::IObject* unused, float out[4]) = 0;
    virtual int ScreenToCanvas(qvl::IObject* unused, PointF point, float out[2]) = 0;
    virtual int CanvasToScreen(qvl::IObject* unused, PointF point, float out[2]) = 0;

protected:
    ~IDataView6() = default;
};

struct IDataView7 : IDataView6 {
    // Keep the returned reference for as long as the panel should stay in the view, because
    // dropping the last one deletes the panel.
    QVL_INTERFACE_ID("com.velquor.vk.client.IDataView/3.5")
    virtual int CreateOptionPanel(const char* name, const char* id, unsigned weight, QWidget* panel,
                                  IViewOptionPanel** out) = 0;

protected:
    ~IDataView7() = default;
};

// A collection obtained from GetOverlays can change while it is held, as AddOverlay and
// RemoveOverlay act on the same list. Copy it before a walk that may add or remove overlays.
struct IDataView8 : IDataView7 {
    QVL_INTERFACE_ID("com.velquor.vk.client.IDataView/3.6")
    // The view's own overlay collection, not a copy.
    virtual int GetOverlays(qvl::ICollection** out) = 0;
    VK_VIEW_EVENT_OPERATION(OverlayUpdated);

protected:
    ~IDataView8() = default;
};

// The last two numbers of the rectangle are a size, not a corner: 10, 20, 200, 100 spans x from 10
// to 210 and y from 20 to 120.
struct IDataView9 : IDataView8 {
    QVL_INTERFACE_ID("com.velquor.vk.client.IDataView/3.7")
    // x, y, width, height in canvas units; null clears it.
    virtual int SetFitRect(const float rect[4]) = 0;
    virtual int GetFitRect(float out[4]) = 0;

protected:
    ~IDataView9() = default;
};

// This lock is separate from SetLayersLocked in IDataView2, and each has its own change event.
struct IDataView10 : IDataView9 {
    QVL_INTERFACE_ID("com.velquor.vk.client.IDataView/3.8")
    virtual int SetLockMode(bool locked) = 0;
    virtual int GetLockMode(bool* out) = 0;
    VK_VIEW_EVENT_OPERATION(LockModeChanged);

protected:
    ~IDataView10() = default;
};

// The shift can be read in two ways: StereoHorizontalShift returns the value directly and so
// cannot report a failure, while GetStereoHorizontalShift returns a result code and writes the
// value to out.
struct IDataView11 : IDataView10 {
    QVL_INTERFACE_ID("com.velquor.vk.client.IDataView/3.9")
    virtual float StereoHorizontalShift() = 0;
    virtual int GetStereoHorizontalShift(float* out) = 0;
    virtual int SetStereoHorizontalShift(float shift) = 0;
    VK_VIEW_EVENT_OPERATION(StereoHorizontalShiftChanged);

protected:
    ~IDataView11() = default;
};

// Version 3.10 comes after 3.9, so versions must be compared number by number; as text or as
// decimals they would sort the wrong way round.
struct IDataView12 : IDataView11 {
    QVL_INTERFACE_ID("com.velquor.vk.client.IDataView/3.10")
    virtual int GetSelectedLayers(qvl::ICollection** out) = 0;
    virtual int SelectLayers(qvl::ICollection* layers, bool exclusive) = 0;
    virtual int RemoveLayers(qvl::ICollection* layers, bool selectAnother) = 0;
    virtual int GetCurrentLayers(qvl::ICollection** out) = 0;
    // With several layers in the message, IDataViewLayerMessage::GetLayer gives null, so a
    // receiver should read them through IDataViewLayerMessage1::GetLayers.
    VK_VIEW_EVENT_OPERATION(LayersSelected);

protected:
    ~IDataView12() = default;
};

// SetState and SetCurrentLayers keep the caller's own object, so later changes to it also affect
// the view. A caller that wants to go on editing its state privately should pass a clone.
struct IInternalDataView : IDataView12 {
    QVL_INTERFACE_ID("com.velquor.vk.IInternalDataView/1.0")
    // Adopts the object itself as the view state.
    virtual int SetState(IDataViewState* state) = 0;
    virtual int SetLogFrameTimestamps(bool on) = 0;
    // Shares the given collection as the current layers.
    virtual int SetCurrentLayers(qvl::ICollection* layers) = 0;

protected:
    ~IInternalDataView() = default;
};

}  // namespace vk
