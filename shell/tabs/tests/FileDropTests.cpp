// Files dropped on a tab reach the real data server registry, which loads
// them through the real loader aggregator, or hands back what it loaded
// before from the same file.
#include "TabsWiring.h"

#include <StorageHostsWiring.h>

#include "views/DataViewLocation.h"
#include "tabs/ViewTabsArea.h"
#include "views/DataViewWidget.h"
#include "tabs/ColorTabWidget.h"

#include <QDropEvent>

#include <IntakeHub.h>
#include <ScratchFolder.h>

#include <QMimeData>
#include <QUrl>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// A loader export: its handle carries the manifest metadata the aggregator
// chooses loaders by.
class CStoneLoader : public vk::IDataLoader2, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CStoneLoader)
    int QueryInterface(const char* id, void** out) override
    {
        // The three ids lead to the same IDataLoader2 pointer, so a caller that asks for a base
        // interface still reaches this loader.
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<vk::IDataLoader2>(vk::IDataLoader2::IID(), this),
                                    qvl::QueryPart<vk::IDataLoader2>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<vk::IDataLoader2>(qvl::IObjectBase::IID(), this)});
    }
    // Accepts whatever path it is given and makes a data item named after the file, so the choice
    // of files is left to the aggregator and its metadata.
    int LoadData(const char* path, vk::IData** out) override
    {
        loaded.push_back(path);
        auto item = datatest::Item(fs::path(path).filename().string(), path);
        *out = qvl::Ref<vk::IData>(item->Data()).Detach();
        return 0;
    }
    // One entry for each LoadData call, repeats included, so its size tells how often a file was
    // really loaded.
    std::vector<std::string> loaded;
};

// Fixture that joins the tabs area, the storage hosts and the intake hub around one recording
// loader, with one open tab to drop on. Members are built in the order they are declared, so the
// application wiring stands before the area and the hub are made.
class FileDrops : public ::testing::Test {
protected:
    tabstest::TabsWiring tabs;
    hoststest::Wiring hosts;
    qvl::Ref<CStoneLoader> loader{new CStoneLoader};
    qvl::Ref<CIntakeHub> hub = hoststest::Instance<CIntakeHub>();
    qvl::Ref<CViewTabsArea> area{new CViewTabsArea};
    qvltest::ScratchFolder scratch{"tabs-drops"};
    // Refers to the path held by `scratch`, so it has to be declared after it.
    const fs::path& work = scratch.Path();

    // The hub gets its imports first, is then told that they are loaded, and only after that is
    // handed to the storage hosts and the application.
    void SetUp() override
    {
        qvl::Ref<qvl::ICollection> loaders(new qvl::Collection);
        // The loader's handle carries the manifest metadata the aggregator
        // chooses loaders by.
        loaders->Add(qvl::Ref<shelltest::CProxy>(new shelltest::CProxy(static_cast<vk::IDataLoader2*>(loader.Get()),
                                                                       {{"formats", "Stones (*.stone)"},
                                                                        {"description", "Stones"},
                                                                        {"interfaces", "com.velquor.vk.IFileData/1.0"},
                                                                        {"id", "com.velquor.test.StoneLoader/1.0"},
                                                                        {"name", "Stones"}}))
                         .Get());
        hub->SetImport("DataLoaders2", loaders.Get());
        svctest::SetImport(hub.Get(), "CollectionFactory",
                           static_cast<qvl::ICollectionFactory*>(tabstest::Instance<qvl::CollectionFactory>().Get()));
        svctest::SetImport(hub.Get(), "StringFactory", svctest::Strings().Get());
        svctest::SetImport(hub.Get(), "Logger", tabs.logger.Get());
        hub->OnImportsLoaded();
        // The hub is imported twice, once for the storage hosts and once for the application,
        // because both look it up under this name.
        hoststest::Import<CStorageHosts>("IntakeHub", static_cast<vk::IIntakeHub4*>(hub.Get()));
        tabs.Import("StorageHosts", static_cast<vk::IStorageHosts4*>(hoststest::Hosts().Get()));
        tabs.Import("IntakeHub", static_cast<vk::IIntakeHub4*>(hub.Get()));
        tabs.Import("ViewTabsArea", static_cast<vk::IViewTabsArea9*>(area.Get()));
        qvl::Ref<tabstest::CTestView> view(new tabstest::CTestView);
        // A failed ASSERT in SetUp keeps the test body from running, so the tests can rely on the
        // tab being there.
        ASSERT_EQ(area->AddTab(view->View()), 0);
    }
    // Takes the tabs away while the wiring still stands, then lets go of the loaders and shuts the
    // hub down before the members are destroyed.
    void TearDown() override
    {
        area->RemoveAllTabs();
        hub->SetImport("DataLoaders2", nullptr);
        hub->OnShutdown();
    }
    // Creates or overwrites a small file in the scratch folder and returns its full path. Calling
    // it again with the same name gives the same path, which lets a test rebuild an expected
    // message.
    std::string File(const std::string& name)
    {
        // The temporary stream closes at the end of this statement, so the text is written before
        // the path is used.
        std::ofstream(work / name) << "stone\n";
        return (work / name).string();
    }
    // The local paths of a drop's URLs, as the view widget collects them.
    static qvl::Ref<qvl::ICollection> PathsOf(const QMimeData& mime)
    {
        // URLs that are not local files are left out, so the collection can be shorter than the
        // list of URLs, or empty.
        qvl::Ref<qvl::ICollection> paths(new qvl::Collection);
        for (const QUrl& url : mime.urls())
            if (url.isLocalFile())
                paths->Add(qvl::Ref<qvl::IString>::Adopt(qvl::String::Create(url.toLocalFile().toStdString())).Get());
        return paths;
    }
    qvl::Ref<CDataViewLocation> Cell(int x, int y)
    {
        qvl::Ref<CDataViewLocation> cell(new CDataViewLocation);
        const int xy[2] = {x, y};
        cell->SetLocation(xy);
        return cell;
    }
};

}  // namespace

