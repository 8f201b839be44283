// The services tree over the real data server registry and project tree:
// the rows it builds, renaming in place with F2, and where folders may go.
#include "ProjectList.h"
#include "RosterTestWiring.h"

#include <ImageFactory.h>
#include <LayerTestDoubles.h>
#include <StorageHostsWiring.h>
#include <TestApplication.h>

#include <vk/ICaseFile.h>
#include <vk/IDataFolder.h>

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

using namespace qvl;
using datatest::Instance;
using datatest::Text;

namespace {

struct ProjectListTest : ::testing::Test {
    QApplication* app = TestApplication();
    hoststest::Wiring wiring;
    Ref<vk::IStorageHosts4> hosts = hoststest::Hosts();
    Ref<rostertest::CDockHost> host{new rostertest::CDockHost};
    Ref<CHostRosterPlugin> plugin = Instance<CHostRosterPlugin>();
    Ref<vk::ICaseFile> project;
    ProjectList* tree = nullptr;

    ProjectListTest()
    {
        rostertest::ImportPanelServices(host->Application(), wiring.logger.Get());
        EXPECT_EQ(0, plugin->Initialize());
        tree = plugin->Tree();
        host->accordion->resize(400, 400);
        Ref<vk::IDataServer> server;
        hosts->GetGenericServer(server.OutParam());
        Ref<ICollection> projects;
        QueryRef<vk::IDataServer3>(server.Get())->GetProjects(projects.OutParam());
        project = projects->GetItemRef<vk::ICaseFile>(0);
    }
    ~ProjectListTest() override
    {
        plugin->Uninitialize();
        Ref<vk::IDataServer> server;
        hosts->GetGenericServer(server.OutParam());
        QueryRef<vk::IGenericDataServer>(server.Get())->DeleteAllProjectData();
    }

    Ref<vk::IDataFolder> Folder(const char* name, vk::IDataFolder* parent)
    {
        Ref<vk::IDataFolder> folder;
        Instance<CCaseFileFactory>()->CreateFolder(folder.OutParam());
        folder->SetName(name);
        Ref<ICollection2> subs;
        parent->GetSubFolders(subs.OutParam());
        subs->Add(folder.Get());
        return folder;
    }
    void AddData(vk::IDataFolder* folder, vk::IData* data)
    {
        Ref<ICollection2> items;
        folder->GetData(items.OutParam());
        items->Add(data);
    }
    // The rows in pre-order, indented by depth.
    std::vector<std::string> Rows()
    {
        std::vector<std::string> rows;
        for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it) {
            int depth = 0;
            for (QTreeWidgetItem* up = (*it)->parent(); up != nullptr; up = up->parent())
                ++depth;
            rows.push_back(std::string(static_cast<size_t>(depth) * 2, ' ') + (*it)->text(0).toStdString());
        }
        return rows;
    }
    // Opens the editor of the object's row with F2, types the text and commits
    // it. The rebuilds that the registry's events asked for run first, since a
    // rebuild makes new rows.
    void Rename(void* object, const QString& text)
    {
        QCoreApplication::processEvents();
        QTreeWidgetItem* row = tree->FindItemByObject(object);
        ASSERT_NE(row, nullptr);
        // The keys go to the widgets themselves, so the window need not be the
        // display's active one, which another program on the same display may hold.
        host->accordion->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host->accordion));
        tree->setFocus();
        tree->clearSelection();
        tree->setCurrentItem(row);
        QTest::keyClick(tree, Qt::Key_F2);
        QLineEdit* editor = nullptr;
        for (QLineEdit* open : tree->findChildren<QLineEdit*>())
            if (open->isVisible())
                editor = open;
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        // The delegate commits on a queued call.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The panel rebuilds the tree when the registry reports the change.
        rostertest::Rebuild(plugin.Get());
    }
    std::string NameOf(vk::IData* data)
    {
        Ref<IString> name;
        data->GetName(name.OutParam());
        return Text(name.Get());
    }
};

Ref<vk::IDataFolder> AsFolder(vk::ICaseFile* project) { return QueryRef<vk::IDataFolder>(project); }

