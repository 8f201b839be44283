// The object behind every view of a tab: an ordered stack of layers (bottom
// first) with their visibility, activation and selection, the current
// layers, an ordered list of overlays, the display state, and the OpenGL
// widget that renders all of it. Raises an event for every change.
#pragma once

#include <vk/client/ICooperable.h>
#include <vk/client/IDataView.h>

#include <qvl/helpers/Ref.h>
#include <qvl/helpers/UserDataContainer.h>
#include <qvl/ObjectImpl.h>
#include <qvl/interfaces/IConnection.h>
#include <qvl/interfaces/IUserDataContainer.h>
#include <qvl/interfaces/IVariant.h>

#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QReadWriteLock>

#include <map>
#include <memory>
#include <vector>

class CDataViewWidget;
class CLockingOverlay;
class CDataViewContext;

// The display methods share one pattern: a setter writes m_viewState or a member, raises the
// matching event and asks the widget to repaint. Scale and canvas shift are then also published as
// text through StateChanged. Methods report through status codes, where a negative value is a
// failure.
class CDataView : public QObject,
                  public vk::IInternalDataView,
                  public coop::ICooperable,
                  public qvl::IUserDataContainer,
                  public qvl::UserDataContainerImpl,
                  public qvl::ObjectImpl {
    Q_OBJECT

public:
    CDataView();
    ~CDataView() override;

    QVL_IMPLEMENT_OBJECT(CDataView)
    QVL_IMPLEMENT_USER_DATA_CONTAINER()
    int QueryInterface(const char* id, void** out) override;

    // vk::IDataView
    int Activate() override;
    int Deactivate() override;
    int GetWidget(QWidget** out) override;
    // A data view shows layers, not one data object of its own.
    int GetData(vk::IData** out) override
    {
        // The pointer is cleared before the failure is returned, so a caller that ignores the
        // status does not go on with a stale one. A null out is accepted here.
        if (out != nullptr)
            *out = nullptr;
        return qvl::STATUS_NOT_IMPLEMENTED;
    }
    // vk::IDataView1
    int GetTitle(qvl::IString** out) override;
    // The methods that raise an event pass the same interface id and name to the Fire helpers, so
    // the two places have to be changed together.
    QVL_IMPLEMENT_EVENT(vk::IDataView1, TitleChanged, "TitleChanged")
    // vk::IDataView2
    int GetLayersCount(int* out) override;
    int GetLayersLocked(bool* out) override;
    int SetLayersLocked(bool locked) override;
    QVL_IMPLEMENT_EVENT(vk::IDataView2, LayersLockedChanged, "LayersLockedChanged")
    QVL_IMPLEMENT_EVENT(vk::IDataView2, LayerUpdated, "LayerUpdated")
    int GetLayers(qvl::ICollection** out) override;
    int AddLayer(vk::IDataViewLayer* layer) override;
    int InsertLayerBefore(vk::IDataViewLayer* existing, vk::IDataViewLayer* layer) override;
    int InsertLayerAfter(vk::IDataViewLayer* existing, vk::IDataViewLayer* layer) override;
    QVL_IMPLEMENT_EVENT(vk::IDataView2, LayerAdded, "LayerAdded")
    int RemoveLayer(vk::IDataViewLayer* layer) override;
    QVL_IMPLEMENT_EVENT(vk::IDataView2, LayerDeleted, "LayerDeleted")
    int MoveLayerUp(vk::IDataViewLayer* layer) override;
    int MoveLayerDown(vk::IDataViewLayer* layer) override;
    QVL_IMPLEMENT_EVENT(vk::IDataView2, LayerMoved, "LayerMoved")
    int SetLayerVisible(vk::IDataViewLayer* layer, bool visible) override;
    int IsLayerVisible(vk::IDataViewLayer* layer, bool* out) override;
    int GetVisibleLayers(qvl::ICollection** out) override;
    QVL_IMPLEMENT_EVENT(vk::IDataView2, LayerShowed, "LayerShowed")
    QVL_IMPLEMENT_EVENT(vk::IDataView2, LayerHidden, "LayerHidden")
    int ActivateLayer(vk::IDataViewLayer* layer) override;
    int DeactivateLayer(vk::IDataViewLayer* layer) override;
    int GetActiveLayers(qvl::ICollection** out) override;
    int IsLayerActive(vk::IDataViewLayer* layer, bool* out) override;
    QVL_IMPLEMENT_EVENT(vk::IDataView2, LayerActivated, "LayerActivated")
    QVL_IMPLEMENT_EVENT(vk::IDataView2, LayerDeactivated, "LayerDeactivated")
    int GetSelectedLayer(vk::IDataViewLayer** out) override;
    int SelectLayer(vk::IDataViewLayer* layer) override;
    int IsLayerSelected(vk::IDataViewLayer* layer, bool* out) override;
    int GetCurrentLayer(vk::IDataViewLayer** out) override;
    QVL_IMPLEMENT_EVENT(vk::IDataView2, LayerSelected, "LayerSelected")
    QVL_IMPLEMENT_EVENT(vk::IDataView2, LayerDeselected, "LayerDeselected")
    int FindLayerByData(vk::IData* data, bool* found, vk::IDataViewLayer** out) override;
    // With no widget this returns success and leaves out untouched, so callers initialise the
    // variable first.
    int IsFullScreen(bool* out) override;
    // Raises FullScreenChanged only when the value differs from the current one. With no widget
    // the request is dropped and the call succeeds.
    int SetFullScreen(bool fullScreen) override;
    QVL_IMPLEMENT_EVENT(vk::IDataView2, FullScreenChanged, "FullScreenChanged")
    int GetState(vk::IDataViewState** out) override;
    // Serializes the given object and raises StateChanged with the text. The view's own state is
    // neither read nor changed.
    int PublishState(qvl::ISerializable* state) override;
    // SetState compares the outgoing and incoming states and raises this event and the next two
    // for the values that differ.
    QVL_IMPLEMENT_EVENT(vk::IDataView2, StereoChanged, "StereoChanged")
    QVL_IMPLEMENT_EVENT(vk::IDataView2, MonoFrameChanged, "MonoFrameChanged")
    QVL_IMPLEMENT_EVENT(vk::IDataView2, InvertModeChanged, "InvertModeChanged")
    int GetStereoMode(int* out) override;
    // The mode is remembered and written to the settings even while the view is mono; the output
    // gets mode 0 until the state turns stereo.
    int SetStereoMode(int mode) override;
    QVL_IMPLEMENT_EVENT(vk::IDataView2, StereoModeChanged, "StereoModeChanged")
    int GetScale(float* out) override;
    // The scale must be finite and greater than zero. On a view without layers the call succeeds
    // and changes nothing.
    int SetScale(float scale) override;
    int FitToWindow() override;
    int FillWindow() override;
    QVL_IMPLEMENT_EVENT(vk::IDataView2, ScaleChanged, "ScaleChanged")
    int GetCanvasShift(float out[2]) override;
    // The shift is in canvas units, because the mapping adds it before scaling: at scale 2 a shift
    // of 10 moves the picture by 20 pixels. Both parts must be finite.
    int SetCanvasShift(const float shift[2]) override;
    QVL_IMPLEMENT_EVENT(vk::IDataView2, CanvasShiftChanged, "CanvasShiftChanged")
    int AddOverlay(vk::IOverlay* overlay, int order) override;
    int RemoveOverlay(vk::IOverlay* overlay) override;
    // vk::IDataView3
    QVL_IMPLEMENT_EVENT(vk::IDataView3, FPSChanged, "FPSChanged")
    // vk::IDataView4
    int RemoveAllLayers() override;
    int CopyLayersFrom(vk::IDataView* source, bool copyStates) override;
    // vk::IDataView5
    int AddLayerEx(vk::IDataViewLayer* layer, bool selectIfOnly) override;
    int RemoveLayerEx(vk::IDataViewLayer* layer, bool selectAnother) override;
    // vk::IDataView6
    int GetViewport(qvl::IObject* unused, int out[4]) override;
    // Fills x, y, width and height in canvas units, where x and y are the lower left corner, since
    // canvas y grows upwards.
    int GetVisibleCanvasRect(qvl::IObject* unused, float out[4]) override;
    // This and its inverse below need a widget, because the rectangle they map against comes from
    // it.
    int ScreenToCanvas(qvl::IObject* unused, vk::PointF point, float out[2]) override;
    int CanvasToScreen(qvl::IObject* unused, vk::PointF point, float out[2]) override;
    // vk::IDataView7
    int CreateOptionPanel(const char* name, const char* id, unsigned weight, QWidget* panel,
                          vk::IViewOptionPanel** out) override;
    // vk::IDataView8
    int GetOverlays(qvl::ICollection** out) override;
    QVL_IMPLEMENT_EVENT(vk::IDataView8, OverlayUpdated, "OverlayUpdated")
    // vk::IDataView9
    int SetFitRect(const float rect[4]) override;
    // Unlike FitToWindow, which succeeds without doing anything, the two fit rectangle calls fail
    // when there is no widget.
    int GetFitRect(float out[4]) override;
    // vk::IDataView10
    int SetLockMode(bool locked) override;
    int GetLockMode(bool* out) override;
    QVL_IMPLEMENT_EVENT(vk::IDataView10, LockModeChanged, "LockModeChanged")
    // vk::IDataView11
    float StereoHorizontalShift() override;
    int GetStereoHorizontalShift(float* out) override;
    // Raises its event on each call, even when the value stays the same.
    int SetStereoHorizontalShift(float shift) override;
    QVL_IMPLEMENT_EVENT(vk::IDataView11, StereoHorizontalShiftChanged, "StereoHorizontalShiftChanged")
    // vk::IDataView12
    int GetSelectedLayers(qvl::ICollection** out) override;
    int SelectLayers(qvl::ICollection* layers, bool exclusive) override;
    int RemoveLayers(qvl::ICollection* layers, bool selectAnother) override;
    int GetCurrentLayers(qvl::ICollection** out) override;
    QVL_IMPLEMENT_EVENT(vk::IDataView12, LayersSelected, "LayersSelected")
    // vk::IInternalDataView
    int SetState(vk::IDataViewState* state) override;
    // Passed straight to the widget and not remembered here, so a call made without a widget has
    // no later effect.
    int SetLogFrameTimestamps(bool on) override;
    int SetCurrentLayers(qvl::ICollection* layers) override;
    // coop::ICooperable
    void SetCooperativeState(const qvl::NotifyData& data) override;
    QVL_IMPLEMENT_EVENT(coop::ICooperable, StateChanged, "StateChanged")

    // Class operations.
    // Asks the widget for a repaint: synchronous renders before returning.
    int UpdateView(bool asynchronous);
    CDataViewWidget* Widget() const;
    // The live view state (not a copy), for the widget's reads every frame.
    qvl::Ref<vk::IDataViewState1> LiveState() const { return m_viewState; }

public slots:
    void OnFPSChanged(unsigned framesPerSecond);

private:
    class CViewOptionPanelImpl;
    // The type is incomplete here, so code that destroys or resizes the records, the destructor of
    // CDataView included, has to be compiled where LayerRecord is defined. Holding records by
    // unique_ptr keeps their addresses stable when the vector grows or is reordered.
    struct LayerRecord;
    using Records = std::vector<std::unique_ptr<LayerRecord>>;
    // Keeps the overlay alive together with its place in the order and the connection belonging to
    // it.
    struct OverlayEntry {
        int order;
        qvl::Ref<vk::IOverlay> overlay;
        qvl::Ref<qvl::IConnection> updated;
    };

    // The class has several interface bases, so this names the one to use where a single interface
    // pointer is wanted.
    vk::IInternalDataView* Self() { return this; }
    // The interface id is that of the interface declaring the event. The argument may be null, as
    // it is for LockModeChanged.
    void Fire(const char* interfaceId, const char* event, qvl::IObject* argument);
    void FireBool(const char* interfaceId, const char* event, bool value);
    void FireInt(const char* interfaceId, const char* event, int value);
    void FireFloat(const char* interfaceId, const char* event, float value);
    void FireCanvasShift(const float shift[2]);

    std::unique_ptr<LayerRecord> MakeRecord(vk::IDataViewLayer* layer);
    int InsertRecord(vk::IDataViewLayer* existing, vk::IDataViewLayer* layer, bool after);
    int MoveLayer(vk::IDataViewLayer* layer, int step);
    // The pointer to member selects which bool of LayerRecord is meant, so one function can serve
    // several flags.
    int SetLayerFlag(vk::IDataViewLayer* layer, bool LayerRecord::*flag, bool value);
    int GetLayerFlag(vk::IDataViewLayer* layer, bool LayerRecord::*flag, bool* out);
    int CollectLayers(bool LayerRecord::*flag, qvl::ICollection** out, bool ignoreAddFailures);
    void NotifySelectionChanged(qvl::ICollection* layers);
    void OnLayerUpdated(qvl::NotifyData& data);
    void OnOverlayUpdated(qvl::NotifyData& data);
    // Hands the event data to SetCooperativeState, so it passes the same checks as a state that
    // arrives from elsewhere.
    void OnOwnStateChanged(qvl::NotifyData& data);

    // Checks neither the value nor the layers; SetScale does both before it calls this. The same
    // split holds for StoreCanvasShift and SetCanvasShift.
    int StoreScale(float scale);
    int StoreCanvasShift(const float shift[2]);
    // Sets the output mode for the flag; a stereo view stores the mode the
    // output took and raises "StereoModeChanged" with it.
    int ApplyStereoMode(bool stereo, int mode);
    int StoreStereoModeSetting(int mode);
    bool IsOnSecondaryDisplay();

    Records m_layers;
    // Recursive mode lets a thread that holds the lock take it again in the same mode, but a
    // thread holding it for reading must not ask for writing, as it would wait for itself. Mutable
    // allows locking in const methods.
    mutable QReadWriteLock m_layersLock{QReadWriteLock::Recursive};
    // Becomes null by itself when Qt destroys the widget, so test it before use.
    QPointer<CDataViewWidget> m_widget;
    // The mode to use whenever the view is stereo. It keeps its value while the view is mono, and
    // is replaced by the mode the output accepted once stereo is applied.
    int m_stereoMode = 3;
    qvl::Ref<qvl::ICollection2> m_currentLayers;
    bool m_fullScreen = false;
    bool m_layersLocked = false;
    // The live state. GetState hands out clones, while SetState replaces this reference with the
    // object it was given. The scale and shift getters fail while it is null.
    qvl::Ref<vk::IDataViewState1> m_viewState;
    qvl::Ref<qvl::ICollection2> m_overlays;
    std::vector<OverlayEntry> m_overlayEntries;
    // Held for the whole of SetCooperativeState. It is not recursive, so that method must not be
    // entered again on the same thread while it runs.
    QMutex m_cooperativeMutex;
    qvl::Ref<qvl::IConnection> m_selfConnection;
    bool m_lockMode = false;
    // Set while lock mode is on, so that unlocking can remove the very overlay that locking added.
    qvl::Ref<CLockingOverlay> m_lockingOverlay;
    // Lives outside m_viewState, so GetState, SetState and the published text do not carry it.
    float m_stereoHorizontalShift = 0.0f;
};
