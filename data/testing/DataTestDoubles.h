// Stand-ins for what the data servers and projects meet in the running
// system: data items read from files, the loader aggregator, the settings
// store, menu items, and the wiring of the plug-ins' imports.
#pragma once

#include "ServiceTestDoubles.h"
#include "SettingsDouble.h"

#include <config/IConfig.h>
#include <qvl/interfaces/IModifiable.h>
#include <qvl/interfaces/IVariant.h>
#include <vk/IData.h>
#include <vk/ILoaders.h>
#include <vk/IMenu.h>
#include <vk/IWebData.h>

#include <Collection.h>
#include <String.h>

#include <qvl/platform/Platform.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace datatest {

using namespace qvl;

// The one instance of a plug-in's exported class, and an import set on it.
template <class T>
Ref<T> Instance()
{
    Ref<T> instance;
    T::GetInstance(&instance);
    return instance;
}

template <class T>
void Import(const char* property, IObject* object)
{
    // The import lands on the shared instance, so whoever later asks for Instance<T>() meets it as
    // well.
    svctest::SetImport(static_cast<IImportsContainer*>(Instance<T>().Get()), property, object);
}

// A null string object and a null text both become "", so a caller cannot tell them from an empty
// text.
inline std::string Text(IString* s) { return s != nullptr && s->GetString() != nullptr ? s->GetString() : ""; }

inline Ref<ICollection2> NewCollection()
{
    Ref<ICollection2> c(new Collection());
    return c;
}

inline Ref<ICollection2> Paths(const std::vector<std::string>& paths)
{
    Ref<ICollection2> c = NewCollection();
    for (const auto& p : paths) {
        // String::Create returns a string that already carries a reference. Adopt takes that one
        // over; a plain Ref would add a second and the string would never be freed.
        Ref<IString> s = Ref<IString>::Adopt(String::Create(p));
        c->Add(s.Get());
    }
    return c;
}

// A data item read from one or several files; one with a web location also
// answers as a web item.
class CTestData : public vk::IFileData1, public IModifiable, public vk::IWebData, public ObjectImpl {
public:
    explicit CTestData(std::string name, std::vector<std::string> files = {}, bool multi = false)
        : name(std::move(name)), files(std::move(files)), multi(multi)
    {
    }
    QVL_IMPLEMENT_OBJECT(CTestData)
    int QueryInterface(const char* id, void** out) override
    {
        // The web interface is offered while webLocation is set, even to an empty text. Any other
        // id falls through to the table below.
        if (webLocation && QueryFromTable(id, out, {QueryPart<vk::IWebData>(vk::IWebData::IID(), this)}) >= 0)
            return 0;
        // The data and base interfaces are all answered through the IFileData1 part, so the object
        // shows one address for IObjectBase. CRecorder depends on this when it looks up tags.
        return QueryFromTable(
            id, out,
            {QueryPart<vk::IFileData1>(vk::IFileData1::IID(), this),
             QueryPart<vk::IFileData1>(vk::IFileData::IID(), this), QueryPart<vk::IFileData1>(vk::IData::IID(), this),
             QueryPart<vk::IFileData1>(IObject::IID(), this), QueryPart<vk::IFileData1>(IObjectBase::IID(), this),
             QueryPart<IModifiable>(IModifiable::IID(), this)});
    }
    // The pointer is borrowed: no reference is added, so code that hands it out must call AddRef,
    // as LoadData does.
    vk::IData* Data() { return static_cast<vk::IFileData1*>(this); }