TEST_F(ProjectListTest, RowsFollowTheRegistryInOrderWithTheirMarkers)
{
    Ref<vk::IDataFolder> root = AsFolder(project.Get());
    Ref<vk::IDataFolder> scans = Folder("Scans", root.Get());
    Ref<datatest::CTestData> clip = datatest::Item("clip.mov", "/m/clip.mov");
    Ref<datatest::CTestData> note = datatest::Item("note");
    Ref<datatest::CTestData> page = datatest::Item("page", "/m/page.png");
    page->webLocation = "https://scans.example/page.png";
    Ref<datatest::CTestData> blank = datatest::Item("blank", "/m/blank.png");
    blank->webLocation = "";
    AddData(scans.Get(), clip->Data());
    AddData(scans.Get(), page->Data());
    AddData(scans.Get(), blank->Data());
    AddData(root.Get(), note->Data());
    QueryRef<IModifiable>(project.Get())->SetModified(true);
    clip->SetModified(true);

    rostertest::Rebuild(plugin.Get());
    Ref<vk::IDataServer> server;
    hosts->GetGenericServer(server.OutParam());
    EXPECT_EQ(Rows(), (std::vector<std::string>{"In memory server", "  [Default] New Project *", "    Scans",
                                                "      clip.mov *", "      page", "      blank", "    note"}));
    QTreeWidgetItem* clipRow = tree->FindItemByObject(clip->Data());
    ASSERT_NE(clipRow, nullptr);
    EXPECT_EQ(clipRow->toolTip(0), "/m/clip.mov");
    // A web item shows its address in place of its file; one without an
    // address shows none.
    EXPECT_EQ(tree->FindItemByObject(page->Data())->toolTip(0), "https://scans.example/page.png");
    EXPECT_EQ(tree->FindItemByObject(blank->Data())->toolTip(0), "");
    EXPECT_EQ(tree->FindItemByObject(project.Get()), nullptr) << "a project is found by its folder face only";
    EXPECT_NE(tree->FindItemByObject(root.Get()), nullptr);
    EXPECT_EQ(tree->GetItemObject(tree->topLevelItem(0)).Get(), static_cast<IObject*>(server.Get()));
    // No object finds no row, not even one that shows none.
    tree->addTopLevelItem(new QTreeWidgetItem(QStringList{"loose"}));
    EXPECT_EQ(tree->FindItemByObject(nullptr), nullptr);
    delete tree->takeTopLevelItem(tree->topLevelItemCount() - 1);

    tree->resize(320, 160);
    host->accordion->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host->accordion));
    const std::filesystem::path dir = std::filesystem::path(QVL_ARTIFACT_DIR) / "host-roster";
    std::filesystem::create_directories(dir);
    tree->grab().save(QString::fromStdString((dir / "services-tree.png").string()));
}

// A server row shows whether its server is active, and its check box switches
// the server; a partly checked box counts as checked.
TEST_F(ProjectListTest, AServerRowShowsAndSwitchesItsServer)
{
    Ref<vk::IDataServer> server;
    hosts->GetGenericServer(server.OutParam());
    hosts->DeactivateServerObj(server.Get());
    QCoreApplication::processEvents();
    QTreeWidgetItem* row = tree->topLevelItem(0);
    EXPECT_EQ(row->checkState(0), Qt::Unchecked);
    EXPECT_EQ(row->foreground(0).style(), Qt::NoBrush) << "the default colour";
    // Activated, the rebuilt row (a registry event asks for it) is checked.
    hosts->ActivateServerObj(server.Get());
    QCoreApplication::processEvents();
    row = tree->topLevelItem(0);
    EXPECT_EQ(row->checkState(0), Qt::Checked);
    EXPECT_EQ(row->foreground(0).color(), QColor("mediumslateblue"));

    bool active = true;
    row->setCheckState(0, Qt::Unchecked);
    hosts->IsServerActive(server.Get(), &active);
    EXPECT_FALSE(active);
    QCoreApplication::processEvents();
    tree->topLevelItem(0)->setCheckState(0, Qt::PartiallyChecked);
    hosts->IsServerActive(server.Get(), &active);
    EXPECT_TRUE(active);
    QCoreApplication::processEvents();
}

