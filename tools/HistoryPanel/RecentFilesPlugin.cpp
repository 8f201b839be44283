/*
 * Keeps the recent-files list between runs and shows it as a submenu of the File menu. Initialize
 * reads the list from the settings, builds the submenu and then listens to the intake hub, whose
 * load events add entries. A click takes an entry out, loads its files and opens the data, and
 * Uninitialize writes the list back. The menu actions hold plain indexes into m_recentFiles, so
 * they match it only after UpdateMenu has run on the changed list. CRecentListMerger joins the
 * lists of programs that share one settings file.
 */
#include "RecentFilesPlugin.h"

#include "RecentFile.h"
#include "RecentFiles.h"

#include <config/IConfig.h>
#include <qvl/interfaces/ILogger.h>
#include <qvl/utils/QtUtils.h>
#include <vk/IData.h>
#include <vk/IDataServer.h>
#include <vk/IStorageHosts.h>
#include <vk/client/IApplication.h>
#include <vk/client/IFailureBoxes.h>

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <vector>

// The source that this file's check lines name.
namespace {
const char* const kCheckSource = "src/RecentFilesPlugin";
}  // namespace

using namespace qvl;
using vk::client::IRecentFile;
using vk::client::IRecentFiles;

namespace {

const char* const kExportId = "com.velquor.vk.CRecentFilesPlugin/1.0";

// There are two results to check: the status, and the Ref, which callers test as well before use.
// Without the ConfigFactory import the status is STATUS_FAIL and the Ref is empty.
Ref<config::IConfig1> AppSettings(int* status)
{
    Ref<config::IConfigFactory> factory = CRecentFilesPlugin::GetImport<config::IConfigFactory>("ConfigFactory");
    Ref<config::IConfig1> settings;
    *status = factory ? factory->GetAppConfig(settings.OutParam()) : STATUS_FAIL;
    return settings;
}

// The list stored as the text of the settings key.
int ReadList(IString* text, Ref<IRecentFiles>& out)
{
    Ref<ISerializerFactory> json = CRecentFilesPlugin::GetImport<ISerializerFactory>("SerializerFactory");
    QVL_RETURN_FAIL_IF_NULL_AT(json, kCheckSource, __LINE__);
    Ref<IDeserializer> reader;
    QVL_FORWARD_FAILURE_AT(json->CreateDeserializer(reader.OutParam()), kCheckSource, __LINE__);
    // The deserializer is used through two interfaces: source takes the text, reader hands out the
    // objects. The text has to be set and loaded through the first before the second can read.
    Ref<IStringDeserializer> source = QueryRef<IStringDeserializer>(reader.Get());
    QVL_RETURN_FAIL_IF_NULL_AT(source, kCheckSource, __LINE__);
    QVL_FORWARD_FAILURE_AT(source->SetString(text), kCheckSource, __LINE__);
    QVL_FORWARD_FAILURE_AT(source->Load(), kCheckSource, __LINE__);
    Ref<IObject> object;
    // The name has to match the one that WriteList passes to WriteObject. What comes back is a
    // plain IObject, so the list interface is queried from it below.
    QVL_FORWARD_FAILURE_AT(reader->ReadObject("Recent Files", object.OutParam()), kCheckSource, __LINE__);
    QVL_FORWARD_FAILURE_AT(source->Reset(), kCheckSource, __LINE__);
    QVL_RETURN_EPOINTER_IF_NULL_AT(object, kCheckSource, __LINE__);
    // The caller's Ref is assigned only here; a failure in an earlier step leaves it as it was.
    out = QueryRef<IRecentFiles>(object.Get());
    QVL_RETURN_EPOINTER_IF_NULL_AT(out, kCheckSource, __LINE__);
    return STATUS_OK;
}

// The list as the text that the settings key keeps.
int WriteList(IRecentFiles* list, Ref<IString>& text)
{
    Ref<ISerializerFactory> json = CRecentFilesPlugin::GetImport<ISerializerFactory>("SerializerFactory");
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
    // The order matters: the envelope options are set before the document begins, and the string
    // is fetched only after Finish.
    QVL_FORWARD_FAILURE_AT(target->BeginDocument(), kCheckSource, __LINE__);
    QVL_FORWARD_FAILURE_AT(writer->WriteObject("Recent Files", list), kCheckSource, __LINE__);
    QVL_FORWARD_FAILURE_AT(target->Finish(), kCheckSource, __LINE__);
    QVL_FORWARD_FAILURE_AT(target->GetString(text.OutParam()), kCheckSource, __LINE__);
    // SaveRecentFiles uses the text without a check of its own, so a missing string has to end as
    // a failure here.
    QVL_RETURN_FAIL_IF_AT(!text || text->GetString() == nullptr, kCheckSource, __LINE__);
    return STATUS_OK;
}

// Several FacetDesks on one settings file each write their list when they
// close. Each one's list is what it read at its start with its own changes,
// so the last to close would put its list over the files that the others
// added meanwhile. The settings store calls this merger when the file holds
// another list than the one read: the entries this program added or chose
// again come first, newest first, then the saved list's entries, less those
// that this program removed.
class CRecentListMerger : public config::IConfigValueMerger, public ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CRecentListMerger)
    int QueryInterface(const char* id, void** out) override
    {
        using config::IConfigValueMerger;
        return QueryFromTable(id, out,
                              {QueryPart<IConfigValueMerger>(IConfigValueMerger::IID(), this),
                               QueryPart<IConfigValueMerger>(IObject::IID(), this),
                               QueryPart<IConfigValueMerger>(IObjectBase::IID(), this)});
    }

    // Works on three lists in text form: base is what this program read, saved is what the file
    // holds now, mine is what this program is about to write. Example: base A B C, saved E A B C
    // and mine C A B, where C was chosen again, give C E A B. An entry left unchanged here is
    // taken from the saved list alone, so one that another program removed stays out.
    int MergeValue(const char*, const char* base, const char* saved, const char* mine, IString** out) override
    {
        QVL_RETURN_EPOINTER_IF_NULL_AT(out, kCheckSource, __LINE__);
        QVL_RETURN_FAIL_IF_NULL_AT(saved, kCheckSource, __LINE__);
        QVL_RETURN_FAIL_IF_NULL_AT(mine, kCheckSource, __LINE__);
        // A list read at the start that could not be read was none.
        Ref<IRecentFiles> first;
        // With read empty, every entry of mine counts as fresh and none as removed, so the merge
        // can only add to the saved list.
        const std::vector<Ref<IRecentFile>> read =
            base != nullptr && ReadText(base, first) >= 0 ? Entries(first.Get()) : std::vector<Ref<IRecentFile>>();
        Ref<IRecentFiles> theirs;
        // Unlike base, a saved or own list that cannot be read ends the merge: going on as if it
        // were empty would lose its entries.
        QVL_FORWARD_FAILURE_AT(ReadText(saved, theirs), kCheckSource, __LINE__);
        const std::vector<Ref<IRecentFile>> others = Entries(theirs.Get());
        Ref<IRecentFiles> own;
        QVL_FORWARD_FAILURE_AT(ReadText(mine, own), kCheckSource, __LINE__);
        const std::vector<Ref<IRecentFile>> kept = Entries(own.Get());
        // The entries this program left in their order of the start are the
        // longest tail of its list found in that order in the list it read;
        // those before them it added or chose again.
        size_t fresh = kept.size();
        // Walks both lists from the end. With read A B C and kept C A B, B is found at index 1 and
        // A at index 0; nothing is left to search for C, so fresh stops at 1 and only C is fresh.
        // If every entry is found in order, fresh reaches 0.
        for (size_t at = read.size(); fresh > 0; --fresh) {
            size_t found = at;
            while (found > 0 && !Equal(read[found - 1], kept[fresh - 1]))
                --found;
            if (found == 0)
                break;
            // The next search ends just before this match, which keeps the order and stops one
            // read entry from matching twice.
            at = found - 1;
        }
        // This list has the default maximum, so with more than 20 joined entries the oldest fall
        // off its end.
        Ref<IRecentFiles> joined(new CRecentFiles());
        // Runs backwards because each add goes to the front: adding C, B, A leaves A B C.
        for (auto it = others.rbegin(); it != others.rend(); ++it) {
            // Removed means held at the start and no longer held now; an entry that the maximum
            // pushed out of this program's list counts the same. A saved entry that was not in
            // base came from elsewhere and stays.
            const bool removed = Holds(read, *it) && !Holds(kept, *it);
            if (!removed)
                QVL_FORWARD_FAILURE_AT(AddAtFront(joined.Get(), it->Get()), kCheckSource, __LINE__);
        }
        // Fresh entries are added last and from back to front, so kept[0] ends up first. One that
        // the saved list already brought in moves instead of doubling.
        for (size_t i = fresh; i > 0; --i)
            QVL_FORWARD_FAILURE_AT(AddAtFront(joined.Get(), kept[i - 1].Get()), kCheckSource, __LINE__);
        Ref<IString> text;
        QVL_FORWARD_FAILURE_AT(WriteList(joined.Get(), text), kCheckSource, __LINE__);
        *out = text.Detach();
        return STATUS_OK;
    }

