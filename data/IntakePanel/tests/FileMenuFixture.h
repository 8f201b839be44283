// The File-menu plug-in's test doubles: the aggregator's lists and save road,
// loaders, plain file data, a project and its saver, and the fixture with a
// main window whose File menu the plug-in fills.
#pragma once

#include "DataLoaderPlugin.h"

#include "DataTestDoubles.h"
#include "FixedProxy.h"
#include "ServiceTestDoubles.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <map>

namespace {

using datatest::CTestData;
using qvl::Ref;

// A loader's proxy with its manifest metadata and a fixed object.
class MetadataProxy : public testing_support::FixedProxy {
public:
    // A null object is enough for a saver in the lists, where the tests give only its "formats"; a
    // proxy that must load needs a real object.
    MetadataProxy(qvl::IObject* object, qvltest::ProxyMetadata metadata)
        : FixedProxy(object, "com.velquor.test.Loader/1.0", std::move(metadata))
    {
    }
};

// Makes a new collection on each call, so a list already handed out does not change when a test
// refills the vector behind it.
Ref<qvl::ICollection2> CollectionOf(const std::vector<Ref<qvl::IExportProxy>>& proxies)
{
    Ref<qvl::ICollection2> list = datatest::NewCollection();
    for (const auto& proxy : proxies)
        list->Add(proxy.Get());
    return list;
}

// The loader aggregator's lists: loaders by extension and savers for any data.
class CTestHubInternal : public vk::IIntakeHubInternal, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CTestHubInternal)
    int QueryInterface(const char* id, void** out) override
    {
        // Both ids lead to the same base pointer, so asking for IObject gives the object's one
        // identity.
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<vk::IIntakeHubInternal>(vk::IIntakeHubInternal::IID(), this),
                                    qvl::QueryPart<vk::IIntakeHubInternal>(qvl::IObject::IID(), this)});
    }
    // The reference of the fresh collection passes to the caller through Detach. With no loaders
    // the result is an empty list and 0, not a failure.
    int GetLoaderProxies(qvl::ICollection** out) override
    {
        *out = CollectionOf(loaders).Detach();
        return 0;
    }
    // The null data is harmless here because GetSaverProxiesForData ignores its argument: both
    // calls list the same savers.
    int GetSaverProxies(qvl::ICollection** out) override { return GetSaverProxiesForData(nullptr, out); }
    int GetLoaderProxyByExtension(const char* extension, const char*, bool multi, qvl::IExportProxy** out) override
    {
        // The plug-in is expected to ask for single-file loaders. Asking for a multi-file one
        // marks the test as failed, but the lookup still goes on.
        EXPECT_FALSE(multi);
        // Keys are compared exactly, without a dot and with case. Under the key "png", a file
        // "b.PNG" is found only if the caller lowers the extension first. On a hit the Ref is
        // copied before Detach, so the map keeps its own reference.
        auto it = byExtension.find(extension);
        *out = it == byExtension.end() ? nullptr : Ref<qvl::IExportProxy>(it->second).Detach();
        // An extension with no entry, such as "xyz", gives null and -1.
        return *out ? 0 : -1;
    }
    int GetSaverProxiesForData(qvl::IObject*, qvl::ICollection** out) override
    {
        *out = CollectionOf(savers).Detach();
        return 0;
    }

    std::vector<Ref<qvl::IExportProxy>> loaders;
    std::vector<Ref<qvl::IExportProxy>> savers;
    // Separate from the loaders list: filling one does not fill the other, so a test sets up the
    // one its calls read.
    std::map<std::string, Ref<qvl::IExportProxy>> byExtension;
};

// A single-file loader; "Options" are seen only through the 2.1 interface.
class CTestLoader : public vk::IDataLoader3, public qvl::ObjectImpl {
public:
    explicit CTestLoader(bool withOptions) : m_withOptions(withOptions) {}
    QVL_IMPLEMENT_OBJECT(CTestLoader)
    int QueryInterface(const char* id, void** out) override
    {
        // The class implements IDataLoader3 either way, so it must be refused here, before the
        // table would answer it.
        if (!m_withOptions && std::string(id) == vk::IDataLoader3::IID())
            return qvl::STATUS_NO_INTERFACE;
        // IDataLoader's own id is not in the table. A filter entry for this loader therefore
        // yields no explicit loader, which is what the filter test expects.
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<vk::IDataLoader3>(vk::IDataLoader3::IID(), this),
                                    qvl::QueryPart<vk::IDataLoader3>(vk::IDataLoader2::IID(), this),
                                    qvl::QueryPart<vk::IDataLoader3>(qvl::IObject::IID(), this)});
    }
    // Recorded with null options, which lets a test tell this call from LoadDataWithOptions given
    // an object.
    int LoadData(const char* path, vk::IData** out) override { return Load(path, nullptr, out); }
    int LoadDataWithOptions(const char* path, qvl::IObject* options, vk::IData** out) override
    {
        return Load(path, options, out);
    }

    // The options pointer is kept without a reference, only to be compared; the test must hold the
    // object itself.
    std::vector<std::pair<std::string, qvl::IObject*>> calls;

