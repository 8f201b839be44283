// The local folders kept in the application's settings store: written and
// read back through the real store (KeyLedger), the real JSON serializer and
// the real value types (CoreTypes), wired by the component manager, and
// edited in the real local folders dialog.
#include "LocalStorage.h"
#include "QtApplication.h"
#include "SettingsFile.h"
#include "panels/SelectFolderListDialog.h"

#include <ManagerTestSupport.h>
#include <ScratchFolder.h>
#include <libmanager/LibManager.h>
#include <qvl/utils/QVLSerializerUtils.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <cstdlib>
#include <functional>
#include <filesystem>
#include <memory>

using namespace coop;
using sstest::OpenWindow;
namespace fs = std::filesystem;

namespace {

class LocalFolderSettings : public testing::Test {
protected:
    // One manager for the suite: libraries once loaded stay loaded.
    static void SetUpTestSuite()
    {
        scratch = std::make_unique<qvltest::ScratchFolder>("coop-local-folders");
        const fs::path plugins = fs::path(std::getenv("QVL_BIN_DIR")) / "plugins";
        for (const char* plugin : {"CoreTypes.qvllib", "JsonCodec.qvllib"})
            fs::copy_file(plugins / plugin, scratch->Path() / plugin);
        manager = new libmanager::CLibManager;
        manager->SetModulesPath(scratch->Path().string());
        ASSERT_TRUE(manager->AddModules());
    }
    static void TearDownTestSuite()
    {
        delete manager;
        manager = nullptr;
        scratch.reset();
    }
    void SetUp() override
    {
        sstest::EnsureApplication();
        ASSERT_TRUE(Parts(nullptr).serializers);
        ASSERT_TRUE(Parts(nullptr).collections);
        ASSERT_TRUE(Parts(nullptr).variants);
        ASSERT_TRUE(Parts(nullptr).strings);
    }

    static LocalStorageParts Parts(config::IConfig1* settings)
    {
        LocalStorageParts parts;
        parts.settings = settings;
        parts.serializers = managertest::Exported<qvl::ISerializerFactory>(
            *manager, "com.velquor.serializers.JSONSerializerContract/1.0");
        parts.collections =
            managertest::Exported<qvl::ICollectionFactory>(*manager, "com.velquor.general.qvl.CollectionContract/1.1");
        parts.variants =
            managertest::Exported<qvl::IVariantFactory>(*manager, "com.velquor.general.qvl.VariantContract/1.0");
        parts.strings =
            managertest::Exported<qvl::IStringFactory>(*manager, "com.velquor.general.qvl.StringContract/1.0");
        return parts;
    }

    // Writes the setting as a station of an earlier run left it: the folders
    // in this order, as string variants of one collection.
    static void StoreFolders(config::IConfig1* store, const QStringList& folders)
    {
        const LocalStorageParts parts = Parts(nullptr);
        qvl::Ref<qvl::ICollection> list;
        ASSERT_GE(parts.collections->CreateCollection(list.OutParam()), 0);
        for (const QString& folder : folders) {
            qvl::Ref<qvl::IVariant> text;
            ASSERT_GE(parts.variants->CreateString(folder.toUtf8().constData(), text.OutParam()), 0);
            ASSERT_GE(list->Add(text.Get()), 0);
        }
        StoreObject(store, list.Get());
    }
    static void StoreObject(config::IConfig1* store, qvl::IObject* object)
    {
        qvl::Ref<qvl::IString> document;
        ASSERT_GE(
            QVLSerializerUtils::SerializeToString(object, Parts(nullptr).serializers.Get(), "obj", document.OutParam()),
            0);
        ASSERT_GE(store->SetString(kLocalFoldersKey, TextOf(document.Get()).c_str()), 0);
    }

    // The folders that a storage over a store read afresh from the file finds.
    QStringList ReadBack()
    {
        qvl::Ref<config::IConfig1> store = settings.Open();
        qvl::Ref<CLocalStorage> storage(new CLocalStorage(Parts(store.Get())));
        EXPECT_EQ(storage->LoadLocalFolders(), 0);
        return FolderTexts(storage->GetLocalFolders().Get());
    }