    int GetName(IString** out) override
    {
        *out = String::Create(name);
        return 0;
    }
    int SetName(const char* n) override
    {
        name = n != nullptr ? n : "";
        return 0;
    }
    int GetType(IString** out) override
    {
        *out = String::Create("Test");
        return 0;
    }
    int GetController(IObject** out) override
    {
        *out = nullptr;
        return 0;
    }
    // False for an empty list and also for an empty first path, which is what SetFileName(nullptr)
    // leaves behind.
    int HasFileName(bool* out) override
    {
        *out = !files.empty() && !files[0].empty();
        return 0;
    }
    // An item without files gives null together with result 0, so the pointer has to be checked,
    // not the result.
    int GetFileName(IString** out) override
    {
        *out = files.empty() ? nullptr : String::Create(files[0]);
        return 0;
    }
    int SetFileName(const char* path) override
    {
        // Replaces the whole list, so an item with several files keeps just this one. The multi
        // flag stays as it was.
        files = {path != nullptr ? path : ""};
        return 0;
    }
    int IsMultiFile(bool* out) override
    {
        *out = multi;
        return 0;
    }
    // Builds a new collection on each call; Detach passes its reference to the caller.
    int GetFileNames(ICollection** out) override
    {
        *out = Paths(files).Detach();
        return 0;
    }
    int SetModified(bool value) override
    {
        // The event fires on a change only, so setting true twice gives one event. The flag is
        // stored first, so a handler that asks IsModified sees the new value.
        if (value != modified) {
            modified = value;
            m_events.Fire(IModifiable::IID(), "Modified", static_cast<IModifiable*>(this), nullptr);
        }
        return 0;
    }
    int IsModified(bool* out) override
    {
        *out = modified;
        return 0;
    }
    QVL_IMPLEMENT_EVENT(IModifiable, Modified, "Modified")
    int GetWebLocation(IString** out) override
    {
        *out = webLocation && !webLocation->empty() ? String::Create(*webLocation) : nullptr;
        return 0;
    }

    std::string name;
    std::vector<std::string> files;
    bool multi;
    bool modified = false;
    // Has three states: unset hides IWebData, an empty text offers it but GetWebLocation gives
    // null, and other text is returned as the location.
    std::optional<std::string> webLocation;
};

inline Ref<CTestData> Item(const std::string& name, const std::string& file = "")
{
    // An empty file argument means no files at all, not a list with one empty path, so GetFileName
    // then gives null.
    return Ref<CTestData>(
        new CTestData(name, file.empty() ? std::vector<std::string>{} : std::vector<std::string>{file}));
}