private:
    int Load(const char* path, qvl::IObject* options, vk::IData** out)
    {
        // Recorded before the outcome is known, so failed loads count too: "a.png", "broken.png"
        // and "b.PNG" make three calls but two items.
        calls.emplace_back(path, options);
        // The whole path is searched, folder included, so a scratch folder with "broken" in its
        // name would fail every load. A failure leaves the out parameter untouched.
        if (std::string(path).find("broken") != std::string::npos)
            return -1;
        // The path serves as both name and file, so tests can compare the names of opened data
        // with full paths.
        Ref<CTestData> item(new CTestData(path, {path}));
        *out = Ref<vk::IData>(item->Data()).Detach();
        return 0;
    }
    bool m_withOptions;
};

// A first-generation loader: the only kind a filter entry names explicitly.
class CFirstLoader : public vk::IDataLoader, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CFirstLoader)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<vk::IDataLoader>(vk::IDataLoader::IID(), this),
                                    qvl::QueryPart<vk::IDataLoader>(qvl::IObject::IID(), this)});
    }
    // Both calls fail outright: this loader is there to be chosen, not to load.
    int LoadData(const char*, vk::IData**) override { return -1; }
    int SaveData(const char*, vk::IData*) override { return -1; }
};

// The aggregator's save road: records the paths, fails on request.
class CSavingHub : public vk::IIntakeHub, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CSavingHub)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<vk::IIntakeHub>(vk::IIntakeHub::IID(), this),
                                    qvl::QueryPart<vk::IIntakeHub>(qvl::IObject::IID(), this)});
    }
    int LoadData(const char*, vk::IData**) override { return -1; }
    int SaveData(const char* path, vk::IData*) override
    {
        // Noted before the result is chosen, so a refused save and its retry to "/d/b.png" leave
        // two entries.
        saves.push_back(path);
        return fail ? -1 : 0;
    }
    int GetLastFolder(qvl::IString**) override { return -2; }
    int SetLastFolder(const char*) override { return -2; }

    std::vector<std::string> saves;
    bool fail = false;
};

// Image data as the image plug-in makes it: a file name, no modified flag.
class CPlainFileData : public vk::IFileData, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CPlainFileData)
    int QueryInterface(const char* id, void** out) override
    {
        // IModifiable is not in the table, and that is how the missing modified flag shows to a
        // caller.
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<vk::IFileData>(vk::IFileData::IID(), this),
                                    qvl::QueryPart<vk::IFileData>(vk::IData::IID(), this),
                                    qvl::QueryPart<vk::IFileData>(qvl::IObject::IID(), this)});
    }
    int GetName(qvl::IString** out) override
    {
        *out = qvl::String::Create("photo.jpg");
        return 0;
    }
    int SetName(const char*) override { return 0; }
    int GetType(qvl::IString** out) override
    {
        *out = qvl::String::Create("Image");
        return 0;
    }
    int GetController(qvl::IObject** out) override
    {
        *out = nullptr;
        return 0;
    }
    int HasFileName(bool* out) override
    {
        *out = true;
        return 0;
    }
    int GetFileName(qvl::IString** out) override
    {
        *out = qvl::String::Create("/photos/photo.jpg");
        return 0;
    }
    // Accepted but dropped: GetFileName keeps giving the fixed path.
    int SetFileName(const char*) override { return 0; }
};