private:
    // The text must not be null, since a std::string is made from it; MergeValue checks each of
    // its three texts before calling.
    static int ReadText(const char* text, Ref<IRecentFiles>& list)
    {
        Ref<IString> string;
        QVL_FORWARD_FAILURE_AT(CRecentFilesPlugin::NewString(text, string.OutParam()), kCheckSource, __LINE__);
        return ReadList(string.Get(), list);
    }
    static std::vector<Ref<IRecentFile>> Entries(IRecentFiles* list)
    {
        std::vector<Ref<IRecentFile>> entries;
        int count = 0;
        // The condition refreshes count before comparing with it, so a failing GetCount ends the
        // loop at once. An item that cannot be fetched is left out.
        for (int i = 0; list->GetCount(&count) >= 0 && i < count; ++i) {
            Ref<IRecentFile> entry;
            if (list->GetItem(static_cast<unsigned>(i), entry.OutParam()) >= 0 && entry)
                entries.push_back(entry);
        }
        return entries;
    }
    static bool Equal(IRecentFile* a, IRecentFile* b)
    {
        bool equal = false;
        return a->IsEqual(b, &equal) >= 0 && equal;
    }
    static bool Holds(const std::vector<Ref<IRecentFile>>& entries, IRecentFile* entry)
    {
        for (const Ref<IRecentFile>& e : entries)
            if (Equal(e.Get(), entry))
                return true;
        return false;
    }
    // The entry's files as one new entry at the front of the list (an equal
    // one moves there).
    static int AddAtFront(IRecentFiles* list, IRecentFile* entry)
    {
        Ref<IString> folder;
        int count = 0;
        QVL_FORWARD_FAILURE_AT(entry->GetFolder(folder.OutParam()), kCheckSource, __LINE__);
        QVL_FORWARD_FAILURE_AT(entry->GetFileCount(&count), kCheckSource, __LINE__);
        // An entry without folder text gives an empty start. Folder and name are joined below with
        // nothing put between them, so the folder has to bring its own closing separator: "/data/"
        // and "a" give "/data/a".
        const std::string start = folder && folder->GetString() != nullptr ? folder->GetString() : "";
        Ref<ICollection> paths;
        QVL_FORWARD_FAILURE_AT(CRecentFilesPlugin::NewCollection(paths.OutParam()), kCheckSource, __LINE__);
        for (int i = 0; i < count; ++i) {
            Ref<IString> name;
            QVL_FORWARD_FAILURE_AT(entry->GetFileName(static_cast<unsigned>(i), name.OutParam()), kCheckSource,
                                   __LINE__);
            Ref<IString> path;
            QVL_RETURN_FAIL_IF_AT(!name || name->GetString() == nullptr, kCheckSource, __LINE__);
            QVL_FORWARD_FAILURE_AT(CRecentFilesPlugin::NewString(start + name->GetString(), path.OutParam()),
                                   kCheckSource, __LINE__);
            QVL_FORWARD_FAILURE_AT(paths->Add(path.Get()), kCheckSource, __LINE__);
        }
        // One path goes in as a single file, any other count as a group. Either way the list
        // builds an entry of its own, so the joined list shares no entry objects with the lists it
        // came from.
        if (count == 1)
            return list->AddFile(paths->GetItemRef<IString>(0).Get());
        return list->AddFiles(paths.Get());
    }
};

}  // namespace