// The loader aggregator: "loads" any existing file as a CTestData named as
// the file, and "saves" an item by writing a small file at the path.
class CTestHub : public vk::IIntakeHub4, public ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CTestHub)
    int QueryInterface(const char* id, void** out) override
    {
        // With answerLater off, every id except the first hub interface and the two base ones is
        // refused with -3, and out is left untouched.
        if (!answerLater && std::string(id) != vk::IIntakeHub::IID() && std::string(id) != IObject::IID() &&
            std::string(id) != IObjectBase::IID())
            return -3;
        return QueryFromTable(
            id, out,
            {QueryPart<vk::IIntakeHub4>(vk::IIntakeHub4::IID(), this),
             QueryPart<vk::IIntakeHub4>(vk::IIntakeHub3::IID(), this),
             QueryPart<vk::IIntakeHub4>(vk::IIntakeHub2::IID(), this),
             QueryPart<vk::IIntakeHub4>(vk::IIntakeHub1::IID(), this),
             QueryPart<vk::IIntakeHub4>(vk::IIntakeHub::IID(), this), QueryPart<vk::IIntakeHub4>(IObject::IID(), this),
             QueryPart<vk::IIntakeHub4>(IObjectBase::IID(), this)});
    }
    int LoadData(const char* path, vk::IData** out) override
    {
        // Recorded before the file is checked, so loads also lists the paths that failed.
        loads.push_back(path);
        if (!std::filesystem::is_regular_file(path))
            return -1;
        // This reference keeps the item alive while the event runs. A new object starts at count
        // 0, so a handler that took and released a reference would otherwise destroy it. The
        // AddRef below is the caller's own and outlives this one.
        Ref<CTestData> item(new CTestData(std::filesystem::path(path).filename().string(), {path}));
        m_events.Fire(vk::IIntakeHub2::IID(), "DataLoaded", static_cast<vk::IIntakeHub4*>(this), item->Data());
        *out = item->Data();
        (*out)->AddRef();
        return 0;
    }
    int SaveData(const char* path, vk::IData* data) override
    {
        // Recorded before writing, so a failed save is listed too. If the path cannot be opened,
        // the result is -1 and the item keeps its old file name.
        saves.push_back(path);
        std::ofstream file(path);
        if (!(file << "saved\n"))
            return -1;
        Ref<vk::IFileData> fileData = QueryRef<vk::IFileData>(data);
        // Data without the file interface is still saved, just not renamed. For a CTestData the
        // new path replaces its whole file list.
        if (fileData)
            fileData->SetFileName(path);
        return 0;
    }
    int GetLastFolder(IString** out) override
    {
        *out = String::Create(lastFolder);
        return 0;
    }
    int SetLastFolder(const char* folder) override
    {
        // Only stores the text; LastFolderUpdated is not fired from here.
        lastFolder = folder;
        return 0;
    }
    QVL_IMPLEMENT_EVENT(vk::IIntakeHub1, LastFolderUpdated, "LastFolderUpdated")
    QVL_IMPLEMENT_EVENT(vk::IIntakeHub2, DataLoaded, "DataLoaded")
    QVL_IMPLEMENT_EVENT(vk::IIntakeHub2, DataLoadedMulti, "DataLoadedMulti")
    int LoadDataWithLoader(const char* path, vk::IDataLoader*, vk::IData** out) override { return LoadData(path, out); }
    // The requested type is ignored. This and the other single-file variants end in LoadData(path,
    // out), so each of them adds to loads and fires DataLoaded.
    int LoadDataAs(const char* path, const char*, vk::IData** out) override { return LoadData(path, out); }
    int LoadMultiWithLoader(ICollection* paths, vk::IMultiDataLoader*, vk::IData** out) override
    {
        return LoadMultiData(paths, out);
    }
    int LoadMultiDataAs(ICollection* paths, const char*, vk::IData** out) override { return LoadMultiData(paths, out); }
    // Makes one item named "sequence" for the whole list and fires no event. An empty collection
    // passes the loop and gives an item without files.
    int LoadMultiData(ICollection* paths, vk::IData** out) override
    {
        std::vector<std::string> files;
        for (int i = 0; i < paths->GetCount(); ++i) {
            // One path that is not a regular file rejects the whole list before anything is
            // recorded. multiLoads therefore holds complete lists only, whereas loads includes
            // failures.
            files.push_back(Text(paths->GetItemRef<IString>(i).Get()));
            if (!std::filesystem::is_regular_file(files.back()))
                return -1;
        }
        multiLoads.push_back(files);
        Ref<CTestData> item(new CTestData("sequence", files, true));
        *out = item->Data();
        (*out)->AddRef();
        return 0;
    }
    int LoadData(const char* path, IExportProxy*, vk::IData** out) override { return LoadData(path, out); }
    int LoadDataWithLoader2(const char* path, vk::IDataLoader2*, vk::IData** out) override
    {
        return LoadData(path, out);
    }
    int LoadMultiWithLoader2(ICollection* paths, vk::IMultiDataLoader2*, vk::IData** out) override
    {
        return LoadMultiData(paths, out);
    }

    std::vector<std::string> loads;
    std::vector<std::vector<std::string>> multiLoads;
    std::vector<std::string> saves;
    std::string lastFolder;
    // False: answers only version 1.0, as an older aggregator would.
    bool answerLater = true;
};

// The settings store: text values in memory; SaveConfig counts.
// The settings store in memory, shared with the other areas' tests.
using svctest::CTestSettings;