// An item of several files shows the first file's folder and name and the
// last file's name; the files between do not appear.
TEST_F(ProjectListTest, ASeriesShowsItsFirstAndLastFile)
{
    Ref<vk::IDataFolder> root = AsFolder(project.Get());
    Ref<datatest::CTestData> series(
        new datatest::CTestData("series", {"/m/shots/one.png", "/m/shots/two.png", "/m/shots/three.png"}, true));
    Ref<datatest::CTestData> none(new datatest::CTestData("none", {}, true));
    AddData(root.Get(), series->Data());
    AddData(root.Get(), none->Data());
    rostertest::Rebuild(plugin.Get());
    EXPECT_EQ(tree->FindItemByObject(series->Data())->toolTip(0), "/m/shots/one.png .. three.png");
    EXPECT_EQ(tree->FindItemByObject(none->Data())->toolTip(0), "");
}

// F2 opens the name editor of the first selected row when that row is data or
// a folder, whatever else is selected; a server row first opens none.
TEST_F(ProjectListTest, F2RenamesTheFirstSelectedRowOnly)
{
    Ref<vk::IDataFolder> root = AsFolder(project.Get());
    Ref<datatest::CTestData> item = datatest::Item("gem");
    AddData(root.Get(), item->Data());
    rostertest::Rebuild(plugin.Get());
    host->accordion->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host->accordion));
    auto editorText = [&] {
        for (QLineEdit* open : tree->findChildren<QLineEdit*>())
            if (open->isVisible())
                return open->text().toStdString();
        return std::string("(none)");
    };
    QTreeWidgetItem* server = tree->topLevelItem(0);
    QTreeWidgetItem* data = tree->FindItemByObject(item->Data());
    QTreeWidgetItem* folder = tree->FindItemByObject(root.Get());
    struct Case {
        const char* name;
        std::vector<QTreeWidgetItem*> rows;
        std::string editor;
    };
    const Case cases[] = {
        {"server first", {server, data}, "(none)"},
        {"data first", {data, server}, "gem"},
        {"project first", {folder, data}, folder->text(0).toStdString()},
    };
    for (const Case& c : cases) {
        tree->setFocus();
        tree->clearSelection();
        for (QTreeWidgetItem* row : c.rows)
            row->setSelected(true);
        QTest::keyClick(tree, Qt::Key_F2);
        EXPECT_EQ(editorText(), c.editor) << c.name;
        for (QLineEdit* open : tree->findChildren<QLineEdit*>())
            if (open->isVisible())
                QTest::keyClick(open, Qt::Key_Escape);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ProjectListTest, RowsKeepTheirObjectsAliveUntilTheNextRebuild)
{
    Ref<vk::IDataFolder> root = AsFolder(project.Get());
    bool alive = false;
    {
        Ref<datatest::CTestData> item = datatest::Item("short-lived");
        AddData(root.Get(), item->Data());
        rostertest::Rebuild(plugin.Get());
        Ref<ICollection2> items;
        root->GetData(items.OutParam());
        items->Clear();
        WeakRef<IObject> watch(static_cast<IObject*>(item->Data()));
        item = nullptr;
        alive = static_cast<bool>(watch.Lock());
    }
    // The row still points at the item: the item must still be there.
    EXPECT_TRUE(alive);
    rostertest::Rebuild(plugin.Get());
    EXPECT_EQ(Rows().size(), 2u);
}

