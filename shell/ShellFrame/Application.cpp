/*
 * Implements the host object's life cycle and the calls by which plug-ins reach its imports, main
 * window, title, help link and events. The component framework passes imports to SetImport, which
 * shares them with the shell core; OnImportsLoaded then installs crash reporting, clears old
 * temporary files and subscribes to the storage hosts. ReleaseImports undoes this, dropping the
 * subscriptions before the imports. Getters look imports up at the time of the call, while the
 * storage hosts are also held in a member that the event handlers test. Calls that need the main
 * window ask for its current instance each time, since it may not exist.
 */
#include "Application.h"

#include "views/DataView.h"

#include "AccordionWrapper.h"
#include "AppSettings.h"
#include "MainFrame.h"
#include "OnlyRedrawEventFilter.h"

#include "layers/DataViewLayerFactory.h"

#include "core/ShellHost.h"
#include "core/ShellImports.h"
#include "core/ShellLog.h"

#include <vk/ILaunchArgs.h>
#include <vk/IViewTabsArea.h>
#include <vk/client/IDataViewLayer.h>

#include <qvl/helpers/Connect.h>

#include <qvl/platform/Platform.h>
#include <qvl/utils/Utilities.h>

#include <QApplication>
#include <QFile>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>

#include <config/IConfig.h>
#include <qvl/interfaces/ICrashDumpServer.h>

namespace {
const char* const kSource = "CApplication";

// Gives a null reference when the "StringFactory" import is missing, so the getters built on it
// can succeed with a null string.
qvl::Ref<qvl::IString> MakeString(const std::string& text)
{
    qvl::Ref<qvl::IStringFactory> factory = CApplication::GetImport<qvl::IStringFactory>("StringFactory");
    if (!factory)
        return qvl::Ref<qvl::IString>();
    return factory->CreateString(text.c_str());
}
}  // namespace

// The host hands the shell core its identity, for the lines the layers,
// views and tabs log, and itself, for what they ask of the host.
CApplication::CApplication() : m_redrawOnlyFilter(new COnlyRedrawEventFilter)
{
    shellcore::CLogOwner::SetOwner(ClassID(), qvl::internal::TypeName(typeid(CApplication)));
    // The cast picks one of several interface bases; the destructor passes the same one, so that
    // the core is given the same pointer both times.
    shellcore::SetApplication(static_cast<vk::IApplication8*>(this));
}

CApplication::~CApplication()
{
    shellcore::ClearApplication(static_cast<vk::IApplication8*>(this));
    // The connections call back into this object, so they are cut before its members go away.
    DisconnectStorageHosts();
    m_panelVisibility.clear();
    m_dockTabs.clear();
    if (m_stdOut.redirected && m_stdOut.savedFd >= 0) {
        // Both the C++ and the C buffer are flushed while descriptor 1 still points to the file.
        // Flushed after dup2, the remaining text would land on the original output.
        std::cout.flush();
        std::fflush(stdout);
        ::dup2(m_stdOut.savedFd, STDOUT_FILENO);
        ::close(m_stdOut.savedFd);
    }
}

qvl::Ref<CApplication> CApplication::GetInstanceRef()
{
    qvl::Ref<CApplication> instance;
    GetInstance(&instance);
    return instance;
}

int CApplication::QueryInterface(const char* id, void** out)
{
    // Several bases could answer for the common interfaces, so the table fixes one for each id.
    // IObject and IObjectBase both go through IImportsContainer, which gives callers one stable
    // pointer to compare. IApplication2 to IApplication8 are all served by the IApplication8 base.
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<qvl::IImportsContainer>(qvl::IImportsContainer::IID(), this),
                                qvl::QueryPart<qvl::IImportsContainer>(qvl::IObject::IID(), this),
                                qvl::QueryPart<qvl::IImportsContainer>(qvl::IObjectBase::IID(), this),
                                qvl::QueryPart<qvl::IConfigurable>(qvl::IConfigurable::IID(), this),
                                qvl::QueryPart<vk::IVKClientApplication>(vk::IApplication::IID(), this),
                                qvl::QueryPart<vk::IVKClientApplication>(vk::IVKClientApplication::IID(), this),
                                qvl::QueryPart<vk::IApplication8>(vk::IApplication2::IID(), this),
                                qvl::QueryPart<vk::IApplication8>(vk::IApplication3::IID(), this),
                                qvl::QueryPart<vk::IApplication8>(vk::IApplication4::IID(), this),
                                qvl::QueryPart<vk::IApplication8>(vk::IApplication5::IID(), this),
                                qvl::QueryPart<vk::IApplication8>(vk::IApplication6::IID(), this),
                                qvl::QueryPart<vk::IApplication8>(vk::IApplication7::IID(), this),
                                qvl::QueryPart<vk::IApplication8>(vk::IApplication8::IID(), this),
                                qvl::QueryPart<qvl::IApplication>(qvl::IApplication::IID(), this),
                                qvl::QueryPart<vk::IFailureBoxes>(vk::IFailureBoxes::IID(), this)});
}