// A project that records what the save road does to it.
class CTestProject : public vk::ICaseFile, public qvl::IModifiable, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CTestProject)
    int QueryInterface(const char* id, void** out) override
    {
        // There are two interface bases with pointers of their own. IObject is answered through
        // ICaseFile, and only IModifiable goes through the second base.
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<vk::ICaseFile>(vk::ICaseFile::IID(), this),
                                    qvl::QueryPart<vk::ICaseFile>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<qvl::IModifiable>(qvl::IModifiable::IID(), this)});
    }
    int IsDefault(bool* out) override
    {
        *out = current;
        return 0;
    }
    int SetDefault(bool value) override
    {
        current = value;
        return 0;
    }
    // The calls that return -2 leave their out parameters unset, so a caller has to check the
    // result before reading them.
    int GetLinks(qvl::ICollection2**) override { return -2; }
    int ContainsData(vk::IData*, bool*, bool) override { return -2; }
    int ContainsFolder(vk::IDataFolder*, bool*, bool) override { return -2; }
    int FindFolderOfData(vk::IData*, vk::IDataFolder**) override { return -2; }
    int FindParentFolder(vk::IDataFolder*, vk::IDataFolder**) override { return -2; }
    void Updated(qvl::INotifiable3*, uintptr_t, bool) override {}
    int HasLink(qvl::ICollection*, bool*) override { return -2; }
    int RemoveLink(qvl::ICollection*) override { return -2; }
    int FindLink(qvl::ICollection*, vk::IDataLink**) override { return -2; }
    int GetLinksWith(vk::IData*, qvl::ICollection**) override { return -2; }
    int RemoveLinksWith(vk::IData*) override { return -2; }
    int GetAutoUnlink(bool*) override { return -2; }
    int SetAutoUnlink(bool) override { return -2; }
    // A project without a file succeeds with a null string, so the result code alone does not tell
    // whether there is a path.
    int GetFileName(qvl::IString** out) override
    {
        *out = file.empty() ? nullptr : qvl::String::Create(file);
        return 0;
    }
    // The path must not be null, as it is assigned to a std::string.
    int SetFileName(const char* path) override
    {
        file = path;
        return 0;
    }
    int SetModified(bool value) override
    {
        modified = value;
        return 0;
    }
    int IsModified(bool* out) override
    {
        *out = modified;
        return 0;
    }
    // Ignored, so the flag changes only through SetModified or a test's direct write.
    void Modified(qvl::INotifiable3*, uintptr_t, bool) override {}

    std::string file;
    bool current = false;
    // Starts as true so that a successful save can be seen to clear it and a failed one to leave
    // it.
    bool modified = true;
};

// Stands in for the project writer: it writes no file and leaves the project alone, so any change
// to the project's path or flag comes from the plug-in.
class CTestProjectSaver : public vk::ICaseFileSaver, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CTestProjectSaver)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<vk::ICaseFileSaver>(vk::ICaseFileSaver::IID(), this),
                                    qvl::QueryPart<vk::ICaseFileSaver>(qvl::IObject::IID(), this)});
    }
    int SaveProject(const char* path, vk::ICaseFile*) override
    {
        // Counts failed attempts as well; a count that stays the same shows that a save was
        // refused before it reached the saver.
        saves.push_back(path);
        return fail ? -9 : 0;
    }
    std::vector<std::string> saves;
    bool fail = false;
};

// Each test gets a new window and plug-in. The items are not installed here, because tests call
// InstallMenuItems with different arguments or not at all.
class FileMenu : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Qt reads the platform when the application is constructed, so this has to come first. It
        // replaces any value already set.
        if (!qEnvironmentVariableIsSet("DISPLAY"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // QApplication keeps a reference to argc and uses argv for its whole life, so these must
        // outlast this function.
        static int argc = 1;
        static char name[] = "IntakePanelTests";
        static char* argv[] = {name, nullptr};
        // Qt allows one application object per process. It is not deleted here and stays for later
        // suites.
        if (!QApplication::instance())
            new QApplication(argc, argv);
    }
    void SetUp() override
    {
        m_file = m_window.menuBar()->addMenu("&File");
        m_file->setObjectName("menuFile");
        // Gives the plug-in's items and separator an existing entry to be placed before.
        m_file->addAction("&Exit");
        // An instance of its own, not the singleton that GetInstance returns.
        m_plugin = Ref<CDataLoaderPlugin>(new CDataLoaderPlugin());
    }
    QStringList MenuTexts() const
    {
        // Separators are written as "-", so one string list checks both the order and the grouping
        // of the menu.
        QStringList texts;
        for (QAction* action : m_file->actions())
            texts << (action->isSeparator() ? QString("-") : action->text());
        return texts;
    }
    // Matches the exact text, including "..." and any "&", and gives null for an item that is not
    // there.
    QAction* Item(const QString& text) const
    {
        for (QAction* action : m_file->actions())
            if (action->text() == text)
                return action;
        return nullptr;
    }

    // Declared before the plug-in and so destroyed after it: the plug-in's reference is dropped
    // while the window that parents the menu actions still exists.
    QMainWindow m_window;
    // Owned by the window's menu bar, not by the fixture.
    QMenu* m_file = nullptr;
    Ref<CDataLoaderPlugin> m_plugin;
};

}  // namespace
