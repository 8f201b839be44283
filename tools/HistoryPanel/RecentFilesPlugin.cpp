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

// The source that this file's check lines name.
namespace {
const char* const kCheckSource = "src/RecentFilesPlugin";
}  // namespace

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
    QVL_RETURN_EPOINTER_IF_NULL_AT(out, kCheckSource, __LINE__);
    Ref<IStringFactory> strings = GetImport<IStringFactory>("StringFactory");
    QVL_RETURN_FAIL_IF_NULL_AT(strings, kCheckSource, __LINE__);
    return strings->CreateString(text.c_str(), out);
}

int CRecentFilesPlugin::NewCollection(ICollection** out)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(out, kCheckSource, __LINE__);
    Ref<ICollectionFactory> factory = GetImport<ICollectionFactory>("CollectionFactory");
    QVL_RETURN_FAIL_IF_NULL_AT(factory, kCheckSource, __LINE__);
    return factory->CreateCollection(out);
}

Ref<vk::IIntakeHub2> CRecentFilesPlugin::IntakeHub() { return GetImport<vk::IIntakeHub2>("IntakeHub"); }

int CRecentFilesPlugin::IsInitialized(bool* out)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(out, kCheckSource, __LINE__);
    *out = m_initialized;
    return STATUS_OK;
}

int CRecentFilesPlugin::GetRecentFiles(IRecentFiles** out)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(out, kCheckSource, __LINE__);
    QVL_CHECK_PRECOND_AT(m_recentFiles, kCheckSource, __LINE__);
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
    QVL_FORWARD_FAILURE_AT(CreateMenu(), kCheckSource, __LINE__);
    QVL_FORWARD_FAILURE_AT(UpdateMenu(), kCheckSource, __LINE__);
    m_hub = IntakeHub().Get();
    QVL_RETURN_EPOINTER_IF_NULL_AT(m_hub.Get(), kCheckSource, __LINE__);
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
    QVL_FORWARD_FAILURE_AT(status, kCheckSource, __LINE__);
    QVL_RETURN_FAIL_IF_NULL_AT(settings, kCheckSource, __LINE__);
    Ref<IString> text;
    settings->GetString(kSettingsKey, text.OutParam(), 0);
    if (!text || text->GetString() == nullptr)
        return STATUS_OK;

    Ref<ISerializerFactory> json = GetImport<ISerializerFactory>("SerializerFactory");
    QVL_RETURN_FAIL_IF_NULL_AT(json, kCheckSource, __LINE__);
    Ref<IDeserializer> reader;
    QVL_FORWARD_FAILURE_AT(json->CreateDeserializer(reader.OutParam()), kCheckSource, __LINE__);
    Ref<IStringDeserializer> source = QueryRef<IStringDeserializer>(reader.Get());
    QVL_RETURN_FAIL_IF_NULL_AT(source, kCheckSource, __LINE__);
    QVL_FORWARD_FAILURE_AT(source->SetString(text.Get()), kCheckSource, __LINE__);
    QVL_FORWARD_FAILURE_AT(source->Load(), kCheckSource, __LINE__);
    Ref<IObject> object;
    QVL_FORWARD_FAILURE_AT(reader->ReadObject("Recent Files", object.OutParam()), kCheckSource, __LINE__);
    QVL_FORWARD_FAILURE_AT(source->Reset(), kCheckSource, __LINE__);
    QVL_RETURN_EPOINTER_IF_NULL_AT(object, kCheckSource, __LINE__);
    Ref<IRecentFiles> list = QueryRef<IRecentFiles>(object.Get());
    QVL_RETURN_EPOINTER_IF_NULL_AT(list, kCheckSource, __LINE__);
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
    QVL_RETURN_FAIL_IF_NULL_AT(json, kCheckSource, __LINE__);
    Ref<ISerializer> writer;
    QVL_FORWARD_FAILURE_AT(json->CreateSerializer(writer.OutParam()), kCheckSource, __LINE__);
    Ref<IStringSerializer> target = QueryRef<IStringSerializer>(writer.Get());
    QVL_RETURN_FAIL_IF_NULL_AT(target, kCheckSource, __LINE__);
    // Plain JSON text in the settings file, readable by hand.
    if (Ref<ICompessableSerializer> envelope = QueryRef<ICompessableSerializer>(writer.Get())) {
        envelope->SetCompressed(false);
        envelope->SetEncrypted(false);
    }
    QVL_FORWARD_FAILURE_AT(target->BeginDocument(), kCheckSource, __LINE__);
    QVL_FORWARD_FAILURE_AT(writer->WriteObject("Recent Files", m_recentFiles.Get()), kCheckSource, __LINE__);
    QVL_FORWARD_FAILURE_AT(target->Finish(), kCheckSource, __LINE__);
    Ref<IString> text;
    QVL_FORWARD_FAILURE_AT(target->GetString(text.OutParam()), kCheckSource, __LINE__);
    QVL_RETURN_FAIL_IF_AT(!text || text->GetString() == nullptr, kCheckSource, __LINE__);
    int status = STATUS_OK;
    Ref<config::IConfig1> settings = AppSettings(&status);
    QVL_FORWARD_FAILURE_AT(status, kCheckSource, __LINE__);
    QVL_RETURN_FAIL_IF_NULL_AT(settings, kCheckSource, __LINE__);
    QVL_FORWARD_FAILURE_AT(settings->SetString(kSettingsKey, text->GetString()), kCheckSource, __LINE__);
    return STATUS_OK;
}

