// The data view controls as a service: locking the views of a view tab
// together (zoom and pan of the active view copied to the others), choosing
// how locked views are kept in step, learning when a tab's lock state
// changes, and hiding the stereo controls of the "Display" panel.
#pragma once

#include <qvl/interfaces/IObject.h>

namespace vk {

struct IViewTab;

// Contract under which the data view controls offer this service.
constexpr const char* kDataViewsGUIContract = "com.velquor.vk.DataViewsGUIContract/1.0";

// The step that brings the views of a locked tab in line with one of them.
struct ILockViewSynchronizer : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.client.ILockViewSynchronizer/1.0")
    // source: the view whose settings are spread (any interface of a data
    // view); tab: the tab holding the views.
    virtual int Synchronize(qvl::IObject* source, IViewTab* tab) = 0;

protected:
    ~ILockViewSynchronizer() = default;
};

struct IDataViewsGUI : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.client.IDataViewsGUI/1.0")
    // Locks or unlocks the views of the tab together; raises
    // "ViewsLockStateChanged" with the tab as argument when the state changed.
    virtual int SetViewLockState(IViewTab* tab, bool locked) = 0;
    // False for a tab that was never locked.
    virtual int GetViewLockState(IViewTab* tab, bool* locked) = 0;
    virtual void ViewsLockStateChanged(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;

protected:
    ~IDataViewsGUI() = default;
};

struct IDataViewsGUI2 : IDataViewsGUI {
    QVL_INTERFACE_ID("com.velquor.vk.client.IDataViewsGUI/1.1")
    // The object that keeps the tab's views in step while locked; null
    // restores the standard one (scale and canvas shift).
    virtual int SetLockSynchronizer(IViewTab* tab, ILockViewSynchronizer* synchronizer) = 0;

protected:
    ~IDataViewsGUI2() = default;
};

struct IDataViewsGUI3 : IDataViewsGUI2 {
    QVL_INTERFACE_ID("com.velquor.vk.client.IDataViewsGUI/1.2")
    // Shows or hides the stereo controls of the Display panel, now and for
    // every panel built later.
    virtual int SetControlsVisible(bool visible) = 0;

protected:
    ~IDataViewsGUI3() = default;
};

// Event name of IDataViewsGUI.
constexpr const char* kViewsLockStateChangedEvent = "ViewsLockStateChanged";

}  // namespace vk