class CTestMenuItem : public vk::IMenuItem, public ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CTestMenuItem)
    int QueryInterface(const char* id, void** out) override
    {
        return QueryFromTable(
            id, out,
            {QueryPart<vk::IMenuItem>(vk::IMenuItem::IID(), this), QueryPart<vk::IMenuItem>(IObject::IID(), this),
             QueryPart<vk::IMenuItem>(IObjectBase::IID(), this)});
    }
    int SetName(const char* n) override
    {
        name = n;
        return 0;
    }
    int GetName(IString** out) override
    {
        *out = String::Create(name);
        return 0;
    }
    int SetText(const char* t) override
    {
        text = t;
        return 0;
    }
    int GetText(IString** out) override
    {
        *out = String::Create(text);
        return 0;
    }
    int SetCommand(IObject* c) override
    {
        command = c;
        return 0;
    }
    int GetCommand(IObject** out) override
    {
        *out = command.Get();
        // The caller gets its own reference besides the one the item keeps. An item without a
        // command gives null and still returns 0.
        if (*out != nullptr)
            (*out)->AddRef();
        return 0;
    }
    std::string name, text;
    Ref<IObject> command;
};

class CTestMenuItemFactory : public IFactory, public ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CTestMenuItemFactory)
    int QueryInterface(const char* id, void** out) override
    {
        return QueryFromTable(id, out,
                              {QueryPart<IFactory>(IFactory::IID(), this), QueryPart<IFactory>(IObject::IID(), this),
                               QueryPart<IFactory>(IObjectBase::IID(), this)});
    }
    // The new item starts at count 0, so the AddRef gives the caller the one reference it must
    // release.
    int CreateObject(IObject** out) override
    {
        *out = static_cast<vk::IMenuItem*>(new CTestMenuItem());
        (*out)->AddRef();
        return 0;
    }
};

// Records the events it receives as "name" or "name:argument-tag".
class CRecorder : public INotifiable3, public ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CRecorder)
    int QueryInterface(const char* id, void** out) override
    {
        return QueryFromTable(
            id, out,
            {QueryPart<INotifiable3>(INotifiable3::IID(), this), QueryPart<INotifiable3>(IObject::IID(), this),
             QueryPart<INotifiable3>(IObjectBase::IID(), this)});
    }
    // Builds the entry from the parts it knows. With the sender tagged "hub", the argument tagged
    // "item" and withSender on, DataLoaded becomes "hub.DataLoaded:item"; with withSender off it
    // is "DataLoaded:item". A null argument adds ":null", and an untagged one adds nothing.
    int Notify(IObject* sender, const char*, const char* eventName, IObject* argument, uintptr_t) override
    {
        std::string entry = eventName;
        // Sender and argument may arrive through any of their interfaces, whose addresses can
        // differ. Asking for IObjectBase gives the same key that Tag stored.
        auto from = tags.find(sender != nullptr ? QueryRef<IObjectBase>(sender).Get() : nullptr);
        if (withSender && from != tags.end())
            entry = from->second + "." + entry;
        auto tag = tags.find(argument != nullptr ? QueryRef<IObjectBase>(argument).Get() : nullptr);
        if (argument == nullptr)
            entry += ":null";
        else if (tag != tags.end())
            entry += ":" + tag->second;
        events.push_back(entry);
        return 0;
    }
    // Keeps the bare address without a reference, so the object must stay alive while its tag is
    // in use. Tagging it again replaces the old tag.
    void Tag(IObject* object, const std::string& tag) { tags[QueryRef<IObjectBase>(object).Get()] = tag; }

    // Compares whole entries, so the tags count: "DataLoaded" does not match "DataLoaded:item".
    size_t Count(const std::string& entry) const { return std::count(events.begin(), events.end(), entry); }

    std::vector<std::string> events;
    std::map<IObjectBase*, std::string> tags;
    // Entries start with the sender's tag: "tag.event".
    bool withSender = false;
};

}  // namespace datatest
