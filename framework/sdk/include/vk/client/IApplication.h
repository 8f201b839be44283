// The application interfaces of the shell's host object: what GUI plug-ins
// use to reach the main window, the docks and their accordions, and to open
// and close data. Plug-ins import the host under the contract
// "com.velquor.shellframe.IApplication/1.0" and query the version they need.
#pragma once

#include <qvl/interfaces/IString.h>
#include <qvl/interfaces/ICollection.h>

// Describes the host object as a chain of pure virtual interfaces in which a later version derives
// from the one before and adds its operations after the inherited ones. Widgets, views, layers and
// strings come back through out parameters, while a returned int is only a result code.
// IVKClientApplication is a separate branch from IApplication. Published structs must keep their
// operations and order, because compiled callers find virtual functions by position.
class QWidget;
class QDockWidget;
class QToolBar;
class QMainWindow;

namespace config {
// The type has to be declared in config itself: a declaration inside vk would create a different
// type that GetConfigFactory could not name as config::IConfigFactory.
struct IConfigFactory;
}

namespace vk {

// Declared with their own subsystems; the application only passes them on.
struct IData;
struct IDataView;
struct IDataViewLayer;
struct IViewTabsArea;
struct IDataServer;
struct IStorageHosts4;
struct ICommandLineParameters;
struct IAccordion;
struct IAppEvent;

struct IApplication : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.client.IApplication/1.0")
    // The second argument is not used.
    virtual int OpenData(IData* data, qvl::IObject* unused) = 0;
    virtual int CreateDataViewForData(IData* data, IDataView** out) = 0;
    virtual int CloseData(IData* data) = 0;
    virtual int GetViewTabsArea(IViewTabsArea** out) = 0;
    virtual int TogglePanelsDisplay() = 0;
    virtual int InstallRedrawOnlyFilter() = 0;
    virtual int RemoveRedrawOnlyFilter() = 0;
    virtual int GetGeneralRightAccordion(QWidget** out) = 0;
    virtual int GetGeneralLeftAccordion(QWidget** out) = 0;
    virtual int GetPreviewsDock(QDockWidget** out) = 0;
    virtual int GetMainToolBar(QToolBar** out) = 0;
    virtual int GetMainWindow(QMainWindow** out) = 0;
    // Holds a place in the virtual table: without it, SetAppTitle and the operations after it
    // would move up by one, and callers built against this layout would reach the wrong function.
    virtual int Reserved() = 0;
    virtual int SetAppTitle(const char* title) = 0;
    virtual int GetAppTitle(qvl::IString** out) = 0;
    virtual int SetHelpLink(const char* link) = 0;
    virtual int GetHelpLink(qvl::IString** out) = 0;
    virtual void ApplicationGUIClosing(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;
    virtual int RaiseAppEvent(IAppEvent* event) = 0;
    virtual void AppEventRaised(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;

protected:
    ~IApplication() = default;
};

// This and IApplication2 both derive from IApplication without virtual inheritance, so a class
// implementing both holds two IApplication bases and must name the branch when converting to
// IApplication.
struct IVKClientApplication : IApplication {
    QVL_INTERFACE_ID("com.velquor.vk.client.IVKClientApplication/1.0")
    virtual int GetConfigFactory(config::IConfigFactory** out) = 0;
    virtual int GetDataConverters(qvl::ICollection** out) = 0;
    virtual int GetStorageHosts(IStorageHosts4** out) = 0;

protected:
    ~IVKClientApplication() = default;
};

// The number in the C++ name is not the version in the identifier: from here on IApplicationN
// carries 2.(N-2), so IApplication5 is version 2.3.
struct IApplication2 : IApplication {
    QVL_INTERFACE_ID("com.velquor.vk.client.IApplication/2.0")
    virtual int CreateDataViewLayer(IData* data, IDataViewLayer** out) = 0;
    virtual int GetAccordion(const char* dockTabId, IAccordion** out) = 0;
    virtual int AddDockTab(int side, const char* dockTabId, const char* title) = 0;

protected:
    ~IApplication2() = default;
};

struct IApplication3 : IApplication2 {
    QVL_INTERFACE_ID("com.velquor.vk.client.IApplication/2.1")
    virtual int CreateDataView(IDataView** out) = 0;

protected:
    ~IApplication3() = default;
};

// These are new overloads, not overrides, and they would hide the inherited operations of the same
// name without the using declarations. The type of the second argument then selects the OpenData
// overload; a bare nullptr fits both and does not compile, so a null must be cast to the type
// meant.
struct IApplication4 : IApplication3 {
    QVL_INTERFACE_ID("com.velquor.vk.client.IApplication/2.2")
    virtual int OpenData(IData* data, ICommandLineParameters* options) = 0;
    virtual int CreateDataViewForData(IData* data, ICommandLineParameters* options, IDataView** out) = 0;
    virtual int CreateDataViewLayer(IData* data, ICommandLineParameters* options, IDataViewLayer** out) = 0;
    using IApplication::CreateDataViewForData;
    using IApplication::OpenData;
    using IApplication2::CreateDataViewLayer;

protected:
    ~IApplication4() = default;
};

struct IApplication5 : IApplication4 {
    QVL_INTERFACE_ID("com.velquor.vk.client.IApplication/2.3")
    virtual int OpenDataInView(IData* data, IDataView* view) = 0;
    virtual int OpenDataInView(IData* data, ICommandLineParameters* options, IDataView* view) = 0;

protected:
    ~IApplication5() = default;
};

struct IApplication6 : IApplication5 {
    QVL_INTERFACE_ID("com.velquor.vk.client.IApplication/2.4")
    virtual int GetUsingComplexViewBuilders(bool* out) = 0;
    virtual int SetUsingComplexViewBuilders(bool use) = 0;

protected:
    ~IApplication6() = default;
};

struct IApplication7 : IApplication6 {
    QVL_INTERFACE_ID("com.velquor.vk.client.IApplication/2.5")
    virtual int CloseDataContainer(IDataServer* server) = 0;

protected:
    ~IApplication7() = default;
};

// The answer of an Is...Visible call is in the bool behind out; testing the returned int tests the
// result code instead. Dock operations take dock names such as kRightDockName, not dock tab
// identifiers such as kTabGeneralRight.
struct IApplication8 : IApplication7 {
    QVL_INTERFACE_ID("com.velquor.vk.client.IApplication/2.6")
    virtual int SetDockVisible(const char* dockName, bool visible) = 0;
    virtual int IsDockVisible(const char* dockName, bool* out) = 0;
    virtual int SetMenuBarVisible(bool visible) = 0;
    virtual int IsMenuBarVisible(bool* out) = 0;
    virtual int SetPanelVisible(const char* panelId, bool visible) = 0;
    virtual int IsPanelVisible(const char* panelId, bool* out) = 0;

protected:
    ~IApplication8() = default;
};

// Dock sides and the identifiers of the standard docks and dock tabs.
enum DockSide { DOCK_RIGHT = 0, DOCK_LEFT = 1 };
// Compare these identifiers by content: the pointers have internal linkage, so equal text may have
// different addresses in different modules.
constexpr const char* kRightDockName = "com.velquor.vk.client.dock.right/1.0";
constexpr const char* kLeftDockName = "com.velquor.vk.client.dock.left/1.0";
constexpr const char* kTabGeneralRight = "com.velquor.vk.client.tabs.generalright/1.0";
constexpr const char* kTabGeneralLeft = "com.velquor.vk.client.tabs.generalleft/1.0";

}  // namespace vk