// The list exists from construction on, so the methods that use it find an empty list, not null,
// before Initialize or after a failed load.
CRecentFilesPlugin::CRecentFilesPlugin() : m_recentFiles(new CRecentFiles()) {}

CRecentFilesPlugin::~CRecentFilesPlugin() = default;

// Gives null once Uninitialize has deleted the submenu, so callers should ask again and not keep
// the pointer.
QMenu* CRecentFilesPlugin::Submenu() const { return m_submenu.data(); }

int CRecentFilesPlugin::QueryInterface(const char* id, void** out)
{
    using vk::client::IGUIPlugin;
    using vk::client::IRecentFilesManager;
    // IObject and IObjectBase are answered with the IGUIPlugin part, so both give the same pointer
    // whichever interface the query started from.
    return QueryFromTable(id, out,
                          {QueryPart<IGUIPlugin>(IGUIPlugin::IID(), this), QueryPart<IGUIPlugin>(IObject::IID(), this),
                           QueryPart<IGUIPlugin>(IObjectBase::IID(), this),
                           QueryPart<IRecentFilesManager>(IRecentFilesManager::IID(), this),
                           QueryPart<IImportsContainer>(IImportsContainer::IID(), this)});
}

// Needs no plugin object, so lists, factories and the merger call it as well. It depends on the
// StringFactory import and fails without it. The text is passed as a C string and so ends at its
// first null character.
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
    // The copied Ref is detached, which gives the caller a reference of its own to the live list,
    // not a copy of the entries. LoadRecentFiles may put another list in its place, so a pointer
    // taken before Initialize can be out of date afterwards.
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
    // The result is not checked: when the settings cannot be read, the start goes on with the
    // empty list from the constructor.
    LoadRecentFiles();
    // Set before the event fires, so a handler that calls IsInitialized gets true and finds the
    // loaded list.
    m_initialized = true;
    FireManagerInitialized(nullptr);
    QVL_FORWARD_FAILURE_AT(CreateMenu(), kCheckSource, __LINE__);
    // Runs after the event, so what its handlers changed in the list already shows in the first
    // menu.
    QVL_FORWARD_FAILURE_AT(UpdateMenu(), kCheckSource, __LINE__);
    m_hub = IntakeHub().Get();
    QVL_RETURN_EPOINTER_IF_NULL_AT(m_hub.Get(), kCheckSource, __LINE__);
    // The handlers rebuild a QMenu, which Qt allows only in the GUI thread, hence the delivery in
    // the owner's thread. They are connected last, when the submenu they fill exists.
    m_hub.Connect(&vk::IIntakeHub2::DataLoaded, this, &CRecentFilesPlugin::OnDataLoaded, DELIVERY_OWNER_THREAD);
    m_hub.Connect(&vk::IIntakeHub2::DataLoadedMulti, this, &CRecentFilesPlugin::OnDataLoadedMulti,
                  DELIVERY_OWNER_THREAD);
    return STATUS_OK;
}

