// Stand-ins for data views and layers in the view tab tests: plain objects
// with a layer list, scale, shift, selection and user data, whose widget is
// a data view widget like a real view's, and which can be told to fail.
#pragma once

#include <DataTestDoubles.h>

#include <vk/IData.h>
#include <vk/client/IDataView.h>

#include <Collection.h>
#include <String.h>

#include <qvl/helpers/Ref.h>
#include <qvl/helpers/UserDataContainer.h>
#include <qvl/ObjectImpl.h>

#include "views/DataViewWidget.h"

#include <QPointer>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace tabstest {

// A stubbed method answers -2 and leaves its out parameters unwritten. The value differs from the
// -1 of the failures that a test switches on, so the two can be told apart.
#define TABSTEST_STUB(signature)                                                                                       \
    signature override { return -2; }
// #Name turns the identifier into the string the event is registered under, so TitleChanged
// becomes "TitleChanged", the spelling that Fire is given.
#define TABSTEST_EVENT(Iface, Name) QVL_IMPLEMENT_EVENT(vk::Iface, Name, #Name)

// A layer whose state is a number; the state travels as an opaque object.
class CTestLayer : public vk::IDataViewLayer, public qvl::ObjectImpl {
public:
    // The layer keeps a reference to its data for as long as it lives. Without data, GetData hands
    // out null and still returns 0.
    explicit CTestLayer(std::string title, vk::IData* data = nullptr) : title(std::move(title)), data(data) {}
    QVL_IMPLEMENT_OBJECT(CTestLayer)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<vk::IDataViewLayer>(vk::IDataViewLayer::IID(), this),
                                    qvl::QueryPart<vk::IDataViewLayer>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<vk::IDataViewLayer>(qvl::IObjectBase::IID(), this)});
    }
    int GetData(vk::IData** out) override
    {
        *out = qvl::Ref<vk::IData>(data).Detach();
        return 0;
    }
    int GetTitle(qvl::IString** out) override
    {
        *out = qvl::String::Create(title);
        return 0;
    }
    // Every call hands out a new object and stamps this layer from the shared counter, which shows
    // in what order layers were asked: if the first layer asked gets 1, the next one gets 2.
    int GetState(vk::IDataViewLayerState** out) override
    {
        // The pointer is relabelled with reinterpret_cast, not converted, so it may be passed
        // along but no layer state method may be called on it.
        qvl::Ref<qvl::IObject> state(datatest::Item("state")->Data());
        stateSerial = ++serials;
        *out = reinterpret_cast<vk::IDataViewLayerState*>(state.Detach());
        ++getStates;
        return 0;
    }
    int SetState(vk::IDataViewLayerState*) override
    {
        // The state itself is ignored; the count is the only trace that one was given back.
        ++setStates;
        return 0;
    }
    TABSTEST_STUB(int OnAttachedToView(qvl::IObject*))
    TABSTEST_STUB(int OnDetachedFromView(qvl::IObject*))
    TABSTEST_STUB(int OnViewActivated())
    TABSTEST_STUB(int OnViewDeactivated())
    TABSTEST_STUB(int RenderDefault(vk::IContext*, qvl::IImage**, vk::RectF*))
    TABSTEST_STUB(int OnMouseEvent(vk::IMouseEvent*, vk::IContext*))
    TABSTEST_STUB(int OnMouseWheel(vk::IMouseWheelEvent*, vk::IContext*))
    TABSTEST_STUB(int GetRectShift(float*))
    TABSTEST_STUB(int SetRectShift(const float*))
    TABSTEST_STUB(int GetOpacity(uint8_t*))
    TABSTEST_STUB(int SetOpacity(uint8_t))
    TABSTEST_EVENT(IDataViewLayer, TitleChanged)
    TABSTEST_EVENT(IDataViewLayer, Updated)
    TABSTEST_EVENT(IDataViewLayer, RectShiftChanged)
    TABSTEST_EVENT(IDataViewLayer, AlphaChanged)

    std::string title;
    qvl::Ref<vk::IData> data;
    int getStates = 0;
    int setStates = 0;
    // The shared counter's value at this layer's latest GetState, or 0 while it has not been
    // asked.
    int stateSerial = 0;
    // One counter for all layers of the test program, not reset between tests, so compare serials
    // with each other and not with fixed numbers.
    static inline int serials = 0;
};

