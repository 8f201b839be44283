#include "HostRosterPlugin.h"

#include "ProjectList.h"

#include <qvl/interfaces/ILogger.h>
#include <qvl/interfaces/IUserDataContainer.h>
#include <qvl/interfaces/IVariant.h>
#include <vk/ICaseFile.h>
#include <vk/IDataServer.h>
#include <vk/client/IApplication.h>

#include <QAction>
#include <QToolBar>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

using namespace qvl;

namespace {

void LogDebug(const char* scope, const char* text)
{
    if (Ref<ILogger> logger = CHostRosterPlugin::GetImport<ILogger>("Logger"))
        logger->Log("Main", 2, "com.velquor.vk.CHostRosterPlugin/1.0", scope, __FILE__, __LINE__, text);
}

}  // namespace

int CHostRosterPlugin::QueryInterface(const char* id, void** out)
{
    using vk::client::IGUIPlugin;
    return QueryFromTable(id, out,
                          {QueryPart<IGUIPlugin>(IGUIPlugin::IID(), this), QueryPart<IGUIPlugin>(IObject::IID(), this),
                           QueryPart<IGUIPlugin>(IObjectBase::IID(), this),
                           QueryPart<IImportsContainer>(IImportsContainer::IID(), this)});
}

CProjectList* CHostRosterPlugin::Tree() const { return m_tree.data(); }

int CHostRosterPlugin::Initialize()
{
    connect(this, &CHostRosterPlugin::needUpdateServersList, this, &CHostRosterPlugin::UpdateServersList,
            static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::UniqueConnection));
    m_hosts = GetImport<vk::IStorageHosts3>("StorageHosts").Get();
    QVL_RETURN_FAIL_IF_NULL(m_hosts.Get());
    using H = vk::IStorageHosts;
    for (auto event : {&H::DataServerAdded, &H::DataServerUpdated, &H::DataServerRemoved, &H::DataServerActivated,
                       &H::DataServerDeactivated, &H::NewDataSelected})
        m_hosts.Connect(event, this, &CHostRosterPlugin::UpdateServersListDeferred, DELIVERY_DIRECT);
    m_hosts.Connect(&vk::IStorageHosts3::NewCaseFileSelected, this, &CHostRosterPlugin::UpdateServersListDeferred,
                    DELIVERY_DIRECT);

    Ref<vk::IApplication2> application = GetImport<vk::IApplication2>("Application");
    QVL_RETURN_FAIL_IF_NULL(application);
    Ref<vk::IAccordion> accordion;
    application->GetAccordion("com.velquor.vk.client.tabs.services/1.0", accordion.OutParam());
    // Without its place in the docks the panel cannot be shown.
    QVL_RETURN_FAIL_IF_NULL(accordion);

    auto* panel = new QWidget();
    panel->setObjectName("ServicesList");
    m_tree = new CProjectList(m_hosts.Get(), panel);
    connect(m_tree, &QTreeWidget::itemExpanded, this, &CHostRosterPlugin::SaveExpandedState);
    connect(m_tree, &QTreeWidget::itemCollapsed, this, &CHostRosterPlugin::SaveExpandedState);
    UpdateServersList();

    auto* tools = new QToolBar(panel);
    tools->setIconSize(QSize(24, 24));
    auto* newProject = new QAction(QIcon(":/HostRoster/Resources/folders.png"), "Create new project", tools);
    connect(newProject, &QAction::triggered, this, &CHostRosterPlugin::OnNewProjectActionClicked);
    tools->addAction(newProject);
    auto* layout = new QVBoxLayout(panel);
    layout->addWidget(tools);
    layout->addWidget(m_tree);

    m_panel = nullptr;
    accordion->AddDialog("Services", "com.velquor.vk.client.panel.services/1.0", -100, panel, true, m_panel.OutParam());
    return STATUS_OK;
}

int CHostRosterPlugin::Uninitialize()
{
    m_panel = nullptr;
    m_hosts = nullptr;
    m_tree = nullptr;
    return STATUS_OK;
}

void CHostRosterPlugin::UpdateServersListDeferred(NotifyData&)
{
    // Runs on the thread that fired the event: only the flag and the signal,
    // whose queued connection brings the rebuild to the GUI thread.
    bool expected = false;
    if (m_updatePending.compare_exchange_strong(expected, true))
        emit needUpdateServersList();
    else
        LogDebug("CHostRosterPlugin::UpdateServersListDeferred", "Prevent from updating servers list");
}

void CHostRosterPlugin::UpdateServersList()
{
    LogDebug("CHostRosterPlugin::UpdateServersList", "Update servers list");
    m_updatePending.store(false);
    if (!m_tree)
        return;
    ++m_rebuilds;
    m_restoring = true;
    m_tree->Rebuild();
    RestoreExpandedStates();
    m_restoring = false;
}

void CHostRosterPlugin::RestoreExpandedStates()
{
    for (QTreeWidgetItemIterator it(m_tree); *it != nullptr; ++it) {
        Ref<IUserDataContainer> container = QueryRef<IUserDataContainer>(m_tree->GetItemObject(*it).Get());
        Ref<IObject> stored;
        if (container)
            container->GetUserData(kExpandedKey, stored.OutParam());
        Ref<IVariant> flag = QueryRef<IVariant>(stored.Get());
        bool expanded = true;
        if (flag && flag->GetBool(&expanded) >= 0)
            (*it)->setExpanded(expanded);
    }
}

void CHostRosterPlugin::SaveExpandedState(QTreeWidgetItem* item)
{
    if (m_restoring || !m_tree || item == nullptr)
        return;
    Ref<IUserDataContainer> container = QueryRef<IUserDataContainer>(m_tree->GetItemObject(item).Get());
    Ref<IVariantFactory> variants = GetImport<IVariantFactory>("VariantFactory");
    if (!container || !variants)
        return;
    Ref<IVariant> flag;
    variants->CreateBool(item->isExpanded(), flag.OutParam());
    container->SetUserData(kExpandedKey, flag.Get());
}

void CHostRosterPlugin::OnNewProjectActionClicked()
{
    Ref<vk::ICaseFileFactory> factory = GetImport<vk::ICaseFileFactory>("CaseFileFactory");
    Ref<vk::IDataServer> server;
    if (!factory || !m_hosts || m_hosts->GetGenericServer(server.OutParam()) < 0)
        return;
    Ref<vk::IDataServer3> withProjects = QueryRef<vk::IDataServer3>(server.Get());
    Ref<ICollection> projects;
    Ref<vk::ICaseFile> project;
    if (!withProjects || withProjects->GetProjects(projects.OutParam()) < 0 || !projects ||
        factory->CreateProject(project.OutParam()) < 0)
        return;
    projects->Add(project.Get());
    m_hosts->SelectProject(project.Get());
}