int CRecentFilesPlugin::CreateMenu()
{
    Ref<vk::IApplication> application = GetImport<vk::IApplication>("Application");
    QVL_RETURN_FAIL_IF_NULL_AT(application, kCheckSource, __LINE__);
    QMainWindow* window = nullptr;
    application->GetMainWindow(&window);
    QVL_RETURN_FAIL_IF_NULL_AT(window, kCheckSource, __LINE__);
    QMenuBar* bar = window->menuBar();
    QVL_RETURN_FAIL_IF_NULL_AT(bar, kCheckSource, __LINE__);
    auto* fileMenu = bar->findChild<QMenu*>("menuFile");
    QVL_RETURN_FAIL_IF_NULL_AT(fileMenu, kCheckSource, __LINE__);
    QAction* exit = QtUtils::FindMenuAction(bar, "action_Exit");
    QVL_RETURN_FAIL_IF_NULL_AT(exit, kCheckSource, __LINE__);
    m_submenu = new QMenu("Recent Files", window);
    fileMenu->insertMenu(exit, m_submenu);
    fileMenu->insertSeparator(exit);
    return STATUS_OK;
}

int CRecentFilesPlugin::UpdateMenu()
{
    QMenu* menu = m_submenu.data();
    QVL_RETURN_FAIL_IF_NULL_AT(menu, kCheckSource, __LINE__);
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
        QVL_RETURN_FAIL_IF_NULL_AT(entry, kCheckSource, __LINE__);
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
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(action, kCheckSource, __LINE__);
    const int index = action->property("listIndex").toInt();
    Ref<IRecentFile> entry;
    m_recentFiles->GetItem(static_cast<unsigned>(index), entry.OutParam());
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(entry, kCheckSource, __LINE__);
    QVL_ASSERT_AND_RETURN_IF_FAILED_AT(m_recentFiles->RemoveAt(index), kCheckSource, __LINE__);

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
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(data, kCheckSource, __LINE__);
    Ref<vk::IStorageHosts> hosts = GetImport<vk::IStorageHosts>("StorageHosts");
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(hosts, kCheckSource, __LINE__);
    Ref<vk::IDataServer> server;
    QVL_ASSERT_AND_RETURN_IF_FAILED_AT(hosts->GetGenericServer(server.OutParam()), kCheckSource, __LINE__);
    Ref<vk::IGenericDataServer> generic = QueryRef<vk::IGenericDataServer>(server.Get());
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(generic, kCheckSource, __LINE__);
    QVL_ASSERT_AND_RETURN_IF_FAILED_AT(generic->AddData(data.Get()), kCheckSource, __LINE__);
    Ref<vk::IApplication> application = GetImport<vk::IApplication>("Application");
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(application, kCheckSource, __LINE__);
    QVL_ASSERT_AND_RETURN_IF_FAILED_AT(application->OpenData(data.Get(), nullptr), kCheckSource, __LINE__);
}

void CRecentFilesPlugin::OnClearRecentFiles()
{
    m_recentFiles->Clear();
    UpdateMenu();
}

void CRecentFilesPlugin::OnDataLoaded(NotifyData& data)
{
    Ref<IString> path = QueryRef<IString>(data.argument);
    QVL_ASSERT_AND_RETURN_IF_FAILED_AT(m_recentFiles->AddFile(path.Get()), kCheckSource, __LINE__);
    UpdateMenu();
}

void CRecentFilesPlugin::OnDataLoadedMulti(NotifyData& data)
{
    Ref<ICollection> paths = QueryRef<ICollection>(data.argument);
    QVL_ASSERT_AND_RETURN_IF_FAILED_AT(m_recentFiles->AddFiles(paths.Get()), kCheckSource, __LINE__);
    UpdateMenu();
}
