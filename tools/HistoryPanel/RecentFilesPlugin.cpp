#include "RecentFilesPlugin.h"

#include "RecentFiles.h"

#include <config/IConfig.h>
#include <qvl/interfaces/ILogger.h>
#include <qvl/utils/QtUtils.h>
#include <vk/IData.h>
#include <vk/IDataServer.h>
#include <vk/IStorageHosts.h>
#include <vk/client/IApplication.h>

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

using namespace qvl;
using vk::client::IRecentFile;
using vk::client::IRecentFiles;

namespace {

const char* const kExportId = "com.velquor.vk.CRecentFilesPlugin/1.0";

Ref<config::IConfig1> AppSettings(int* status)
{
    Ref<config::IConfigFactory> factory = CRecentFilesPlugin::GetImport<config::IConfigFactory>("ConfigFactory");
    Ref<config::IConfig1> settings;
    *status = factory ? factory->GetAppConfig(settings.OutParam()) : STATUS_FAIL;
    return settings;
}

}  // namespace

CRecentFilesPlugin::CRecentFilesPlugin() : m_recentFiles(new CRecentFiles()) {}

CRecentFilesPlugin::~CRecentFilesPlugin() = default;

QMenu* CRecentFilesPlugin::Submenu() const { return m_submenu.data(); }

int CRecentFilesPlugin::QueryInterface(const char* id, void** out)
{
    using vk::client::IGUIPlugin;
    using vk::client::IRecentFilesManager;
    return QueryFromTable(id, out,
                          {QueryPart<IGUIPlugin>(IGUIPlugin::IID(), this), QueryPart<IGUIPlugin>(IObject::IID(), this),
                           QueryPart<IGUIPlugin>(IObjectBase::IID(), this),
                           QueryPart<IRecentFilesManager>(IRecentFilesManager::IID(), this),
                           QueryPart<IImportsContainer>(IImportsContainer::IID(), this)});
}

int CRecentFilesPlugin::NewString(const std::string& text, IString** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    Ref<IStringFactory> strings = GetImport<IStringFactory>("StringFactory");
    QVL_RETURN_FAIL_IF_NULL(strings);
    return strings->CreateString(text.c_str(), out);
}

int CRecentFilesPlugin::NewCollection(ICollection** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    Ref<ICollectionFactory> factory = GetImport<ICollectionFactory>("CollectionFactory");
    QVL_RETURN_FAIL_IF_NULL(factory);
    return factory->CreateCollection(out);
}

Ref<vk::IIntakeHub2> CRecentFilesPlugin::IntakeHub() { return GetImport<vk::IIntakeHub2>("IntakeHub"); }

int CRecentFilesPlugin::IsInitialized(bool* out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = m_initialized;
    return STATUS_OK;
}

int CRecentFilesPlugin::GetRecentFiles(IRecentFiles** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    QVL_CHECK_PRECOND(m_recentFiles);
    *out = Ref<IRecentFiles>(m_recentFiles).Detach();
    return STATUS_OK;
}

void CRecentFilesPlugin::FireManagerInitialized(IObject* argument)
{
    m_events.Fire(vk::client::IRecentFilesManager::IID(), "ManagerInitialized",
                  static_cast<vk::client::IRecentFilesManager*>(this), argument);
}

int CRecentFilesPlugin::Initialize()
{
    LoadRecentFiles();
    m_initialized = true;
    FireManagerInitialized(nullptr);
    QVL_FORWARD_FAILURE(CreateMenu());
    QVL_FORWARD_FAILURE(UpdateMenu());
    m_hub = IntakeHub().Get();
    QVL_RETURN_EPOINTER_IF_NULL(m_hub.Get());
    m_hub.Connect(&vk::IIntakeHub2::DataLoaded, this, &CRecentFilesPlugin::OnDataLoaded, DELIVERY_OWNER_THREAD);
    m_hub.Connect(&vk::IIntakeHub2::DataLoadedMulti, this, &CRecentFilesPlugin::OnDataLoadedMulti,
                  DELIVERY_OWNER_THREAD);
    return STATUS_OK;
}

int CRecentFilesPlugin::Uninitialize()
{
    m_hub = nullptr;
    SaveRecentFiles();
    delete m_submenu.data();
    m_submenu = nullptr;
    return STATUS_OK;
}