int CApplication::OpenFailure()
{
    // Without a main window there is nothing to show, and the call still reports success;
    // CloseFailure behaves the same way.
    if (VKServerMainFrame* window = VKServerMainFrame::Instance())
        window->OpenFailure();
    return qvl::STATUS_OK;
}

int CApplication::CloseFailure()
{
    if (VKServerMainFrame* window = VKServerMainFrame::Instance())
        window->CloseFailure();
    return qvl::STATUS_OK;
}

int CApplication::SetImport(const char* property, qvl::IObject* object)
{
    // The layers, views and tabs reach the same imports through the core.
    shellcore::SetImport(property, object);
    // Only the result of the object's own container is returned; the core's copy has been set by
    // then whatever this call says.
    return ImportsContainerImpl<CApplication>::SetImport(property, object);
}

int CApplication::OnImportsLoaded()
{
    // Crash reports carry the wiring file that the program read (given with
    // -c, or FacetDesk.qvlconfig.xml beside the executable), as the
    // component manager names it; the one beside the executable otherwise.
    if (auto crashReports = GetImport<qvl::ICrashDumpServer>("CrashDumpServer")) {
        // A failure here or in AddFile leaves the method at once, so neither the temporary folder
        // is cleared nor the storage hosts connected. A missing crash server, by contrast, just
        // skips this block.
        QVL_FORWARD_FAILURE_AT(crashReports->Install(), kSource, __LINE__);
        const char* read = std::getenv(Utilities::kWiringFileVariable);
        const std::string wiring =
            read != nullptr && read[0] != '\0' ? read : Utilities::GetModuleDirectory() + "qvlconfig.xml";
        QVL_FORWARD_FAILURE_AT(crashReports->AddFile(wiring.c_str(), "Config file"), kSource, __LINE__);
    }
    // Left-overs of earlier runs go, unless another copy still uses them.
    if (Utilities::IsSingleInstance())
        Utilities::RemoveDirectoryRecursive(Utilities::GetAppTempDirectory(), false);
    // This needs the "StorageHosts" import to be set already. It returns nothing, so failed
    // connections do not make the start fail.
    ConnectStorageHosts();
    return qvl::STATUS_OK;
}

// Can be called repeatedly: connecting, releasing the imports and the destructor all use it, and
// with no connections it only resets an empty reference.
void CApplication::DisconnectStorageHosts()
{
    for (auto& connection : m_storageHostsConnections)
        connection->Disconnect();
    m_storageHostsConnections.clear();
    // The event handlers return early on a null m_storageHosts, so a reset reference also marks
    // the object as disconnected.
    m_storageHosts.Reset();
}

void CApplication::ConnectStorageHosts()
{
    // Old connections go first, otherwise a second call would leave two subscriptions and each
    // deletion would be handled twice.
    DisconnectStorageHosts();
    m_storageHosts = GetImport<vk::IStorageHosts4>("StorageHosts");
    // Data deleted is closed in the views at once, before the one who
    // deleted it goes on. Without storage hosts both connections fail and
    // say so.
    qvl::Ref<qvl::IConnection> deleted, removed;
    // Direct delivery runs the handler on the raising thread. The connection is kept only on
    // success, so m_storageHostsConnections holds no null entry for DisconnectStorageHosts to trip
    // over.
    if (qvl::Connect<vk::IStorageHosts4>(m_storageHosts.Get(), &vk::IStorageHosts4::DataDeleted, this,
                                         &CApplication::OnDataDeleted, qvl::DELIVERY_DIRECT, deleted.OutParam()) >= 0)
        m_storageHostsConnections.push_back(deleted);
    if (qvl::Connect<vk::IStorageHosts4>(m_storageHosts.Get(), &vk::IStorageHosts4::DataServerRemoved, this,
                                         &CApplication::OnDataServerRemoved, qvl::DELIVERY_DIRECT,
                                         removed.OutParam()) >= 0)
        m_storageHostsConnections.push_back(removed);
}