int CRecentFilesPlugin::Uninitialize()
{
    // The hub is let go before the list is saved and the submenu deleted, the two things its
    // handlers work on.
    m_hub = nullptr;
    // A failed save does not hold up the rest of the shutdown.
    SaveRecentFiles();
    // Deleting null does nothing, so this also holds when CreateMenu stopped before making the
    // submenu.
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
    // The list written at close is joined with what other FacetDesks saved
    // meanwhile.
    if (Ref<config::IConfigMerging> merging = QueryRef<config::IConfigMerging>(settings.Get()))
        merging->SetValueMerger(kSettingsKey, Ref<config::IConfigValueMerger>(new CRecentListMerger()).Get());
    // The merger is registered before the text is looked at, so it is in place even when the key
    // is still empty and the function returns early.
    Ref<IString> text;
    settings->GetString(kSettingsKey, text.OutParam(), 0);
    if (!text || text->GetString() == nullptr)
        return STATUS_OK;

    // The text is read into a separate list, and m_recentFiles is replaced only after all of it
    // was read. A damaged text therefore leaves the current list in use.
    Ref<IRecentFiles> list;
    if (const int read = ReadList(text.Get(), list); read < 0)
        return read;
    // The new list starts with the default maximum, so the current list's maximum is carried over.
    // SetMaxCount also trims, which reading does not do: 25 stored entries and a maximum of 20
    // leave the first 20.
    int maximum = 0;
    if (m_recentFiles->GetMaxCount(&maximum) < 0)
        maximum = 0;
    list->SetMaxCount(maximum);
    m_recentFiles = list;
    return STATUS_OK;
}