int CRecentFilesPlugin::LoadRecentFiles()
{
    int status = STATUS_OK;
    Ref<config::IConfig1> settings = AppSettings(&status);
    QVL_FORWARD_FAILURE(status);
    QVL_RETURN_FAIL_IF_NULL(settings);
    Ref<IString> text;
    settings->GetString(kSettingsKey, text.OutParam(), 0);
    if (!text || text->GetString() == nullptr)
        return STATUS_OK;

    Ref<ISerializerFactory> json = GetImport<ISerializerFactory>("SerializerFactory");
    QVL_RETURN_FAIL_IF_NULL(json);
    Ref<IDeserializer> reader;
    QVL_FORWARD_FAILURE(json->CreateDeserializer(reader.OutParam()));
    Ref<IStringDeserializer> source = QueryRef<IStringDeserializer>(reader.Get());
    QVL_RETURN_FAIL_IF_NULL(source);
    QVL_FORWARD_FAILURE(source->SetString(text.Get()));
    QVL_FORWARD_FAILURE(source->Load());
    Ref<IObject> object;
    QVL_FORWARD_FAILURE(reader->ReadObject("Recent Files", object.OutParam()));
    QVL_FORWARD_FAILURE(source->Reset());
    QVL_RETURN_EPOINTER_IF_NULL(object);
    Ref<IRecentFiles> list = QueryRef<IRecentFiles>(object.Get());
    QVL_RETURN_EPOINTER_IF_NULL(list);
    int maximum = 0;
    if (m_recentFiles->GetMaxCount(&maximum) < 0)
        maximum = 0;
    list->SetMaxCount(maximum);
    m_recentFiles = list;
    return STATUS_OK;
}

int CRecentFilesPlugin::SaveRecentFiles()
{
    Ref<ISerializerFactory> json = GetImport<ISerializerFactory>("SerializerFactory");
    QVL_RETURN_FAIL_IF_NULL(json);
    Ref<ISerializer> writer;
    QVL_FORWARD_FAILURE(json->CreateSerializer(writer.OutParam()));
    Ref<IStringSerializer> target = QueryRef<IStringSerializer>(writer.Get());
    QVL_RETURN_FAIL_IF_NULL(target);
    // Plain JSON text in the settings file, readable by hand.
    if (Ref<ICompessableSerializer> envelope = QueryRef<ICompessableSerializer>(writer.Get())) {
        envelope->SetCompressed(false);
        envelope->SetEncrypted(false);
    }
    QVL_FORWARD_FAILURE(target->BeginDocument());
    QVL_FORWARD_FAILURE(writer->WriteObject("Recent Files", m_recentFiles.Get()));
    QVL_FORWARD_FAILURE(target->Finish());
    Ref<IString> text;
    QVL_FORWARD_FAILURE(target->GetString(text.OutParam()));
    QVL_RETURN_FAIL_IF(!text || text->GetString() == nullptr);
    int status = STATUS_OK;
    Ref<config::IConfig1> settings = AppSettings(&status);
    QVL_FORWARD_FAILURE(status);
    QVL_RETURN_FAIL_IF_NULL(settings);
    QVL_FORWARD_FAILURE(settings->SetString(kSettingsKey, text->GetString()));
    return STATUS_OK;
}

int CRecentFilesPlugin::CreateMenu()
{
    Ref<vk::IApplication> application = GetImport<vk::IApplication>("Application");
    QVL_RETURN_FAIL_IF_NULL(application);
    QMainWindow* window = nullptr;
    application->GetMainWindow(&window);
    QVL_RETURN_FAIL_IF_NULL(window);
    QMenuBar* bar = window->menuBar();
    QVL_RETURN_FAIL_IF_NULL(bar);
    auto* fileMenu = bar->findChild<QMenu*>("menuFile");
    QVL_RETURN_FAIL_IF_NULL(fileMenu);
    QAction* exit = QtUtils::FindMenuAction(bar, "action_Exit");
    QVL_RETURN_FAIL_IF_NULL(exit);
    m_submenu = new QMenu("Recent Files", window);
    fileMenu->insertMenu(exit, m_submenu);
    fileMenu->insertSeparator(exit);
    return STATUS_OK;
}