int CApplication::OnShutdown() { return qvl::STATUS_OK; }

int CApplication::ReleaseImports()
{
    // The connections are cut while the imports are still held; after that the core and then this
    // object let go of theirs.
    DisconnectStorageHosts();
    shellcore::ReleaseImports();
    ImportsContainerImpl<CApplication>::ReleaseImports();
    // As at the start, the temporary folder is left alone while another copy of the program runs.
    if (Utilities::IsSingleInstance())
        Utilities::RemoveDirectoryRecursive(Utilities::GetAppTempDirectory(), true);
    return qvl::STATUS_OK;
}

// Opening and closing data need the view tabs, views, layers and data
// servers, which come with their own subsystems.
int CApplication::CreateDataViewLayer(vk::IData* data, vk::IDataViewLayer** out)
{
    return CreateDataViewLayer(data, nullptr, out);
}

// Null options select CreateLayer and anything else CreateLayerEx; the overload without options
// comes through here with null. The out parameter is written only when a layer was made, so on
// failure the caller's pointer keeps its old value.
int CApplication::CreateDataViewLayer(vk::IData* data, vk::ICommandLineParameters* options, vk::IDataViewLayer** out)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(data, kSource, __LINE__);
    QVL_RETURN_EPOINTER_IF_NULL_AT(out, kSource, __LINE__);
    qvl::Ref<CDataViewLayerFactory> factory(new CDataViewLayerFactory());
    qvl::Ref<vk::IDataViewLayer> layer;
    if (options == nullptr)
        QVL_FORWARD_FAILURE_AT(factory->CreateLayer(data, layer.OutParam()), kSource, __LINE__);
    else
        QVL_FORWARD_FAILURE_AT(factory->CreateLayerEx(data, options, layer.OutParam()), kSource, __LINE__);
    // A factory that reports success but delivers no layer is turned into a null-pointer error
    // here, so success from this method implies a layer.
    QVL_RETURN_EPOINTER_IF_NULL_AT(layer.Get(), kSource, __LINE__);
    *out = layer.Detach();
    return qvl::STATUS_OK;
}

int CApplication::CreateDataView(vk::IDataView** out)
{
    qvl::Ref<CDataView> view(new CDataView());
    // The local reference already holds the new view, so returning here releases it.
    if (out == nullptr)
        return qvl::STATUS_NULL_POINTER;
    *out = qvl::Ref<vk::IDataView>(static_cast<vk::IInternalDataView*>(view.Get())).Detach();
    return qvl::STATUS_OK;
}

// Success does not promise an object: without the import the out pointer is set to null, and
// callers such as OpenData have to test it. The same goes for the getters of the storage hosts,
// the configuration factory and the data converters.
int CApplication::GetViewTabsArea(vk::IViewTabsArea** out)
{
    if (out == nullptr)
        return qvl::STATUS_NULL_POINTER;
    *out = GetImport<vk::IViewTabsArea>("ViewTabsArea").Detach();
    return qvl::STATUS_OK;
}

int CApplication::GetStorageHosts(vk::IStorageHosts4** out)
{
    if (out == nullptr)
        return qvl::STATUS_NULL_POINTER;
    *out = GetImport<vk::IStorageHosts4>("StorageHosts").Detach();
    return qvl::STATUS_OK;
}

int CApplication::GetConfigFactory(config::IConfigFactory** out)
{
    if (out == nullptr)
        return qvl::STATUS_NULL_POINTER;
    *out = GetImport<config::IConfigFactory>("ConfigFactory").Detach();
    return qvl::STATUS_OK;
}

int CApplication::GetDataConverters(qvl::ICollection** out)
{
    if (out == nullptr)
        return qvl::STATUS_NULL_POINTER;
    *out = GetImportCollection("DataConverters").Detach();
    return qvl::STATUS_OK;
}

int CApplication::GetUsingComplexViewBuilders(bool* out)
{
    QVL_CHECK_PRECOND_AT(out != nullptr, kSource, __LINE__);
    *out = m_complexViewBuilders;
    return qvl::STATUS_OK;
}