int CRecentFilesPlugin::SaveRecentFiles()
{
    Ref<IString> text;
    // The text is made before the settings are touched, so a list that cannot be written leaves
    // the stored one as it was.
    if (const int written = WriteList(m_recentFiles.Get(), text); written < 0)
        return written;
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
    // The File menu and the Exit action are found by their Qt object names, so renaming either in
    // the main window makes this method fail.
    auto* fileMenu = bar->findChild<QMenu*>("menuFile");
    QVL_RETURN_FAIL_IF_NULL_AT(fileMenu, kCheckSource, __LINE__);
    QAction* exit = QtUtils::FindMenuAction(bar, "action_Exit");
    QVL_RETURN_FAIL_IF_NULL_AT(exit, kCheckSource, __LINE__);
    // The window is the parent and would delete the submenu with itself; Uninitialize normally
    // does so earlier.
    m_submenu = new QMenu("Recent Files", window);
    fileMenu->insertMenu(exit, m_submenu);
    // Both inserts go directly before Exit, so the order becomes submenu, separator, Exit.
    fileMenu->insertSeparator(exit);
    return STATUS_OK;
}

// Rebuilds the whole submenu from the list instead of patching it, because one added or removed
// entry shifts the indexes of others.
int CRecentFilesPlugin::UpdateMenu()
{
    QMenu* menu = m_submenu.data();
    QVL_RETURN_FAIL_IF_NULL_AT(menu, kCheckSource, __LINE__);
    // The actions have the menu as their parent, so clear deletes them along with their
    // connections.
    menu->clear();
    bool empty = true;
    if (m_recentFiles->IsEmpty(&empty) < 0)
        empty = true;
    // An empty list leaves the submenu visible but greyed out, without even the clear command.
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
        // The label counts from 1 and the stored index from 0: the third entry reads "3 " and its
        // name and carries listIndex 2. A missing name leaves just the number.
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
    // Without a Logger import the message is dropped silently, so callers need no check of their
    // own.
    if (Ref<ILogger> logger = GetImport<ILogger>("Logger"))
        logger->Log("Main", 5, kExportId, scope, __FILE__, line, text.c_str());
}