int CRecentFilesPlugin::UpdateMenu()
{
    QMenu* menu = m_submenu.data();
    QVL_RETURN_FAIL_IF_NULL(menu);
    menu->clear();
    bool empty = true;
    if (m_recentFiles->IsEmpty(&empty) < 0)
        empty = true;
    menu->setEnabled(!empty);
    if (empty)
        return STATUS_OK;
    int count = 0;
    for (int i = 0; m_recentFiles->GetCount(&count) >= 0 && i < count; ++i) {
        Ref<IRecentFile> entry;
        m_recentFiles->GetItem(static_cast<unsigned>(i), entry.OutParam());
        QVL_RETURN_FAIL_IF_NULL(entry);
        Ref<IString> name;
        entry->GetDisplayName(name.OutParam());
        const QString text = QString::number(i + 1) + " " +
                             QString::fromUtf8(name && name->GetString() != nullptr ? name->GetString() : "");
        auto* action = new QAction(text, menu);
        action->setProperty("listIndex", static_cast<unsigned>(i));
        connect(action, &QAction::triggered, this, &CRecentFilesPlugin::OnRecentFileClicked);
        menu->addAction(action);
    }
    menu->addSeparator();
    auto* clear = new QAction("Clear Recent File List", menu);
    connect(clear, &QAction::triggered, this, &CRecentFilesPlugin::OnClearRecentFiles);
    menu->addAction(clear);
    return STATUS_OK;
}

void CRecentFilesPlugin::LogError(const char* scope, int line, const std::string& text)
{
    if (Ref<ILogger> logger = GetImport<ILogger>("Logger"))
        logger->Log("Main", 5, kExportId, scope, __FILE__, line, text.c_str());
}

void CRecentFilesPlugin::OnRecentFileClicked()
{
    auto* action = qobject_cast<QAction*>(sender());
    QVL_ASSERT_AND_RETURN_IF_NULL(action);
    const int index = action->property("listIndex").toInt();
    Ref<IRecentFile> entry;
    m_recentFiles->GetItem(static_cast<unsigned>(index), entry.OutParam());
    QVL_ASSERT_AND_RETURN_IF_NULL(entry);
    QVL_ASSERT_AND_RETURN_IF_FAILED(m_recentFiles->RemoveAt(index));

    Ref<vk::IData> data;
    if (entry->LoadFiles(data.OutParam()) < 0) {
        Ref<IString> name;
        entry->GetDisplayName(name.OutParam());
        LogError("CRecentFilesPlugin::OnRecentFileClicked", __LINE__,
                 std::string("Cannot load file or files \"") +
                     (name && name->GetString() != nullptr ? name->GetString() : "") + "\".");
        if (UpdateMenu() < 0)
            QVL_CHECK_LINE_("QVL_ASSERT_AND_RETURN_IF_FAILED", __FILE__, __LINE__);
        return;
    }
    QVL_ASSERT_AND_RETURN_IF_NULL(data);
    Ref<vk::IStorageHosts> hosts = GetImport<vk::IStorageHosts>("StorageHosts");
    QVL_ASSERT_AND_RETURN_IF_NULL(hosts);
    Ref<vk::IDataServer> server;
    QVL_ASSERT_AND_RETURN_IF_FAILED(hosts->GetGenericServer(server.OutParam()));
    Ref<vk::IGenericDataServer> generic = QueryRef<vk::IGenericDataServer>(server.Get());
    QVL_ASSERT_AND_RETURN_IF_NULL(generic);
    QVL_ASSERT_AND_RETURN_IF_FAILED(generic->AddData(data.Get()));
    Ref<vk::IApplication> application = GetImport<vk::IApplication>("Application");
    QVL_ASSERT_AND_RETURN_IF_NULL(application);
    QVL_ASSERT_AND_RETURN_IF_FAILED(application->OpenData(data.Get(), nullptr));
}

void CRecentFilesPlugin::OnClearRecentFiles()
{
    m_recentFiles->Clear();
    UpdateMenu();
}

void CRecentFilesPlugin::OnDataLoaded(NotifyData& data)
{
    Ref<IString> path = QueryRef<IString>(data.argument);
    QVL_ASSERT_AND_RETURN_IF_FAILED(m_recentFiles->AddFile(path.Get()));
    UpdateMenu();
}

void CRecentFilesPlugin::OnDataLoadedMulti(NotifyData& data)
{
    Ref<ICollection> paths = QueryRef<ICollection>(data.argument);
    QVL_ASSERT_AND_RETURN_IF_FAILED(m_recentFiles->AddFiles(paths.Get()));
    UpdateMenu();
}