// OpenDataInView reads this flag for each piece of data it opens. When false, the default view
// builder is not tried first, and the search starts with the builders matched by interface. Views
// already built are unaffected.
int CApplication::SetUsingComplexViewBuilders(bool use)
{
    m_complexViewBuilders = use;
    return qvl::STATUS_OK;
}

int CApplication::TogglePanelsDisplay()
{
    if (VKServerMainFrame* window = VKServerMainFrame::Instance())
        window->OnPanelsDisplayToggle();
    return qvl::STATUS_OK;
}

int CApplication::InstallRedrawOnlyFilter()
{
    // A filter on the application object sees the events of every object in the GUI thread. Qt
    // keeps one entry per filter, so installing twice still needs only one removal. Before the
    // application object exists the call does nothing and reports success.
    if (QCoreApplication::instance() != nullptr)
        QCoreApplication::instance()->installEventFilter(m_redrawOnlyFilter.get());
    return qvl::STATUS_OK;
}

int CApplication::RemoveRedrawOnlyFilter()
{
    if (QCoreApplication::instance() != nullptr)
        QCoreApplication::instance()->removeEventFilter(m_redrawOnlyFilter.get());
    return qvl::STATUS_OK;
}

// The pointer is null with a success status when there is no main window, so callers must test it.
int CApplication::GetMainWindow(QMainWindow** out)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(out, kSource, __LINE__);
    *out = VKServerMainFrame::Instance();
    return qvl::STATUS_OK;
}

int CApplication::Reserved() { return qvl::STATUS_OK; }

int CApplication::SetAppTitle(const char* title)
{
    // A null title clears the stored one. The text is kept even when no window exists to show it,
    // and GetAppTitle returns it either way.
    m_title = title != nullptr ? title : "";
    if (VKServerMainFrame* window = VKServerMainFrame::Instance())
        window->setWindowTitle(QString::fromStdString(m_title));
    return qvl::STATUS_OK;
}

int CApplication::GetAppTitle(qvl::IString** out)
{
    // Each call makes a new string object from the stored title; changing the title later does not
    // alter strings already handed out.
    qvl::Ref<qvl::IString> text = MakeString(m_title);
    if (out == nullptr)
        return qvl::STATUS_NULL_POINTER;
    *out = text.Detach();
    return qvl::STATUS_OK;
}

int CApplication::SetHelpLink(const char* link)
{
    // Stored first and then passed on, as with the title, so GetHelpLink works without a main
    // window.
    m_helpLink = link != nullptr ? link : "";
    if (VKServerMainFrame* window = VKServerMainFrame::Instance())
        window->SetHelpLink(m_helpLink.c_str());
    return qvl::STATUS_OK;
}

int CApplication::GetHelpLink(qvl::IString** out)
{
    qvl::Ref<qvl::IString> text = MakeString(m_helpLink);
    if (out == nullptr)
        return qvl::STATUS_NULL_POINTER;
    *out = text.Detach();
    return qvl::STATUS_OK;
}

// Reports success whatever the listeners do, because the firing method returns nothing.
int CApplication::RaiseAppEvent(vk::IAppEvent* event)
{
    FireAppEventRaised(event);
    return qvl::STATUS_OK;
}

void CApplication::FireAppEventRaised(vk::IAppEvent* event)
{
    // The event is a plain IObjectBase: listeners get it as the argument.
    m_events.Fire(vk::IVKClientApplication::IID(), "AppEventRaised", static_cast<vk::IVKClientApplication*>(this),
                  reinterpret_cast<qvl::IObject*>(event));
}

// Listeners receive the argument as given. The sender is the IVKClientApplication base, matching
// the interface id under which the event is declared.
void CApplication::FireApplicationGUIClosing(qvl::IObject* argument)
{
    m_events.Fire(vk::IVKClientApplication::IID(), "ApplicationGUIClosing",
                  static_cast<vk::IVKClientApplication*>(this), argument);
}

// Unlike the title and the help link, the icon is not stored: without a main window the call
// fails, and the caller has to repeat it once there is one.
int CApplication::SetAppIcon(const char* path)
{
    VKServerMainFrame* window = VKServerMainFrame::Instance();
    if (window == nullptr)
        return qvl::STATUS_FAIL;
    // The path is read as UTF-8, and a null path counts as an empty one.
    window->setWindowIcon(QIcon(QString::fromUtf8(path != nullptr ? path : "")));
    return qvl::STATUS_OK;
}