void CRecentFilesPlugin::OnRecentFileClicked()
{
    auto* action = qobject_cast<QAction*>(sender());
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(action, kCheckSource, __LINE__);
    // The index is copied out of the action first, since a later UpdateMenu deletes the actions of
    // the menu.
    const int index = action->property("listIndex").toInt();
    Ref<IRecentFile> entry;
    // The Ref keeps the entry alive after RemoveAt has taken it out of the list; it is still
    // needed for loading and for the error text.
    m_recentFiles->GetItem(static_cast<unsigned>(index), entry.OutParam());
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(entry, kCheckSource, __LINE__);
    // The entry goes before the load is tried, so one whose files can no longer be loaded does not
    // stay in the list.
    QVL_ASSERT_AND_RETURN_IF_FAILED_AT(m_recentFiles->RemoveAt(index), kCheckSource, __LINE__);

    // The loaders' reasons and the message here make one box.
    vk::FailureScope failure(GetImport<vk::IApplication>("Application").Get());
    Ref<vk::IData> data;
    if (entry->LoadFiles(data.OutParam()) < 0) {
        Ref<IString> name;
        entry->GetDisplayName(name.OutParam());
        LogError("CRecentFilesPlugin::OnRecentFileClicked", __LINE__,
                 std::string("Cannot load file or files \"") +
                     (name && name->GetString() != nullptr ? name->GetString() : "") + "\".");
        // The entry is already out of the list, so the menu has to be rebuilt here or its later
        // actions would point one place too far.
        if (UpdateMenu() < 0)
            QVL_CHECK_LINE_("QVL_ASSERT_AND_RETURN_IF_FAILED", kCheckSource, __LINE__);
        return;
    }
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(data, kCheckSource, __LINE__);
    Ref<vk::IStorageHosts> hosts = GetImport<vk::IStorageHosts>("StorageHosts");
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(hosts, kCheckSource, __LINE__);
    Ref<vk::IDataServer> server;
    QVL_ASSERT_AND_RETURN_IF_FAILED_AT(hosts->GetGenericServer(server.OutParam()), kCheckSource, __LINE__);
    Ref<vk::IGenericDataServer> generic = QueryRef<vk::IGenericDataServer>(server.Get());
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(generic, kCheckSource, __LINE__);
    // The data is handed to the generic server before the application opens it; if the server
    // refuses it, nothing is opened.
    QVL_ASSERT_AND_RETURN_IF_FAILED_AT(generic->AddData(data.Get()), kCheckSource, __LINE__);
    Ref<vk::IApplication> application = GetImport<vk::IApplication>("Application");
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(application, kCheckSource, __LINE__);
    QVL_ASSERT_AND_RETURN_IF_FAILED_AT(application->OpenData(data.Get(), nullptr), kCheckSource, __LINE__);
}

void CRecentFilesPlugin::OnClearRecentFiles()
{
    m_recentFiles->Clear();
    // With the list now empty, this removes the old actions and disables the submenu.
    UpdateMenu();
}

void CRecentFilesPlugin::OnDataLoaded(NotifyData& data)
{
    Ref<IString> path = QueryRef<IString>(data.argument);
    QVL_ASSERT_AND_RETURN_IF_FAILED_AT(m_recentFiles->AddFile(path.Get()), kCheckSource, __LINE__);
    // A new entry at the front moves the others down, so the indexes in the actions are renewed at
    // once. If AddFile fails, the menu is left alone.
    UpdateMenu();
}

void CRecentFilesPlugin::OnDataLoadedMulti(NotifyData& data)
{
    Ref<ICollection> paths = QueryRef<ICollection>(data.argument);
    // Files loaded together become one entry that reopens them as a group, not one entry for each
    // path.
    QVL_ASSERT_AND_RETURN_IF_FAILED_AT(m_recentFiles->AddFiles(paths.Get()), kCheckSource, __LINE__);
    UpdateMenu();
}
