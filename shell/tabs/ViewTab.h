// One tab of the central area: up to six data views laid out in a grid of
// cells, with a title, a colour and an icon type for the tab bar. It owns its
// views and their order, knows the active and the main view, re-raises what
// happens in its views, and publishes its layout and active view as a tab
// state that takes effect when it comes back (cooperative mode).
#pragma once

#include "MultiViewWidget.h"

#include <vk/IViewTab.h>
#include <vk/client/ICooperable.h>
#include <vk/client/IDataView.h>
#include <vk/client/IToolbar.h>

#include <qvl/helpers/NotifyRef.h>
#include <qvl/helpers/UserDataContainer.h>
#include <qvl/ObjectImpl.h>

#include <QMutex>
#include <QObject>
#include <QPoint>
#include <QPointer>

#include <functional>
#include <string>
#include <vector>

class QWidget;

class CViewTab : public vk::IInternalViewTab,
                 public coop::ICooperable,
                 public qvl::IUserDataContainer,
                 public qvl::UserDataContainerImpl,
                 public qvl::ObjectImpl {
public:
    // Makes every new empty view a tab needs (layout fills, SetViewsCount).
    using ViewMaker = std::function<int(qvl::Ref<vk::IDataView>* out)>;
    // Replaces the maker (the application host's CreateDataView by default);
    // an empty function restores the default.
    static void SetViewMaker(ViewMaker maker);
    // The layout types a tab offers: one to four views, and six (three
    // columns of two) for a room whose slots name more than four. Any other
    // value, from a caller or another station, would build one view per cell
    // of an arbitrarily wide grid, and is refused.
    static bool IsValidLayoutType(int type) { return (type >= 1 && type <= 4) || type == 6; }

    // A new empty data view, made by the view maker.
    static int CreateEmptyView(qvl::Ref<vk::IDataView>* out);
    // Where a tab recorded a view widget's cell: (-1, -1) when it has not.
    static QPoint RecordedCell(QWidget* widget);

    CViewTab();
    ~CViewTab();

    QVL_IMPLEMENT_OBJECT(CViewTab)
    QVL_IMPLEMENT_USER_DATA_CONTAINER()
    int QueryInterface(const char* id, void** out) override;

    // IViewTab
    int GetWidget(QWidget** out) override;
    int GetMainView(qvl::IObject** out) override;
    int GetViewsCount() override;
    int SetViewsCount(int count) override;
    int GetView(int index, qvl::IObject** out) override;
    int GetVisibleViewsCount() override;
    int PlaceView(qvl::IObject* view) override;
    int RemoveView(int index) override;
    int RemoveLastView() override;
    int SetView(int index, qvl::IObject* view) override;
    int GetActiveView(qvl::IObject** out) override;
    int ActivateView(qvl::IObject* view) override;
    QVL_IMPLEMENT_EVENT(vk::IViewTab, ViewAdded, "ViewAdded")
    QVL_IMPLEMENT_EVENT(vk::IViewTab, ViewRemoved, "ViewRemoved")
    QVL_IMPLEMENT_EVENT(vk::IViewTab, ViewActivated, "ViewActivated")
    QVL_IMPLEMENT_EVENT(vk::IViewTab, ViewDeactivated, "ViewDeactivated")
    // IViewTab1
    int SetTitle(const char* title) override;
    int GetTitle(qvl::IString** out) override;
    int SetColor(double red, double green, double blue) override;
    int GetColor(double* red, double* green, double* blue) override;
    QVL_IMPLEMENT_EVENT(vk::IViewTab1, TitleChanged, "TitleChanged")
    QVL_IMPLEMENT_EVENT(vk::IViewTab1, ColorChanged, "ColorChanged")
    // IViewTab2
    int AddToolbar(int area, const char* title, const char* id, int weight, QWidget* widget,
                   vk::IToolbar** out) override;
    // IViewTab3
    int SetViewLayoutType(int type) override;
    int GetViewLayoutType(int* out) override;
    int Reserved1() override { return qvl::STATUS_OK; }
    int Reserved2() override { return qvl::STATUS_OK; }
    int Reserved3() override { return qvl::STATUS_OK; }
    int Reserved4() override { return qvl::STATUS_OK; }
    // IViewTab4
    QVL_IMPLEMENT_EVENT(vk::IViewTab4, ViewLayoutChanged, "ViewLayoutChanged")
    // IViewTab5
    int GetGridSize(QSize* out) override;
    int GetViewAt(QPoint cell, qvl::IObject** out) override;
    int RemoveViewAt(QPoint cell) override;
    int SetViewAt(QPoint cell, qvl::IObject* view) override;
    // IViewTab6
    int GetLayoutWidget(QWidget** out) override;
    // IViewTab7 .. 10
    QVL_IMPLEMENT_EVENT(vk::IViewTab7, ViewLockModeChanged, "ViewLockModeChanged")
    QVL_IMPLEMENT_EVENT(vk::IViewTab8, ViewLayerAdded, "ViewLayerAdded")
    QVL_IMPLEMENT_EVENT(vk::IViewTab8, ViewLayerDeleted, "ViewLayerDeleted")
    QVL_IMPLEMENT_EVENT(vk::IViewTab8, ViewLayerMoved, "ViewLayerMoved")
    int GetState(vk::IViewTabState** out) override;
    int SetState(vk::IViewTabState* state) override;
    QVL_IMPLEMENT_EVENT(vk::IViewTab9, LayerSelected, "LayerSelected")
    QVL_IMPLEMENT_EVENT(vk::IViewTab10, LayersSelected, "LayersSelected")
    // IViewTab11
    int SetIconType(int type) override;
    int GetIconType(int* out) override;
    QVL_IMPLEMENT_EVENT(vk::IViewTab11, IconTypeChanged, "IconTypeChanged")
    // IInternalViewTab: the activation events are keyed under IViewTab/1.1.
    int Activate() override;
    int Deactivate() override;
    bool IsActive() override { return m_active; }
    QVL_IMPLEMENT_EVENT(vk::IViewTab1, Activating, "Activating")
    QVL_IMPLEMENT_EVENT(vk::IViewTab1, Activated, "Activated")
    QVL_IMPLEMENT_EVENT(vk::IViewTab1, Deactivating, "Deactivating")
    QVL_IMPLEMENT_EVENT(vk::IViewTab1, Deactivated, "Deactivated")
    // coop::ICooperable
    void SetCooperativeState(const qvl::NotifyData& notification) override;
    QVL_IMPLEMENT_EVENT(coop::ICooperable, StateChanged, "StateChanged")

    virtual void FireViewAdded(qvl::IObject* argument);
    virtual void FireViewRemoved(qvl::IObject* argument);
    virtual void FireViewActivated(qvl::IObject* argument);
    virtual void FireViewDeactivated(qvl::IObject* argument);
    virtual void FireTitleChanged(qvl::IObject* argument);
    virtual void FireColorChanged(qvl::IObject* argument);
    virtual void FireViewLayoutChanged(qvl::IObject* argument);
    virtual void FireViewLockModeChanged(qvl::IObject* argument);
    virtual void FireViewLayerAdded(qvl::IObject* argument);
    virtual void FireViewLayerDeleted(qvl::IObject* argument);
    virtual void FireViewLayerMoved(qvl::IObject* argument);
    virtual void FireLayerSelected(qvl::IObject* argument);
    virtual void FireLayersSelected(qvl::IObject* argument);
    virtual void FireStateChanged(qvl::IObject* argument);
    virtual void FireIconTypeChanged(qvl::IObject* argument);
    virtual void FireActivating(qvl::IObject* argument);
    virtual void FireActivated(qvl::IObject* argument);
    virtual void FireDeactivating(qvl::IObject* argument);
    virtual void FireDeactivated(qvl::IObject* argument);

    // The common core of a layout change, local or from a tab state.
    int SetViewLayoutTypeInternal(int type);
    MultiViewWidget* Layout() const { return m_layout.data(); }

private:
    using ViewSlot = qvl::NotifyRef<vk::IDataView10>;
    class CToolbarTemp;

    static void RecordCell(QWidget* widget, const QPoint& cell);

    int SlotIndexOf(qvl::IObjectBase* view) const;
    void StoreView(int index, vk::IDataView10* view);
    void ConnectRelays(ViewSlot& slot);
    void TrimEmptySlots();
    int RebuildInCellOrder();
    int CreateViewInCell(const QPoint& cell);
    int ChangeActiveView(qvl::IObject* view);
    int InsertToolbar(QWidget* area, int weight, QWidget* widget);

    int PublishTabState(const std::function<void(vk::IViewTabState1*)>& change);
    int ApplyState(vk::IViewTabState* state);
    void OnViewSelected(const QPoint& cell);
    void OnActiveViewLayersSelected(qvl::NotifyData& data);
    void OnActiveViewTitleChanged(qvl::NotifyData& data);
    void OnOwnStateChanged(qvl::NotifyData& data);
    void OnViewLockModeChanged(qvl::NotifyData& data);
    void OnViewLayerAdded(qvl::NotifyData& data);
    void OnViewLayerDeleted(qvl::NotifyData& data);
    void OnViewLayerMoved(qvl::NotifyData& data);
    void RelayLayerEvent(qvl::NotifyData& data, void (CViewTab::*fire)(qvl::IObject*));
    void Fire(const char* interfaceId, const char* name, qvl::IObject* argument);

    std::string m_title;
    double m_color[3] = {-1.0, -1.0, -1.0};
    std::vector<ViewSlot> m_views;
    qvl::NotifyRef<vk::IDataView12> m_activeView;
    qvl::NotifyWeakRef<vk::IDataView12> m_titleWatch;
    QPointer<MultiViewWidget> m_layout;
    QPointer<QWidget> m_widget;
    QPointer<QWidget> m_bottomLeft;
    QPointer<QWidget> m_bottomRight;
    QPointer<QWidget> m_topLeft;
    QPointer<QWidget> m_topRight;
    bool m_active = false;
    qvl::Ref<vk::IViewTabState1> m_state;
    qvl::Ref<qvl::IConnection> m_selfConnection;
    QMutex m_stateMutex;
    bool m_applying = false;
    int m_iconType = 0;
};