TEST_F(ProjectListTest, RenamingGivesDataANameNoOtherItemWithoutAFileHas)
{
    Ref<vk::IDataFolder> root = AsFolder(project.Get());
    std::vector<Ref<datatest::CTestData>> items = {datatest::Item("scan"), datatest::Item("scan (1)"),
                                                   datatest::Item("photo", "/p/scan"), datatest::Item("other")};
    for (auto& item : items)
        AddData(root.Get(), item->Data());
    rostertest::Rebuild(plugin.Get());

    Rename(items[3]->Data(), "scan");
    EXPECT_EQ(NameOf(items[3]->Data()), "scan (2)");
    bool modified = false;
    QueryRef<IModifiable>(project.Get())->IsModified(&modified);
    EXPECT_TRUE(modified);

    // A name that only an item with a file carries is free.
    Rename(items[0]->Data(), "photo");
    EXPECT_EQ(NameOf(items[0]->Data()), "photo");

    // Taking the marker off a modified item's row keeps its own name, and the
    // project is marked modified by the commit.
    items[3]->SetModified(true);
    QueryRef<IModifiable>(project.Get())->SetModified(false);
    rostertest::Rebuild(plugin.Get());
    ASSERT_EQ(tree->FindItemByObject(items[3]->Data())->text(0), "scan (2) *");
    Rename(items[3]->Data(), "scan (2)");
    EXPECT_EQ(NameOf(items[3]->Data()), "scan (2)");
    QueryRef<IModifiable>(project.Get())->IsModified(&modified);
    EXPECT_TRUE(modified);
}

TEST_F(ProjectListTest, TheModifiedMarkerNeverBecomesPartOfAName)
{
    Ref<vk::IDataFolder> root = AsFolder(project.Get());
    Ref<vk::IDataFolder> folder = Folder("Gems", root.Get());
    Ref<datatest::CTestData> item = datatest::Item("stone");
    AddData(folder.Get(), item->Data());
    item->SetModified(true);
    QueryRef<IModifiable>(project.Get())->SetModified(true);
    rostertest::Rebuild(plugin.Get());

    QTreeWidgetItem* row = tree->FindItemByObject(item->Data());
    ASSERT_EQ(row->text(0), "stone *");
    Rename(item->Data(), "stone *");
    EXPECT_EQ(NameOf(item->Data()), "stone");
    Rename(item->Data(), "cut stone *");
    EXPECT_EQ(NameOf(item->Data()), "cut stone");

    // A project keeps neither "[Default] " nor the marker.
    QTreeWidgetItem* projectRow = tree->FindItemByObject(root.Get());
    ASSERT_EQ(projectRow->text(0), "[Default] New Project *");
    Rename(root.Get(), "[Default] Diamonds [Default] lot *");
    Ref<IString> name;
    root->GetName(name.OutParam());
    EXPECT_EQ(Text(name.Get()), "Diamonds lot");
}

// A folder that cannot tell what it contains.
class CSilentFolder : public vk::IDataFolder, public ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CSilentFolder)
    int QueryInterface(const char* id, void** out) override
    {
        return QueryFromTable(id, out, {QueryPart<vk::IDataFolder>(vk::IDataFolder::IID(), this)});
    }
    int GetSubFolders(ICollection2**) override { return -1; }
    int GetData(ICollection2**) override { return -1; }
    void Updated(INotifiable3*, uintptr_t, bool) override {}
    void DataRemoved(INotifiable3*, uintptr_t, bool) override {}
    int ContainsData(vk::IData*, bool*, bool) override { return -1; }
    int ContainsFolder(vk::IDataFolder*, bool*, bool) override { return -1; }
    int FindFolderOfData(vk::IData*, vk::IDataFolder**) override { return -1; }
    int FindParentFolder(vk::IDataFolder*, vk::IDataFolder**) override { return -1; }
    int GetName(IString**) override { return -1; }
    int SetName(const char*) override { return -1; }
    int IsNameEdited(bool*) override { return -1; }
    void NameChanged(INotifiable3*, uintptr_t, bool) override {}
    int IsNew(bool*) override { return -1; }
    int SetNew(bool) override { return -1; }
    int GetAllData(ICollection**) override { return -1; }
};