// The widget of a stand-in view is a data view widget, as a real view's is,
// so that a tab records its cell in it. It draws nothing: a stand-in has
// neither a stereo output nor a view state to render from.
class CTestViewWidget : public CDataViewWidget {
public:
    using CDataViewWidget::CDataViewWidget;

protected:
    void initializeGL() override {}
    void paintGL() override {}
};

// Setters store into public fields and getters read them back, so a test can prepare or inspect a
// view without going through its interface. Some changes fire an event after the store, such as a
// new title, an added layer or the lock mode; scale and canvas shift change silently. The fail
// fields make chosen calls return -1.
class CTestView : public vk::IInternalDataView,
                  public qvl::IUserDataContainer,
                  public qvl::UserDataContainerImpl,
                  public qvl::ObjectImpl {
public:
    // The widget receives this view while it is still being constructed. m_widget is declared
    // last, so the fields before it are already initialised by then.
    CTestView() : m_widget(new CTestViewWidget(this)) {}
    // A view shown by the widget that makeWidget makes for it, which the view
    // owns until a cell does.
    explicit CTestView(const std::function<QWidget*(vk::IInternalDataView*)>& makeWidget) : m_widget(makeWidget(this))
    {
    }
    // Qt clears a QPointer when its widget is destroyed. If a parent cell has deleted the widget
    // first, this deletes null, which does nothing.
    ~CTestView() { delete m_widget.data(); }

    QVL_IMPLEMENT_OBJECT(CTestView)
    QVL_IMPLEMENT_USER_DATA_CONTAINER()
    int QueryInterface(const char* id, void** out) override
    {
        // All view interfaces and both base identities go through the same IInternalDataView base
        // and so yield one address. Only the user data container is answered from a different
        // base.
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<vk::IInternalDataView>(vk::IDataView::IID(), this),
                                    qvl::QueryPart<vk::IInternalDataView>(vk::IDataView1::IID(), this),
                                    qvl::QueryPart<vk::IInternalDataView>(vk::IDataView2::IID(), this),
                                    qvl::QueryPart<vk::IInternalDataView>(vk::IDataView3::IID(), this),
                                    qvl::QueryPart<vk::IInternalDataView>(vk::IDataView4::IID(), this),
                                    qvl::QueryPart<vk::IInternalDataView>(vk::IDataView5::IID(), this),
                                    qvl::QueryPart<vk::IInternalDataView>(vk::IDataView6::IID(), this),
                                    qvl::QueryPart<vk::IInternalDataView>(vk::IDataView7::IID(), this),
                                    qvl::QueryPart<vk::IInternalDataView>(vk::IDataView8::IID(), this),
                                    qvl::QueryPart<vk::IInternalDataView>(vk::IDataView9::IID(), this),
                                    qvl::QueryPart<vk::IInternalDataView>(vk::IDataView10::IID(), this),
                                    qvl::QueryPart<vk::IInternalDataView>(vk::IDataView11::IID(), this),
                                    qvl::QueryPart<vk::IInternalDataView>(vk::IDataView12::IID(), this),
                                    qvl::QueryPart<vk::IInternalDataView>(vk::IInternalDataView::IID(), this),
                                    qvl::QueryPart<vk::IInternalDataView>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<vk::IInternalDataView>(qvl::IObjectBase::IID(), this),
                                    qvl::QueryPart<qvl::IUserDataContainer>(qvl::IUserDataContainer::IID(), this)});
    }
    // Adds no reference, so the caller has to keep the view alive while using the pointer.
    vk::IInternalDataView* View() { return this; }
    // Unlike GetWidget, this ignores failWidget; it turns null once the widget has been destroyed.
    QWidget* Widget() const { return m_widget.data(); }

    int Activate() override
    {
        // The two counts are independent: activating twice and deactivating once leaves 2 and 1.
        ++activations;
        return 0;
    }
    int Deactivate() override
    {
        ++deactivations;
        return 0;
    }
    int GetWidget(QWidget** out) override
    {
        // This failure lasts until the test clears the flag, whereas failSetScale spends itself on
        // one call.
        if (failWidget)
            return -1;
        *out = m_widget.data();
        return 0;
    }
    int GetTitle(qvl::IString** out) override
    {
        // An untitled view fails instead of returning an empty string. The title starts out empty,
        // so this is the answer until a test sets one.
        if (title.empty())
            return -1;
        *out = qvl::String::Create(title);
        return 0;
    }
    void SetTitleText(const std::string& text)
    {
        // Stored before the event, so a listener that asks for the title gets the new one. The
        // event fires even if the text is the same.
        title = text;
        Fire(vk::IDataView1::IID(), "TitleChanged", nullptr);
    }
    // The collection is filled anew for each call, so layers added or removed later do not show in
    // one handed out earlier. The caller owns the reference.
    int GetLayers(qvl::ICollection** out) override
    {
        *out = Collect(layers);
        return 0;
    }
    // Shares the failure countdown and the event of AddLayerEx, which ignores its flag.
    int AddLayer(vk::IDataViewLayer* layer) override { return AddLayerEx(layer, true); }
    int AddLayerEx(vk::IDataViewLayer* layer, bool) override
    {
        // With failAddAfter at 2, two adds succeed while it drops to 1 and then 0. The third
        // fails, storing nothing and firing nothing, and sets it back to -1, so the fourth
        // succeeds again.
        if (failAddAfter == 0) {
            failAddAfter = -1;
            return -1;
        }
        if (failAddAfter > 0)
            --failAddAfter;
        // The layer is in the list before the event goes out, so a listener already finds it
        // through GetLayers.
        layers.emplace_back(layer);
        Fire(vk::IDataView2::IID(), "LayerAdded", layer);
        return 0;
    }
    int RemoveAllLayers() override
    {
        std::vector<qvl::Ref<vk::IDataViewLayer>> removed;
        // The list is emptied before any event fires, so listeners see a view without layers and
        // may add new ones without disturbing the loop below. The local vector keeps each layer
        // alive until its event has been sent.
        removed.swap(layers);
        // The selection holds bare pointers, so it must be gone before the layers may be released.
        selected.clear();
        for (auto& layer : removed)
            Fire(vk::IDataView2::IID(), "LayerDeleted", layer.Get());
        return 0;
    }
    int CopyLayersFrom(vk::IDataView* source, bool) override
    {
        // The static casts check nothing: source must be a non-null CTestView, and its layers must
        // be CTestLayer objects.
        auto* other = static_cast<CTestView*>(static_cast<vk::IInternalDataView*>(source));
        for (auto& layer : other->layers) {
            // A copy takes the title but not the data: "Head" becomes "Head copy", and
            // FindLayerByData does not find it by the original's data.
            auto* copied = new CTestLayer(static_cast<CTestLayer*>(layer.Get())->title + " copy");
            // A failed add ends the copying but keeps what was copied so far: with failAddAfter at
            // 1 and three source layers, one copy stays.
            if (AddLayerEx(copied, false) < 0)
                return -1;
        }
        return 0;
    }
    int FindLayerByData(vk::IData* data, bool* found, vk::IDataViewLayer** out) override
    {
        *found = false;
        // Data is compared by address and the first match wins; null data matches the first layer
        // that has none. Every layer in the list has to be a CTestLayer for the cast to hold.
        for (auto& layer : layers)
            if (static_cast<CTestLayer*>(layer.Get())->data.Get() == data) {
                *found = true;
                *out = qvl::Ref<vk::IDataViewLayer>(layer).Detach();
                break;
            }
        // A miss also returns 0 and does not write the layer pointer, so callers must look at
        // found.
        return 0;
    }
    int SetFullScreen(bool on) override
    {
        // Requests are kept in order with repeats, so on, on, off leaves three entries.
        fullScreenCalls.push_back(on);
        return 0;
    }
    int GetScale(float* out) override
    {
        *out = scale;
        return 0;
    }
    int SetScale(float value) override
    {
        // Fails a single call: the flag clears itself and the scale keeps its old value, so a
        // retry succeeds.
        if (failSetScale) {
            failSetScale = false;
            return -1;
        }
        scale = value;
        return 0;
    }
    int GetCanvasShift(float out[2]) override
    {
        out[0] = shift[0];
        out[1] = shift[1];
        return 0;
    }
    int SetCanvasShift(const float value[2]) override
    {
        shift[0] = value[0];
        shift[1] = value[1];
        return 0;
    }
    int SetLockMode(bool on) override
    {
        // The event fires even when the value does not change, in contrast to SetLayersLocked.
        locked = on;
        Fire(vk::IDataView10::IID(), "LockModeChanged", nullptr);
        return 0;
    }
    int GetLockMode(bool* out) override
    {
        *out = locked;
        return 0;
    }
    int IsLayerSelected(vk::IDataViewLayer* layer, bool* out) override
    {
        *out = std::find(selected.begin(), selected.end(), layer) != selected.end();
        return 0;
    }
    int GetSelectedLayers(qvl::ICollection** out) override
    {
        // The references are taken from bare pointers, so each selected layer must still be alive
        // at this point.
        std::vector<qvl::Ref<vk::IDataViewLayer>> held(selected.begin(), selected.end());
        *out = Collect(held);
        return 0;
    }
    // Replaces the whole selection instead of adding to it, and ignores the flag.
    int SelectLayers(qvl::ICollection* chosen, bool) override;
    int GetCurrentLayers(qvl::ICollection** out) override
    {
        // The empty collection is made on the first request and then kept, so repeated calls
        // return the same object and not null.
        if (!current)
            current = qvl::Ref<qvl::ICollection>::Adopt(Collect({}));
        *out = qvl::Ref<qvl::ICollection>(current).Detach();
        return 0;
    }
    int SetCurrentLayers(qvl::ICollection* layersIn) override
    {
        // Keeps the collection itself, not a copy of its items. After null is set, the next
        // GetCurrentLayers makes an empty one again.
        current = layersIn;
        return 0;
    }
    int SetLogFrameTimestamps(bool on) override
    {
        logTimestamps = on;
        return 0;
    }

    TABSTEST_STUB(int GetData(vk::IData**))
    TABSTEST_STUB(int GetLayersCount(int*))
    int GetLayersLocked(bool* out) override
    {
        *out = layersLocked;
        return 0;
    }
    int SetLayersLocked(bool on) override
    {
        // Repeating the current value fires nothing: starting unlocked, the calls true, true,
        // false fire two events.
        if (on == layersLocked)
            return 0;
        layersLocked = on;
        Fire(vk::IDataView2::IID(), "LayersLockedChanged", nullptr);
        return 0;
    }
    TABSTEST_STUB(int InsertLayerBefore(vk::IDataViewLayer*, vk::IDataViewLayer*))
    TABSTEST_STUB(int InsertLayerAfter(vk::IDataViewLayer*, vk::IDataViewLayer*))
    int RemoveLayer(vk::IDataViewLayer* layer) override
    {
        for (auto it = layers.begin(); it != layers.end(); ++it) {
            if (it->Get() == layer) {
                // Erasing invalidates the iterator, so the method has to return here and not go on
                // with the loop.
                layers.erase(it);
                return 0;
            }
        }
        // Reached when the layer is not in the list, an empty list included.
        return -1;
    }
    TABSTEST_STUB(int MoveLayerUp(vk::IDataViewLayer*))
    TABSTEST_STUB(int MoveLayerDown(vk::IDataViewLayer*))
    TABSTEST_STUB(int SetLayerVisible(vk::IDataViewLayer*, bool))
    TABSTEST_STUB(int IsLayerVisible(vk::IDataViewLayer*, bool*))
    TABSTEST_STUB(int GetVisibleLayers(qvl::ICollection**))
    TABSTEST_STUB(int ActivateLayer(vk::IDataViewLayer*))
    TABSTEST_STUB(int DeactivateLayer(vk::IDataViewLayer*))
    TABSTEST_STUB(int GetActiveLayers(qvl::ICollection**))
    TABSTEST_STUB(int IsLayerActive(vk::IDataViewLayer*, bool*))
    TABSTEST_STUB(int GetSelectedLayer(vk::IDataViewLayer**))
    TABSTEST_STUB(int SelectLayer(vk::IDataViewLayer*))
    TABSTEST_STUB(int GetCurrentLayer(vk::IDataViewLayer**))
    TABSTEST_STUB(int IsFullScreen(bool*))
    TABSTEST_STUB(int GetState(vk::IDataViewState**))
    TABSTEST_STUB(int PublishState(qvl::ISerializable*))
    TABSTEST_STUB(int GetStereoMode(int*))
    TABSTEST_STUB(int SetStereoMode(int))
    TABSTEST_STUB(int FitToWindow())
    TABSTEST_STUB(int FillWindow())
    // Overlays kept in ascending order, each once, as a data view keeps them.
    int AddOverlay(vk::IOverlay* overlay, int order) override
    {
        if (overlay == nullptr)
            return qvl::STATUS_PRECONDITION;
        // An overlay that is already held keeps its first order: adding it with 1 and then with 5
        // leaves it at 1.
        for (const auto& held : overlays)
            if (held.first.Get() == overlay)
                return 0;
        // Inserting before the first greater order keeps equal orders in the sequence they were
        // added. With 1, 3, 3 held, a new 2 goes right after the 1 and a new 3 goes to the end.
        auto at =
            std::find_if(overlays.begin(), overlays.end(), [order](const auto& held) { return held.second > order; });
        overlays.insert(at, {qvl::Ref<vk::IOverlay>(overlay), order});
        return 0;
    }
    int RemoveOverlay(vk::IOverlay* overlay) override
    {
        if (overlay == nullptr)
            return qvl::STATUS_PRECONDITION;
        // An overlay that is not held leaves the list unchanged, and the call still returns 0.
        overlays.erase(std::remove_if(overlays.begin(), overlays.end(),
                                      [overlay](const auto& held) { return held.first.Get() == overlay; }),
                       overlays.end());
        return 0;
    }
    bool HoldsOverlay(qvl::IObjectBase* overlay) const
    {
        // The question comes with an IObjectBase pointer, whose address may differ from that of
        // the held IOverlay, so SameObject decides and not a pointer comparison.
        for (const auto& held : overlays)
            if (qvl::SameObject(held.first.Get(), overlay))
                return true;
        return false;
    }
    TABSTEST_STUB(int RemoveLayerEx(vk::IDataViewLayer*, bool))
    TABSTEST_STUB(int GetViewport(qvl::IObject*, int*))
    TABSTEST_STUB(int GetVisibleCanvasRect(qvl::IObject*, float*))
    TABSTEST_STUB(int ScreenToCanvas(qvl::IObject*, vk::PointF, float*))
    TABSTEST_STUB(int CanvasToScreen(qvl::IObject*, vk::PointF, float*))
    TABSTEST_STUB(int CreateOptionPanel(const char*, const char*, unsigned, QWidget*, vk::IViewOptionPanel**))
    int GetOverlays(qvl::ICollection** out) override
    {
        // The overlays come out in ascending order, but their order numbers are not passed on.
        std::vector<qvl::Ref<qvl::IObject>> held;
        for (const auto& overlay : overlays)
            held.emplace_back(overlay.first.Get());
        qvl::Ref<qvl::ICollection> collection(new qvl::Collection);
        for (const auto& item : held)
            collection->Add(item.Get());
        *out = collection.Detach();
        return 0;
    }
    TABSTEST_STUB(int SetFitRect(const float*))
    TABSTEST_STUB(int GetFitRect(float*))
    float StereoHorizontalShift() override { return 0.0f; }
    TABSTEST_STUB(int GetStereoHorizontalShift(float*))
    TABSTEST_STUB(int SetStereoHorizontalShift(float))
    TABSTEST_STUB(int RemoveLayers(qvl::ICollection*, bool))
    TABSTEST_STUB(int SetState(vk::IDataViewState*))
    TABSTEST_EVENT(IDataView1, TitleChanged)
    TABSTEST_EVENT(IDataView2, LayersLockedChanged)
    TABSTEST_EVENT(IDataView2, LayerUpdated)
    TABSTEST_EVENT(IDataView2, LayerAdded)
    TABSTEST_EVENT(IDataView2, LayerDeleted)
    TABSTEST_EVENT(IDataView2, LayerMoved)
    TABSTEST_EVENT(IDataView2, LayerShowed)
    TABSTEST_EVENT(IDataView2, LayerHidden)
    TABSTEST_EVENT(IDataView2, LayerActivated)
    TABSTEST_EVENT(IDataView2, LayerDeactivated)
    TABSTEST_EVENT(IDataView2, LayerSelected)
    TABSTEST_EVENT(IDataView2, LayerDeselected)
    TABSTEST_EVENT(IDataView2, FullScreenChanged)
    TABSTEST_EVENT(IDataView2, StereoChanged)
    TABSTEST_EVENT(IDataView2, MonoFrameChanged)
    TABSTEST_EVENT(IDataView2, InvertModeChanged)
    TABSTEST_EVENT(IDataView2, StereoModeChanged)
    TABSTEST_EVENT(IDataView2, ScaleChanged)
    TABSTEST_EVENT(IDataView2, CanvasShiftChanged)
    TABSTEST_EVENT(IDataView3, FPSChanged)
    TABSTEST_EVENT(IDataView8, OverlayUpdated)
    TABSTEST_EVENT(IDataView10, LockModeChanged)
    TABSTEST_EVENT(IDataView11, StereoHorizontalShiftChanged)
    TABSTEST_EVENT(IDataView12, LayersSelected)

    void Fire(const char* iid, const char* name, qvl::IObject* argument)
    {
        // The iid has to be that of the interface the event is declared under above, such as
        // IDataView2 for LayerAdded. The view passes itself along as its IInternalDataView base.
        m_events.Fire(iid, name, static_cast<vk::IInternalDataView*>(this), argument);
    }
    static qvl::ICollection* Collect(const std::vector<qvl::Ref<vk::IDataViewLayer>>& items);

    std::string title;
    std::vector<qvl::Ref<vk::IDataViewLayer>> layers;
    // Each overlay with its order, sorted ascending; AddOverlay relies on that sorting to find the
    // place for a new one.
    std::vector<std::pair<qvl::Ref<vk::IOverlay>, int>> overlays;
    // Borrowed pointers that keep no layer alive; the layer list or the test has to do that.
    std::vector<vk::IDataViewLayer*> selected;
    qvl::Ref<qvl::ICollection> current;
    float scale = 1.0f;
    float shift[2] = {0.0f, 0.0f};
    bool locked = false;
    bool layersLocked = false;
    bool logTimestamps = false;
    bool failWidget = false;
    bool failSetScale = false;
    // A negative value means no failure is planned; otherwise it is the number of adds that still
    // succeed before one fails.
    int failAddAfter = -1;
    int activations = 0;
    int deactivations = 0;
    std::vector<bool> fullScreenCalls;

private:
    QPointer<QWidget> m_widget;
};

}  // namespace tabstest
