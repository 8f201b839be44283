// The application host as the shell's libraries reach it through the shell
// core, for the tests of the libraries that cannot link the host itself:
// every call answers "not implemented" unless the test gives it an answer.
// HostScope hands the double to the core for as long as it lives, as the
// host hands itself over at start-up; CoreImport sets an import in the core
// as the host passes on what the component manager sets on it.
#pragma once

#include "TestProxy.h"

#include "core/ShellHost.h"
#include "core/ShellImports.h"

#include <vk/client/IApplication.h>

#include <qvl/ObjectImpl.h>

#include <functional>

namespace shelltest {

#define SHELLTEST_HOST_STUB(signature)                                                                                 \
    signature override { return -2; }

class CHostDouble : public vk::IApplication8, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CHostDouble)
    // Tests derive their hosts from this one, whose Release deletes them.
    virtual ~CHostDouble() = default;
    int QueryInterface(const char* id, void** out) override
    {
        using namespace vk;
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<IApplication8>(IApplication::IID(), this),
                                    qvl::QueryPart<IApplication8>(IApplication2::IID(), this),
                                    qvl::QueryPart<IApplication8>(IApplication3::IID(), this),
                                    qvl::QueryPart<IApplication8>(IApplication4::IID(), this),
                                    qvl::QueryPart<IApplication8>(IApplication5::IID(), this),
                                    qvl::QueryPart<IApplication8>(IApplication6::IID(), this),
                                    qvl::QueryPart<IApplication8>(IApplication7::IID(), this),
                                    qvl::QueryPart<IApplication8>(IApplication8::IID(), this),
                                    qvl::QueryPart<IApplication8>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<IApplication8>(qvl::IObjectBase::IID(), this)});
    }

    // What the test answers; a missing answer is "not implemented".
    std::function<int(vk::IDataView** out)> createDataView;
    std::function<int(vk::IData* data, vk::ICommandLineParameters* options, vk::IDataViewLayer** out)>
        createDataViewLayer;
    std::function<int(vk::IViewTabsArea** out)> viewTabsArea;
    std::function<int(vk::IData* data)> closeData;
    bool complexViewBuilders = true;

    int CreateDataView(vk::IDataView** out) override { return createDataView ? createDataView(out) : -2; }
    int CreateDataViewLayer(vk::IData* data, vk::IDataViewLayer** out) override
    {
        return CreateDataViewLayer(data, nullptr, out);
    }
    int CreateDataViewLayer(vk::IData* data, vk::ICommandLineParameters* options, vk::IDataViewLayer** out) override
    {
        return createDataViewLayer ? createDataViewLayer(data, options, out) : -2;
    }
    int GetViewTabsArea(vk::IViewTabsArea** out) override { return viewTabsArea ? viewTabsArea(out) : -2; }
    int CloseData(vk::IData* data) override { return closeData ? closeData(data) : -2; }
    int GetUsingComplexViewBuilders(bool* out) override
    {
        if (out == nullptr)
            return -4;
        *out = complexViewBuilders;
        return 0;
    }
    int SetUsingComplexViewBuilders(bool use) override
    {
        complexViewBuilders = use;
        return 0;
    }

    SHELLTEST_HOST_STUB(int OpenData(vk::IData*, qvl::IObject*))
    SHELLTEST_HOST_STUB(int CreateDataViewForData(vk::IData*, vk::IDataView**))
    SHELLTEST_HOST_STUB(int TogglePanelsDisplay())
    SHELLTEST_HOST_STUB(int InstallRedrawOnlyFilter())
    SHELLTEST_HOST_STUB(int RemoveRedrawOnlyFilter())
    SHELLTEST_HOST_STUB(int GetGeneralRightAccordion(QWidget**))
    SHELLTEST_HOST_STUB(int GetGeneralLeftAccordion(QWidget**))
    SHELLTEST_HOST_STUB(int GetPreviewsDock(QDockWidget**))
    SHELLTEST_HOST_STUB(int GetMainToolBar(QToolBar**))
    SHELLTEST_HOST_STUB(int GetMainWindow(QMainWindow**))
    SHELLTEST_HOST_STUB(int Reserved())
    SHELLTEST_HOST_STUB(int SetAppTitle(const char*))
    SHELLTEST_HOST_STUB(int GetAppTitle(qvl::IString**))
    SHELLTEST_HOST_STUB(int SetHelpLink(const char*))
    SHELLTEST_HOST_STUB(int GetHelpLink(qvl::IString**))
    void ApplicationGUIClosing(qvl::INotifiable3*, uintptr_t, bool) override {}
    SHELLTEST_HOST_STUB(int RaiseAppEvent(vk::IAppEvent*))
    void AppEventRaised(qvl::INotifiable3*, uintptr_t, bool) override {}
    SHELLTEST_HOST_STUB(int GetAccordion(const char*, vk::IAccordion**))
    SHELLTEST_HOST_STUB(int AddDockTab(int, const char*, const char*))
    SHELLTEST_HOST_STUB(int OpenData(vk::IData*, vk::ICommandLineParameters*))
    SHELLTEST_HOST_STUB(int CreateDataViewForData(vk::IData*, vk::ICommandLineParameters*, vk::IDataView**))
    SHELLTEST_HOST_STUB(int OpenDataInView(vk::IData*, vk::IDataView*))
    SHELLTEST_HOST_STUB(int OpenDataInView(vk::IData*, vk::ICommandLineParameters*, vk::IDataView*))
    SHELLTEST_HOST_STUB(int CloseDataContainer(vk::IDataServer*))
    SHELLTEST_HOST_STUB(int SetDockVisible(const char*, bool))
    SHELLTEST_HOST_STUB(int IsDockVisible(const char*, bool*))
    SHELLTEST_HOST_STUB(int SetMenuBarVisible(bool))
    SHELLTEST_HOST_STUB(int IsMenuBarVisible(bool*))
    SHELLTEST_HOST_STUB(int SetPanelVisible(const char*, bool))
    SHELLTEST_HOST_STUB(int IsPanelVisible(const char*, bool*))
};

#undef SHELLTEST_HOST_STUB

// A host whose main window the test gives; without one it has none.
class CMainWindowHost : public CHostDouble {
public:
    int GetMainWindow(QMainWindow** out) override
    {
        *out = window;
        return window != nullptr ? 0 : -1;
    }
    QMainWindow* window = nullptr;
};

// Hands the host to the shell core for the life of the object; the host
// that was there before (in a test program of the real host, the real one)
// comes back after.
class HostScope {
public:
    explicit HostScope(vk::IApplication8* host) : m_host(host), m_previous(shellcore::Application())
    {
        shellcore::SetApplication(host);
    }
    ~HostScope()
    {
        shellcore::ClearApplication(m_host);
        if (m_previous && !shellcore::Application())
            shellcore::SetApplication(m_previous.Get());
    }
    HostScope(const HostScope&) = delete;
    HostScope& operator=(const HostScope&) = delete;

private:
    vk::IApplication8* m_host;
    qvl::Ref<vk::IApplication8> m_previous;
};

// Sets an import in the shell core as the host passes it on: a proxy over
// the object; null takes the import away.
inline void CoreImport(const char* property, qvl::IObject* object)
{
    if (object == nullptr)
        shellcore::SetImport(property, nullptr);
    else
        shellcore::SetImport(property, qvl::Ref<CProxy>(new CProxy(object)).Get());
}

}  // namespace shelltest