    static std::unique_ptr<qvltest::ScratchFolder> scratch;
    static libmanager::CLibManager* manager;
    sstest::SettingsFile settings;
};

std::unique_ptr<qvltest::ScratchFolder> LocalFolderSettings::scratch;
libmanager::CLibManager* LocalFolderSettings::manager = nullptr;

TEST_F(LocalFolderSettings, AreKeptInTheSettingsStoreInListOrder)
{
    const QStringList cases[] = {
        {},
        {"/srv/media"},
        // Kept as listed, not sorted.
        {"/srv/b", "/srv/a"},
        // Texts that the document must carry as they are.
        {QString::fromUtf8("/home/ann/Pierres  pr\xc3\xa9"
                           "cieuses"),
         "/mnt/\"quoted\"", "C:\\Stones\\2020", ""},
    };
    for (const QStringList& folders : cases) {
        const std::string name = folders.join('|').toStdString();
        {
            qvl::Ref<config::IConfig1> store = settings.Open();
            StoreFolders(store.Get(), folders);
            qvl::Ref<CLocalStorage> storage(new CLocalStorage(Parts(store.Get())));
            ASSERT_EQ(storage->LoadLocalFolders(), 0) << name;
            EXPECT_EQ(FolderTexts(storage->GetLocalFolders().Get()), folders) << name;
            // Written over by the storage itself, then saved with the store.
            ASSERT_GE(store->SetString(kLocalFoldersKey, "overwritten"), 0);
            ASSERT_EQ(storage->SaveLocalFolders(), 0) << name;
            ASSERT_GE(store->SaveConfig(), 0);
        }
        EXPECT_EQ(ReadBack(), folders) << name;
    }
}

TEST_F(LocalFolderSettings, AMissingSettingMeansNoneAndABrokenOneFails)
{
    // A store without the key: no folders, and no failure.
    EXPECT_EQ(ReadBack(), QStringList());

    qvl::Ref<qvl::IVariant> number;
    ASSERT_GE(Parts(nullptr).variants->CreateInt(7, number.OutParam()), 0);
    qvl::Ref<qvl::ICollection> numbers;
    ASSERT_GE(Parts(nullptr).collections->CreateCollection(numbers.OutParam()), 0);
    ASSERT_GE(numbers->Add(number.Get()), 0);
    // What is read but is no list of texts gives no list of folders.
    const struct {
        std::function<void(config::IConfig1*)> write;
        const char* what;
        const char* check;
    } broken[] = {
        {[](config::IConfig1* store) { store->SetString(kLocalFoldersKey, "not a document"); }, "not JSON", nullptr},
        {[](config::IConfig1* store) { store->SetString(kLocalFoldersKey, "{}"); }, "no member obj", nullptr},
        {[&](config::IConfig1* store) { StoreObject(store, number.Get()); }, "a variant, not a collection",
         "QVL_RETURN_FAIL_IF_NULL: [Src/LocalStorage:"},
        {[&](config::IConfig1* store) { StoreObject(store, numbers.Get()); }, "a collection of numbers",
         "QVL_RETURN_FAIL_IF_NULL: [Src/LocalStorage:"},
    };
    for (const auto& c : broken) {
        qvl::Ref<config::IConfig1> store = settings.Open();
        StoreFolders(store.Get(), {"/srv/a"});
        qvl::Ref<CLocalStorage> storage(new CLocalStorage(Parts(store.Get())));
        ASSERT_EQ(storage->LoadLocalFolders(), 0);
        ASSERT_EQ(FolderTexts(storage->GetLocalFolders().Get()), QStringList{"/srv/a"});
        c.write(store.Get());
        testing::internal::CaptureStdout();
        EXPECT_LT(storage->LoadLocalFolders(), 0) << c.what;
        const std::string printed = testing::internal::GetCapturedStdout();
        if (c.check != nullptr) {
            EXPECT_EQ(printed.rfind(c.check, 0), 0u) << c.what << ": " << printed;
        }
        EXPECT_EQ(FolderTexts(storage->GetLocalFolders().Get()), QStringList()) << c.what;
    }

    // Without a settings store nothing is read or written.
    qvl::Ref<CLocalStorage> bare(new CLocalStorage(Parts(nullptr)));
    EXPECT_LT(bare->LoadLocalFolders(), 0);
    EXPECT_LT(bare->SaveLocalFolders(), 0);
}

TEST_F(LocalFolderSettings, TheDialogReplacesTheFoldersOnlyWhenAccepted)
{
    const struct {
        bool accept;
        bool highlight;
        QStringList kept;
    } cases[] = {
        // Sorted, the added one among them as the dialog writes it.
        {true, false, {"/srv/a", "/srv/b", "/srv/c/"}},
        {false, true, {"/srv/b", "/srv/a"}},
    };
    for (const auto& c : cases) {
        qvl::Ref<config::IConfig1> store = settings.Open();
        StoreFolders(store.Get(), {"/srv/b", "/srv/a"});
        qvl::Ref<CLocalStorage> storage(new CLocalStorage(Parts(store.Get())));
        ASSERT_EQ(storage->LoadLocalFolders(), 0);
        std::set<QString> shown;
        QString message;
        // The dialog is modal: the step runs inside it.
        QTimer::singleShot(0, [&] {
            auto* dialog = OpenWindow<CSelectFolderListDialog>();
            ASSERT_NE(dialog, nullptr);
            shown = dialog->GetFolders();
            message = dialog->findChild<QLabel*>("labelCustomInfo")->text();
            dialog->SetFolderPicker([](QWidget*, const QString&) { return QStringLiteral("/srv/c"); });
            dialog->findChild<QPushButton*>("btnAdd")->click();
            c.accept ? dialog->accept() : dialog->reject();
        });
        bool cancelled = c.accept;
        EXPECT_EQ(storage->EditLocalFolders("Files were not found.", c.highlight, &cancelled), 0);
        EXPECT_EQ(cancelled, !c.accept);
        EXPECT_EQ(shown, (std::set<QString>{"/srv/a", "/srv/b"})) << c.accept;
        EXPECT_EQ(message, "Files were not found.");
        EXPECT_EQ(FolderTexts(storage->GetLocalFolders().Get()), c.kept) << c.accept;
        // The setting holds what the storage holds.
        qvl::Ref<CLocalStorage> again(new CLocalStorage(Parts(store.Get())));
        ASSERT_EQ(again->LoadLocalFolders(), 0);
        EXPECT_EQ(FolderTexts(again->GetLocalFolders().Get()), c.kept) << c.accept;
    }
}

}  // namespace