TEST_F(FileDrops, DroppedFilesAreLoadedOnceThroughTheRegistry)
{
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(File("pavilion.stone")))});
    // The data view widget's drop handling hands the files to the tabs area.
    CDataViewWidget::DropMimeData(&mime, false, QPoint(0, 1));
    // Asserted and not merely expected, because the next line reads the first entry.
    ASSERT_EQ(loader->loaded.size(), 1u);
    EXPECT_EQ(fs::path(loader->loaded[0]).filename(), "pavilion.stone");

    // The second load skips the widget and calls the area directly with the same path; the count
    // staying at 1 shows that the earlier data is used again.
    area->LoadFiles(PathsOf(mime).Get());
    EXPECT_EQ(loader->loaded.size(), 1u) << "the same file again is not loaded again";

    // A new file is needed here: the first one would not be loaded again even with drops on.
    // Switched off, LoadFiles returns 0 and not an error.
    area->SetDropEnabled(false);
    QMimeData other;
    other.setUrls({QUrl::fromLocalFile(QString::fromStdString(File("crown.stone")))});
    EXPECT_EQ(area->LoadFiles(PathsOf(other).Get()), 0);
    EXPECT_EQ(loader->loaded.size(), 1u) << "drops are off";
}

TEST_F(FileDrops, FilesNoLoaderTakesAreReportedAndOpenNothing)
{
    QMimeData mime;
    const std::string path = File("notes.txt");
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
    // Taken before the failing load, so that a tab opened for data that never came would be
    // noticed.
    const int tabCount = area->GetTabsCount();
    EXPECT_EQ(area->LoadFiles(PathsOf(mime).Get()), -1);
    EXPECT_TRUE(tabs.Logged("Cannot load file \"" + path + "\"."));
    EXPECT_EQ(area->GetTabsCount(), tabCount);
    // The only loader declares *.stone, so a .txt file is turned down before LoadData is ever
    // called.
    EXPECT_TRUE(loader->loaded.empty());

    // With several files the message names the first and counts the rest: a.txt and b.txt give
    // "a.txt" and 1 other file.
    QMimeData two;
    two.setUrls({QUrl::fromLocalFile(QString::fromStdString(File("a.txt"))),
                 QUrl::fromLocalFile(QString::fromStdString(File("b.txt")))});
    EXPECT_EQ(area->LoadFilesToView(PathsOf(two).Get(), Cell(0, 0).Get()), -1);
    EXPECT_TRUE(tabs.Logged("Cannot load data files \"" + File("a.txt") + "\" and 1 other file."));

    // An empty collection or a null cell is a broken precondition and has its own status, apart
    // from the -1 of files that could not be loaded.
    qvl::Ref<qvl::ICollection> none(new qvl::Collection);
    EXPECT_EQ(area->LoadFiles(none.Get()), qvl::STATUS_PRECONDITION);
    EXPECT_EQ(area->LoadFilesToView(PathsOf(mime).Get(), nullptr), qvl::STATUS_PRECONDITION);
}

// Without a loader aggregator nothing is loaded; the import look-up says
// that the import is not there, and the drop fails.
TEST_F(FileDrops, WithoutTheLoaderAggregatorTheLookUpSaysSoAndTheDropFails)
{
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(File("table.stone")))});
    tabs.Unset("IntakeHub");
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(area->LoadFiles(PathsOf(mime).Get()), -1);
    // Capturing ends before the checks, so that their own output goes to the console again.
    const std::string printed = ::testing::internal::GetCapturedStdout();
    // A result of 0 from rfind with start position 0 means that the output begins with this text;
    // what follows the bracket is not compared.
    EXPECT_EQ(printed.rfind("LibManager: NULL object proxy returned for \"IntakeHub\".\nQVL_RETURN_FAIL_IF_NULL: [", 0),
              0u)
        << printed;
    EXPECT_TRUE(loader->loaded.empty());
}

TEST_F(FileDrops, FilesDroppedOnTheTabBarAreLoadedAsNewData)
{
    CColorTabWidget tabBar;
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(File("girdle.stone")))});
    // The events are built by hand and sent directly, so no real drag is needed. sendEvent returns
    // after delivery, so isAccepted can be read at once.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&tabBar, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_TRUE(tabs.Logged("CColorTabWidget::dragEnterEvent: accepted"));
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&tabBar, &drop);
    ASSERT_EQ(loader->loaded.size(), 1u);
    EXPECT_EQ(fs::path(loader->loaded[0]).filename(), "girdle.stone");

    // A folder is also a local URL, so this shows that being local is not enough for the tab bar
    // to accept a drag.
    QMimeData folder;
    folder.setUrls({QUrl::fromLocalFile(QString::fromStdString(work.string()))});
    QDragEnterEvent refused(QPoint(5, 5), Qt::CopyAction, &folder, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&tabBar, &refused);
    EXPECT_FALSE(refused.isAccepted());
    EXPECT_TRUE(tabs.Logged("CColorTabWidget::dragEnterEvent: ignored"));
}