TEST_F(ProjectListTest, AFolderNeverGoesIntoItselfOrBelowItself)
{
    Ref<vk::IDataFolder> root = AsFolder(project.Get());
    Ref<vk::IDataFolder> outer = Folder("Outer", root.Get());
    Ref<vk::IDataFolder> inner = Folder("Inner", outer.Get());
    Ref<vk::IDataFolder> deepest = Folder("Deepest", inner.Get());
    Ref<vk::IDataFolder> sibling = Folder("Sibling", root.Get());
    Ref<vk::IDataFolder> silent(new CSilentFolder());
    struct Case {
        const char* name;
        vk::IDataFolder* dragged;
        vk::IDataFolder* target;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"onto itself", outer.Get(), outer.Get(), false},
        {"onto its sub-folder", outer.Get(), inner.Get(), false},
        {"two levels below", outer.Get(), deepest.Get(), false},
        {"onto a sibling", outer.Get(), sibling.Get(), true},
        {"onto its parent's project", inner.Get(), root.Get(), true},
        // Only a folder that says the target lies in it is refused.
        {"a folder that cannot tell", silent.Get(), sibling.Get(), true},
        {"no target", outer.Get(), nullptr, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProjectList::CanDropFolderOn(c.dragged, c.target), c.accepted) << c.name;
}

// A picture's thumbnail is made from its image once and shown at every rebuild;
// a picture that gets another image shows that one's at the next rebuild.
TEST_F(ProjectListTest, ThumbnailsShowThePicturesImage)
{
    auto imageOf = [](unsigned char value) {
        Ref<IImage> image;
        Instance<ImageFactory>()->CreateImage(64, 32, 1, 0, 0, image.OutParam());
        Ref<IConstImage> constImage;
        EXPECT_EQ(0, Instance<ImageFactory>()->ToConstImage(image.Get(), constImage.OutParam()));
        // Filled before anything shows it: a const image keeps its pixels after.
        std::memset(const_cast<void*>(constImage->GetData()), value, static_cast<size_t>(constImage->GetStride()) * 32);
        return constImage;
    };
    Ref<layertest::CPicture> picture(new layertest::CPicture(imageOf(0).Get(), "gem.png"));
    Ref<vk::IDataFolder> root = AsFolder(project.Get());
    AddData(root.Get(), picture->Data());
    auto centre = [&] {
        const QIcon icon = tree->FindItemByObject(picture->Data())->icon(0);
        EXPECT_FALSE(icon.isNull());
        return icon.pixmap(22, 11).toImage().pixelColor(11, 5);
    };

    const size_t before = plugin->ThumbnailsMade();
    for (int i = 0; i < 3; ++i)
        rostertest::Rebuild(plugin.Get());
    EXPECT_EQ(plugin->ThumbnailsMade(), before + 1);
    EXPECT_EQ(tree->iconSize(), QSize(22, 11));
    EXPECT_EQ(centre(), QColor(0, 0, 0));
    picture->image = imageOf(255);
    rostertest::Rebuild(plugin.Get());
    EXPECT_EQ(centre(), QColor(255, 255, 255));
    EXPECT_EQ(plugin->ThumbnailsMade(), before + 2);
}

// The thumbnail of a picture many times its height shows the picture: here
// a black left half beside a white right one.
TEST_F(ProjectListTest, ALargePicturesThumbnailShowsItsHalves)
{
    Ref<IImage> image;
    Instance<ImageFactory>()->CreateImage(2000, 1000, 1, 0, 0, image.OutParam());
    Ref<IConstImage> constImage;
    ASSERT_EQ(0, Instance<ImageFactory>()->ToConstImage(image.Get(), constImage.OutParam()));
    auto* pixels = static_cast<unsigned char*>(const_cast<void*>(constImage->GetData()));
    for (int row = 0; row < 1000; ++row) {
        std::memset(pixels + size_t(row) * constImage->GetStride(), 0, 1000 * 3);
        std::memset(pixels + size_t(row) * constImage->GetStride() + 1000 * 3, 255, 1000 * 3);
    }
    Ref<layertest::CPicture> picture(new layertest::CPicture(constImage.Get(), "large.png"));
    AddData(AsFolder(project.Get()).Get(), picture->Data());
    rostertest::Rebuild(plugin.Get());
    EXPECT_EQ(tree->iconSize(), QSize(22, 11));
    const QImage icon = tree->FindItemByObject(picture->Data())->icon(0).pixmap(44, 22).toImage();
    EXPECT_EQ(icon.pixelColor(5, 11), QColor(0, 0, 0));
    EXPECT_EQ(icon.pixelColor(38, 11), QColor(255, 255, 255));
}

}  // namespace
