// The shell's classes in process: docks and accordions of the application
// host, the panel wrappers, the event filters and notification delivery, the
// error box, the help link and the temporary folder.
#include "GuiMessages.h"
#include "TestApplication.h"
#include "TestProxy.h"

#include <ScratchFolder.h>
#include <SecondCopy.h>

#include "Accordion.h"
#include "AccordionItem.h"
#include "AccordionPanelHeader.h"
#include "AccordionWrapper.h"
#include "Application.h"
#include "MainFrame.h"
#include "NativeQVLFilter.h"
#include "OnlyRedrawEventFilter.h"
#include "OsgNotifyHandler.h"
#include "QQVLEvent.h"
#include "QVLMessageFilter.h"
#include "VkAccordion.h"

#include <Collection.h>
#include <SettingsDouble.h>
#include <String.h>

#include <qvl/helpers/Connect.h>
#include <qvl/interfaces/ICrashDumpServer.h>
#include <qvl/utils/Utilities.h>
#include <config/IConfig.h>

#include <osg/ref_ptr>

#include <QDesktopServices>
#include <QDockWidget>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QToolBox>
#include <QTimer>
#include <QVBoxLayout>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace shelltest {

// A GUI-side object with one event, and a receiver that records where its
// notifications ran.
struct IUnitSource : qvl::IObject {
    // IUnitSource::IID() is the key that the test source, its Fire call and its query table share.
    // A subscriber made through qvl::Connect with IUnitSource and a notification fired under this
    // id must name the same interface, or the two do not meet.
    QVL_INTERFACE_ID("com.velquor.test.IUnitSource/1.0")
    virtual void SubscribePing(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;

protected:
    // Protected and not virtual, so that deleting through an IUnitSource pointer does not compile.
    // The lifetime of a source goes through its reference count, held by qvl::Ref.
    ~IUnitSource() = default;
};

// An event source that can be fired from whichever thread calls Ping. The event filter test fires
// it from a worker thread, and HandlerThreadOfDeletion uses an instance as the deleted data
// object, where just its identity as a qvl::IObject counts.
class CUnitSource : public IUnitSource, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CUnitSource)
    int QueryInterface(const char* id, void** out) override
    {
        // The three ids lead to the same IUnitSource face of the object, so a caller asking for
        // either base interface gets the same address as one asking for IUnitSource.
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<IUnitSource>(IUnitSource::IID(), this),
                                    qvl::QueryPart<IUnitSource>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<IUnitSource>(qvl::IObjectBase::IID(), this)});
    }
    // The event name is given twice, here for subscribers and in Ping for the Fire call. The two
    // strings have to stay equal, since Fire picks its subscribers by interface id and name.
    QVL_IMPLEMENT_EVENT(IUnitSource, SubscribePing, "Ping")
    void Ping() { m_events.Fire(IUnitSource::IID(), "Ping", this, nullptr); }
};

// Takes the place of the desktop's URL handling. QDesktopServices calls the handler by the slot's
// name, which is why the class needs Q_OBJECT and a slot taking a QUrl, and why this source file
// includes its own moc output at the end.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Addresses in the order they were opened. It grows until the test clears it, so a test that
    // counts openings per case has to empty it before each case.
    QStringList opened;
public slots:
    void Open(const QUrl& url) { opened << url.toString(); }
};

// The members are atomic because a wrongly delivered notification would run OnPing on the firing
// thread while the test reads them on the GUI thread; the test should then report a wrong number
// and not have a data race.
struct Receiver {
    std::atomic<int> calls{0};
    std::atomic<uint32_t> thread{0};
    void OnPing(qvl::NotifyData&)
    {
        // The thread id is stored before the counter goes up. A test that waits for calls == 1 can
        // therefore read the thread id at once and gets the one of that call.
        thread = qvl::platform::GetCurrentThreadId();
        ++calls;
    }
};

// A crash-report service whose installation fails, as when a reporter is
// already installed, and that records the files it is given.
class CCrashReports : public qvl::ICrashDumpServer, public qvl::ObjectImpl {
public:
    // The two results are scripted by the test: the first is what Install answers, the second what
    // AddFile answers. With -7 and 0 the installation fails; with 0 and -1 the installation works
    // and adding the file fails.
    CCrashReports(int install, int add) : installResult(install), addResult(add) {}
    QVL_IMPLEMENT_OBJECT(CCrashReports)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<qvl::ICrashDumpServer>(qvl::ICrashDumpServer::IID(), this),
                                    qvl::QueryPart<qvl::ICrashDumpServer>(qvl::IObject::IID(), this)});
    }
    // The file is recorded before the scripted result is returned, so a call that fails is still
    // counted. That is how a test tells "AddFile was called and failed" (one file) from "AddFile
    // was not reached" (no file).
    int AddFile(const char* path, const char* description) override
    {
        files.push_back(std::string(description) + ": " + path);
        return addResult;
    }
    int Reserved1() override { return 0; }
    int Install() override { return installResult; }
    int Reserved2() override { return 0; }
    int installResult;
    int addResult;
    std::vector<std::string> files;
};

// A logger that keeps every record it is given.
class CRecordingLogger : public qvl::ILogger, public qvl::ObjectImpl {
public:
    // Log fills this by position, in the order channel, function, message, level, file, which is
    // not the order of its own parameters. Moving a member here means changing the braces in Log
    // too.
    struct Record {
        std::string channel, function, message;
        int level;
        std::string file;
    };
    QVL_IMPLEMENT_OBJECT(CRecordingLogger)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<qvl::ILogger>(qvl::ILogger::IID(), this),
                                    qvl::QueryPart<qvl::ILogger>(qvl::IObject::IID(), this)});
    }
    // Two of the parameters are left unnamed and dropped: the string after the level and the
    // number after the file. A null file becomes an empty string, because a std::string cannot be
    // built from null; channel, function and message are taken as they come and must not be null.
    int Log(const char* channel, int level, const char*, const char* function, const char* file, int,
            const char* message) override
    {
        records.push_back({channel, function, message, level, file != nullptr ? file : ""});
        return 0;
    }
    int SetMinLevel(const char*, int) override { return 0; }
    // Answers 1 for every channel, whatever SetMinLevel was given before, since that call stores
    // nothing.
    int GetMinLevel(const char*, int* out) override
    {
        *out = 1;
        return 0;
    }
    void SubscribeMessageLogged(qvl::INotifiable3*, uintptr_t, bool) override {}
    // Kept in the order of the calls. Tests rely on it: one takes back() as the last thing logged,
    // another compares a filtered list line by line.
    std::vector<Record> records;
};

// A data server registry that only raises its events.
class CFakeStorageHosts : public vk::IStorageHosts4, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CFakeStorageHosts)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<vk::IStorageHosts4>(vk::IStorageHosts4::IID(), this),
                                    qvl::QueryPart<vk::IStorageHosts4>(qvl::IObject::IID(), this)});
    }
    // Fires on the calling thread with the pair as the notification's argument. The interface id
    // is that of IStorageHosts4 because DataDeleted is declared there, while most of the other
    // events below belong to IStorageHosts.
    void RaiseDataDeleted(qvl::IObject* pair) { m_events.Fire(vk::IStorageHosts4::IID(), "DataDeleted", this, pair); }
    QVL_IMPLEMENT_EVENT(vk::IStorageHosts4, DataDeleted, "DataDeleted")
    QVL_IMPLEMENT_EVENT(vk::IStorageHosts, DataServerRemoved, "DataServerRemoved")
    QVL_IMPLEMENT_EVENT(vk::IStorageHosts, NewDataSelected, "NewDataSelected")
    QVL_IMPLEMENT_EVENT(vk::IStorageHosts, DataServerAdded, "DataServerAdded")
    QVL_IMPLEMENT_EVENT(vk::IStorageHosts, DataServerUpdated, "DataServerUpdated")
    QVL_IMPLEMENT_EVENT(vk::IStorageHosts, DataServerActivated, "DataServerActivated")
    QVL_IMPLEMENT_EVENT(vk::IStorageHosts, DataServerDeactivated, "DataServerDeactivated")
    QVL_IMPLEMENT_EVENT(vk::IStorageHosts3, NewCaseFileSelected, "NewCaseFileSelected")
    int GetSelectedData(vk::IData**) override { return -2; }
    // The methods of this group answer -2 and leave their out parameters untouched, apart from
    // GetServerCount, which reports 0 servers. Code that asks this registry for data thus gets a
    // refusal, and a test sees nothing but the effect of the raised event.
    int SelectData(vk::IData*) override { return -2; }
    int AddServer(vk::IDataServer*, int*) override { return -2; }
    int RemoveServer(vk::IDataServer*) override { return -2; }
    int GetServer(int, vk::IDataServer**) override { return -2; }
    int GetServerCount() override { return 0; }
    int GetActiveServer(vk::IDataServer**) override { return -2; }
    int ActivateServer(int) override { return -2; }
    int GetGenericServer(vk::IDataServer**) override { return -2; }
    int GetLocalStorageServer(vk::IDataServer**) override { return -2; }
    int GetActiveServers(qvl::ICollection**) override { return -2; }
    int IsServerActive(vk::IDataServer*, bool*) override { return -2; }
    int ActivateServerObj(vk::IDataServer*) override { return -2; }
    int DeactivateServerObj(vk::IDataServer*) override { return -2; }
    int DeactivateServer(int) override { return -2; }
    int DeactivateAllServers() override { return -2; }
    int LoadDataWithProxy(const char*, qvl::IExportProxy*, vk::IData**) override { return -2; }
    int LoadDataWithLoader2(const char*, vk::IDataLoader2*, vk::IData**) override { return -2; }
    int LoadDataWithLoader(const char*, vk::IDataLoader*, vk::IData**) override { return -2; }
    int LoadDataAs(const char*, const char*, vk::IData**) override { return -2; }
    int LoadData(const char*, vk::IData**) override { return -2; }
    int LoadMultiWithLoader2(qvl::ICollection*, vk::IMultiDataLoader2*, vk::IData**) override { return -2; }
    int LoadMultiWithLoader(qvl::ICollection*, vk::IMultiDataLoader*, vk::IData**) override { return -2; }
    int LoadMultiDataAs(qvl::ICollection*, const char*, vk::IData**) override { return -2; }
    int LoadMultiData(qvl::ICollection*, vk::IData**) override { return -2; }
    int GetSelectedProject(vk::ICaseFile**) override { return -2; }
    int SelectProject(vk::ICaseFile*) override { return -2; }
    int MoveData(vk::IData*, vk::IDataFolder*) override { return -2; }
    int MoveDataAt(vk::IData*, vk::IDataFolder*, int) override { return -2; }
    int MoveFolder(vk::IDataFolder*, vk::IDataFolder*) override { return -2; }
    int MoveFolderAt(vk::IDataFolder*, vk::IDataFolder*, int) override { return -2; }
    int GetServerOfData(vk::IData*, vk::IDataServer**) override { return -2; }
    int GetServerOfProject(vk::ICaseFile*, vk::IDataServer**) override { return -2; }
    int GetServerOfFolder(vk::IDataFolder*, vk::IDataServer**) override { return -2; }
    int GetProjectOfData(vk::IData*, vk::ICaseFile**) override { return -2; }
    int GetProjectOfFolder(vk::IDataFolder*, vk::ICaseFile**) override { return -2; }
    int FindData(vk::IData*, vk::IDataServer**, vk::ICaseFile**) override { return -2; }
    int FindFolder(vk::IDataFolder*, vk::IDataServer**, vk::ICaseFile**) override { return -2; }
};

// The argument of a DataDeleted event: a data object together with its server. The data can be any
// qvl::IObject, so that a test can raise the event without building real data.
class CPair : public vk::IDataAndServerPair, public qvl::ObjectImpl {
public:
    explicit CPair(qvl::IObject* data) : m_data(data) {}
    QVL_IMPLEMENT_OBJECT(CPair)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<vk::IDataAndServerPair>(vk::IDataAndServerPair::IID(), this),
                                    qvl::QueryPart<vk::IDataAndServerPair>(qvl::IObject::IID(), this)});
    }
    // The temporary Ref takes a reference of its own and Detach gives it away without releasing
    // it. The caller owns that reference and has to release it; the pair's own one in m_data is
    // not touched.
    int GetData(vk::IData** out) override
    {
        *out = reinterpret_cast<vk::IData*>(qvl::Ref<qvl::IObject>(m_data).Detach());
        return 0;
    }
    // Success with a null server: the pair states that there is no server, and a handler has to
    // test the pointer and not the status alone.
    int GetServer(vk::IDataServer** out) override
    {
        *out = nullptr;
        return 0;
    }

private:
    // Keeps the data alive for as long as the pair exists, also while a handler on another thread
    // is working with it.
    qvl::Ref<qvl::IObject> m_data;
};

}  // namespace shelltest

namespace {

// A main window with the standard dock tabs, as Run builds it.
class ShellWindow : public ::testing::Test {
protected:
    // The order matters: a QApplication must exist before a widget is built, and the tabs are
    // added once the window is there. Side 0 is the right dock and side 1 the left one. The orders
    // -4 and -2 put Hardware before Info, and both before General. Registering a tab makes no page
    // and no dock yet; that happens at the first GetAccordion for it.
    void SetUp() override
    {
        TestApplication();
        m_app = CApplication::GetInstanceRef();
        m_window = new VKServerMainFrame(nullptr);
        m_app->AddDockTab(0, vk::kTabGeneralRight, "General");
        m_app->AddDockTab(1, vk::kTabGeneralLeft, "General");
        m_app->RegisterDockTab(0, -4, "com.velquor.vk.client.tabs.hardware/1.0", "Hardware", QIcon());
        m_app->RegisterDockTab(0, -2, "com.velquor.vk.client.tabs.information/1.0", "Info", QIcon());
    }
    // Panels are let go while the window and its accordions still exist, then the window is
    // deleted. The application host outlives both, so the ids that the tests use are registered
    // anew with neutral values and do not carry a title or an order over.
    void TearDown() override
    {
        m_panels.clear();
        delete m_window;
        for (const char* id : {vk::kTabGeneralRight, vk::kTabGeneralLeft, "com.velquor.vk.client.tabs.hardware/1.0",
                               "com.velquor.vk.client.tabs.information/1.0", "com.velquor.test.unregistered/1.0"})
            m_app->RegisterDockTab(0, 0, id, "x", QIcon());
        // Runs what the deleted window and panels have left in the event queue, so that it is not
        // delivered in the middle of the next test.
        QCoreApplication::processEvents();
    }
    // Uses EXPECT and not ASSERT, because a function that returns a value cannot leave through an
    // ASSERT. After a failure the caller gets an empty reference, with the id in the message.
    qvl::Ref<vk::IAccordion> Accordion(const char* id)
    {
        qvl::Ref<vk::IAccordion> accordion;
        EXPECT_EQ(m_app->GetAccordion(id, accordion.OutParam()), 0) << id;
        return accordion;
    }
    // Gives null both when the dock has not been made yet and when its content is no tab widget.
    // Docks are looked up by object name among the window's children.
    QTabWidget* Tabs(const char* dock)
    {
        auto* d = m_window->findChild<QDockWidget*>(dock);
        return d != nullptr ? qobject_cast<QTabWidget*>(d->widget()) : nullptr;
    }
    QStringList Titles(QTabWidget* tabs)
    {
        QStringList titles;
        // The null test in the loop condition lets the result of Tabs be passed straight in: a
        // missing dock reads as an empty list of titles and shows up in the comparison instead of
        // crashing the test.
        for (int i = 0; tabs != nullptr && i < tabs->count(); ++i)
            titles << tabs->tabText(i);
        return titles;
    }
    // Adds a closed panel whose title, id and label text are the same string. A second reference
    // goes into m_panels, so a panel outlives the caller's variable: a test that wants it removed
    // has to clear m_panels and also reset its own reference.
    qvl::Ref<vk::IPanelDialog> Panel(vk::IAccordion* accordion, const char* id, int order = 0)
    {
        qvl::Ref<vk::IPanelDialog> panel;
        EXPECT_EQ(accordion->AddDialog(id, id, order, new QLabel(id), false, panel.OutParam()), 0);
        m_panels.push_back(panel);
        return panel;
    }

    qvl::Ref<CApplication> m_app;
    VKServerMainFrame* m_window = nullptr;
    // References that keep the panels of a test on their accordions. Releasing the last reference
    // to a panel takes the panel off its accordion, which is why TearDown empties this before it
    // deletes the window.
    std::vector<qvl::Ref<vk::IPanelDialog>> m_panels;
};

}  // namespace

// The pages are asked for as General, Hardware, Info, and end up as Hardware (-4), Info (-2),
// General. So the position comes from the registered order and not from the order of the requests.
TEST_F(ShellWindow, AccordionPagesStandInOrderWithTheLowerOrderCurrent)
{
    qvl::Ref<vk::IAccordion> general = Accordion(vk::kTabGeneralRight);
    qvl::Ref<vk::IAccordion> hardware = Accordion("com.velquor.vk.client.tabs.hardware/1.0");
    qvl::Ref<vk::IAccordion> info = Accordion("com.velquor.vk.client.tabs.information/1.0");
    QTabWidget* right = Tabs(vk::kRightDockName);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(Titles(right), QStringList({"Hardware", "Info", "General"}));
    EXPECT_EQ(right->currentIndex(), 0);
    // Compares addresses: a second request for an id must hand out the accordion of the existing
    // page. The tab titles are compared again further down, where a duplicate page would also
    // show.
    EXPECT_EQ(Accordion("com.velquor.vk.client.tabs.hardware/1.0").Get(), hardware.Get()) << "asked twice, one page";
    // An unregistered tab gets a page of its own, placed like general right.
    Accordion("com.velquor.test.unregistered/1.0");
    EXPECT_EQ(Titles(right), QStringList({"Hardware", "Info", "General", "General"}));
    // The dock is in the View menu with its shortcut.
    auto* dock = m_window->findChild<QDockWidget*>(vk::kRightDockName);
    EXPECT_EQ(dock->toggleViewAction()->shortcut(), QKeySequence("Shift+F6"));
    // Just the status of IsDockVisible is checked here, since the window is not shown in this test
    // and the visibility itself says nothing. PanelsToggleShowsAllUnlessAllAreShown checks the
    // values.
    bool visible = false;
    EXPECT_EQ(m_app->IsDockVisible(vk::kRightDockName, &visible), 0);
    // A dock is made with the first page requested for its side. So far the requests were for the
    // right side, so the left dock does not exist and the call fails with -1.
    EXPECT_EQ(m_app->SetDockVisible(vk::kLeftDockName, false), -1) << "no left dock yet";
}

// Asked for in the other order, the general page is appended after the
// hardware page, which stays current.
TEST_F(ShellWindow, ALaterPageOfGreaterOrderIsAppendedAndLeavesTheCurrentOne)
{
    qvl::Ref<vk::IAccordion> hardware = Accordion("com.velquor.vk.client.tabs.hardware/1.0");
    qvl::Ref<vk::IAccordion> general = Accordion(vk::kTabGeneralRight);
    QTabWidget* right = Tabs(vk::kRightDockName);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(Titles(right), QStringList({"Hardware", "General"}));
    // Index 0 is Hardware in both tests, but for different reasons: there a page of lower order is
    // put in front and made current, here it was current already and the appended page must not
    // take its place.
    EXPECT_EQ(right->currentIndex(), 0);
}

// Follows panels through hiding, removal and a second adding, and then the page through the loss
// of its last panel. The steps build on each other: the hidden state set early is what the panel
// added again has to find.
TEST_F(ShellWindow, PanelsFollowTheirWrappersAndTheirStoredVisibility)
{
    qvl::Ref<vk::IAccordion> left = Accordion(vk::kTabGeneralLeft);
    QWidget* widget = nullptr;
    ASSERT_EQ(left->GetWidget(&widget), 0);
    auto* accordion = qobject_cast<CVkAccordion*>(widget);
    ASSERT_NE(accordion, nullptr);

    // Added in the reverse of their orders: p.second with order 2 comes first, p.first with order
    // 1 after it. Row 0 must then be p.first and row 1 p.second, which the row checks below take
    // for granted.
    qvl::Ref<vk::IPanelDialog> second = Panel(left, "p.second", 2);
    qvl::Ref<vk::IPanelDialog> first = Panel(left, "p.first", 1);
    qvl::Ref<vk::IPanelDialog> panel;
    // The two refusals have their own codes: -1 for a missing widget and -4 for a missing out
    // parameter. The row count afterwards shows that the second one is refused before a row stays
    // in the accordion.
    EXPECT_EQ(left->AddDialog("t", "p.null", 0, nullptr, false, panel.OutParam()), -1);
    EXPECT_EQ(left->AddDialog("t", "p.noout", 0, new QLabel("x"), false, nullptr), -4);
    EXPECT_EQ(accordion->topLevelItemCount(), 2) << "neither call leaves a panel behind";
    // The id of a panel is stored in its row under the role Qt::UserRole + 10, so a row can be
    // told by its id and not just by the title in its header.
    EXPECT_EQ(accordion->topLevelItem(0)->data(0, Qt::UserRole + 10).toString(), "p.first");

    EXPECT_EQ(m_app->SetPanelVisible("p.second", false), 0);
    // Starts as true so that the EXPECT_FALSE proves that the call has written to it. The later
    // question about p.never-set works the other way round: the variable is false by then and must
    // come back true, as an id without a stored visibility counts as visible.
    bool visible = true;
    m_app->IsPanelVisible("p.second", &visible);
    EXPECT_FALSE(visible);
    EXPECT_TRUE(accordion->topLevelItem(1)->isHidden());
    // Added again, a hidden panel comes back hidden.
    m_panels.clear();
    // Both holders of p.second are gone now, the copy in m_panels and this one, so its row
    // disappears. p.first was dropped from m_panels as well but lives on through the local
    // reference, which leaves one row.
    second.Reset();
    EXPECT_EQ(accordion->topLevelItemCount(), 1);
    // The visibility is remembered under the id and not in the row, so the new row of p.second is
    // hidden as soon as it is added.
    second = Panel(left, "p.second", 2);
    EXPECT_TRUE(accordion->topLevelItem(1)->isHidden());
    m_app->SetPanelVisible("p.second", true);
    EXPECT_FALSE(accordion->topLevelItem(1)->isHidden());
    m_app->IsPanelVisible("p.never-set", &visible);
    EXPECT_TRUE(visible);

    // The last panel gone, the page goes; the next request makes a new one.
    QTabWidget* tabs = Tabs(vk::kLeftDockName);
    EXPECT_EQ(tabs->count(), 1);
    m_panels.clear();
    first.Reset();
    second.Reset();
    // The page may go a little later than its last panel, so events are processed for up to a
    // second. The result is not used here, since the next line checks the count and prints it on
    // failure. The reference in left is still held at this point: the tab follows the panels and
    // not that reference.
    ProcessUntil([&] { return tabs->count() == 0; }, 1000);
    EXPECT_EQ(tabs->count(), 0);
    left.Reset();
    qvl::Ref<vk::IAccordion> again = Accordion(vk::kTabGeneralLeft);
    EXPECT_EQ(tabs->count(), 1);
}

// A plug-in that keeps only its panel: when it lets the panel go, the page
// goes, and the accordion with it, once the panel's removal has finished (its
// tree is still at work in the signal that says it is empty). The next
// request makes a new page.
TEST_F(ShellWindow, APageWhosePanelWasItsLastHolderGoesOnceThePanelIsRemoved)
{
    // Declared outside the inner block, while the reference to the accordion is inside it. When
    // the block ends, the panel is what keeps the page alive, which is the situation under test.
    qvl::Ref<vk::IPanelDialog> panel;
    // A QPointer turns null when the widget is destroyed, so the test can watch the end of the
    // page without touching freed memory.
    QPointer<QWidget> page;
    {
        qvl::Ref<vk::IAccordion> right = Accordion(vk::kTabGeneralRight);
        QWidget* widget = nullptr;
        ASSERT_EQ(right->GetWidget(&widget), 0);
        page = widget;
        ASSERT_EQ(right->AddDialog("Only", "p.only", 0, new QLabel("only"), false, panel.OutParam()), 0);
    }
    QTabWidget* tabs = Tabs(vk::kRightDockName);
    ASSERT_EQ(Titles(tabs), QStringList({"General"}));
    // Two steps are told apart here. The tab is gone as soon as Reset returns, checked without
    // processing events, while the page widget itself is destroyed later, once events run; that is
    // what the ProcessUntil waits for.
    panel.Reset();
    EXPECT_EQ(tabs->count(), 0);
    ASSERT_TRUE(ProcessUntil([&] { return page.isNull(); }));
    qvl::Ref<vk::IAccordion> again = Accordion(vk::kTabGeneralRight);
    EXPECT_EQ(Titles(tabs), QStringList({"General"}));
    QWidget* widget = nullptr;
    again->GetWidget(&widget);
    EXPECT_NE(widget, nullptr);
}

// Without an identifier there is no tab to look up, and a dock of the side's
// name that the window made with another widget has no pages to add to: both
// are refused with their check line.
TEST_F(ShellWindow, AMissingIdentifierOrAForeignDockIsRefused)
{
    qvl::Ref<vk::IAccordion> accordion;
    ::testing::internal::CaptureStdout();
    // -7 is the code for a broken precondition. Both calls are made under one capture, so exactly
    // two lines are expected, one for each refusal, and the output has to begin with the check's
    // name.
    EXPECT_EQ(m_app->GetAccordion(nullptr, accordion.OutParam()), -7);
    EXPECT_EQ(m_app->SetPanelVisible(nullptr, false), -7);
    std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 2) << printed;
    EXPECT_EQ(printed.rfind("QVL_CHECK_PRECOND: [CApplication:", 0), 0u) << printed;

    // Being a child of the window and having the side's object name is enough for the host to find
    // this dock as the left one. It must be named before GetAccordion is called, or the host would
    // make a dock of its own. The window deletes it.
    auto* foreign = new QDockWidget(m_window);
    foreign->setObjectName(vk::kLeftDockName);
    foreign->setWidget(new QLabel("not a tab widget"));
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(m_app->GetAccordion(vk::kTabGeneralLeft, accordion.OutParam()), -1);
    printed = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("QVL_RETURN_FAIL_IF_NULL: [CApplication:"), std::string::npos) << printed;
    // After a refusal the out parameter stays empty, so a caller that overlooks the status does
    // not get an accordion of another dock.
    EXPECT_FALSE(accordion);
}

// Covers both directions of the toggle. With the left dock hidden and the right one open, the
// first call opens both; with both open, the second call hides both. Each side is asked for a page
// first, since a dock exists only from then on.
TEST_F(ShellWindow, PanelsToggleShowsAllUnlessAllAreShown)
{
    Accordion(vk::kTabGeneralRight);
    Accordion(vk::kTabGeneralLeft);
    m_window->show();
    // Makes the state mixed. A toggle that just inverted each dock would open the left one and
    // hide the right one, and the check after the first call would fail.
    m_app->SetDockVisible(vk::kLeftDockName, false);
    bool left = true, right = false;
    m_app->TogglePanelsDisplay();
    m_app->IsDockVisible(vk::kLeftDockName, &left);
    m_app->IsDockVisible(vk::kRightDockName, &right);
    EXPECT_TRUE(left && right);
    m_app->TogglePanelsDisplay();
    m_app->IsDockVisible(vk::kLeftDockName, &left);
    m_app->IsDockVisible(vk::kRightDockName, &right);
    EXPECT_FALSE(left || right);
}

// Own handlers are registered for the schemes used below, so that nothing is handed to the desktop
// and a link wrongly let through is recorded instead. The table keeps two questions apart: a link
// that is not empty enables the menu entry, whatever it holds, and the decision to open it is
// taken when the entry is triggered.
TEST_F(ShellWindow, HelpLinkOpensOnlyWebAddresses)
{
    shelltest::UrlCatcher catcher;
    for (const char* scheme : {"http", "https", "file", "javascript", "smb"})
        QDesktopServices::setUrlHandler(scheme, &catcher, "Open");
    struct Case {
        const char* link;
        bool enabled;
        bool opens;
    } cases[] = {
        {"", false, false},
        {"https://example.com/help", true, true},
        {"HTTP://example.com/help", true, true},
        {"file:///bin/sh", true, false},
        {"javascript:alert(1)", true, false},
        {"smb://server/share/tool.exe", true, false},
        {"http:///no-host", true, false},
    };
    QAction* action = m_window->findChild<QAction*>("actionOnline_help");
    ASSERT_NE(action, nullptr);
    for (const Case& c : cases) {
        catcher.opened.clear();
        // The window is used for one link after another, so an enabled entry also has to follow a
        // disabled one: the empty link comes first and the entry must wake up with the second
        // case.
        m_window->SetHelpLink(c.link);
        EXPECT_EQ(action->isEnabled(), c.enabled) << c.link;
        action->trigger();
        EXPECT_EQ(catcher.opened.size(), c.opens ? 1 : 0) << c.link;
    }
    // The handlers point to the local catcher. They have to be removed before it goes out of
    // scope, or a later openUrl would call into a destroyed object.
    for (const char* scheme : {"http", "https", "file", "javascript", "smb"})
        QDesktopServices::unsetUrlHandler(scheme);
}

TEST(EventFilters, ThreadMessageBecomesEventAndReachesItsSubscriberOnTheGuiThread)
{
    QApplication* app = TestApplication();
    GuiMessages messages(app);

    qvl::Ref<shelltest::CUnitSource> source(new shelltest::CUnitSource);
    shelltest::Receiver receiver;
    qvl::Ref<qvl::IConnection> connection;
    // The connection is made on the GUI thread, and owner-thread delivery binds the notifications
    // to the thread that connects. A Ping from another thread must therefore wait until this
    // thread processes its messages.
    ASSERT_EQ(qvl::Connect<shelltest::IUnitSource>(source.Get(), &shelltest::IUnitSource::SubscribePing, &receiver,
                                                   &shelltest::Receiver::OnPing, qvl::DELIVERY_OWNER_THREAD,
                                                   connection.OutParam()),
              0);
    // The join makes the next check meaningful: Ping has returned by then and no event has been
    // processed here, so a count of 0 proves that the receiver was not called on the firing
    // thread. The lambda copies the reference, which keeps the source alive for the thread.
    std::thread([source] { source->Ping(); }).join();
    EXPECT_EQ(receiver.calls, 0) << "nothing runs on the firing thread";
    EXPECT_TRUE(ProcessUntil([&] { return receiver.calls == 1; }));
    EXPECT_EQ(receiver.thread, qvl::platform::GetCurrentThreadId());

    // A record with no subscriber left is dropped without a trace; a null
    // record is consumed.
    std::thread([source] { source->Ping(); }).join();
    // The notification was fired while the connection still existed and is waiting in the queue.
    // Dropping the connection now leaves a record without a subscriber, which must not reach the
    // receiver, although the receiver itself is still alive.
    connection.Reset();
    // Posted with both parameters zero, which is a notification message without a record behind
    // it.
    qvl::platform::PostThreadMessage(qvl::platform::GetCurrentThreadId(), qvl::kNotificationMessage, 0, 0);
    // The condition is never true, so events are processed for the full 200 ms. This is how the
    // absence of a call is tested: both messages get the time to arrive, and the count must still
    // be 1.
    ProcessUntil([] { return false; }, 200);
    EXPECT_EQ(receiver.calls, 1);
}

// A native message is picked by two marks together, the event type and the message number. The
// first case has the right type with another number, the second the right number with another
// type, and both must pass.
TEST(EventFilters, OtherNativeMessagesPassAndNotificationEventsNeverReachTheApplication)
{
    TestApplication();
    CNativeQVLFilter native;
    qvl::platform::ThreadMessage other;
    other.message = 1234;
    long result = 0;
    EXPECT_FALSE(native.nativeEventFilter(CNativeQVLFilter::kThreadMessageType, &other, &result));
    qvl::platform::ThreadMessage note;
    note.message = qvl::kNotificationMessage;
    EXPECT_FALSE(native.nativeEventFilter("xcb_generic_event_t", &note, &result));
    QVLMessageFilter filter;
    // Built from a message whose parameters were not set, so the event carries no record. The
    // filter must still answer true, since a notification event that went on to the application
    // would have no one to handle it.
    QQVLEvent event(note);
    EXPECT_TRUE(filter.eventFilter(qApp, &event)) << "consumed, null record does nothing";
    QEvent paint(QEvent::Paint);
    EXPECT_FALSE(filter.eventFilter(qApp, &paint));
}

// The events are bare QEvent objects with nothing but a type, so the filter has to decide by the
// type alone. A filter that cast them to QKeyEvent or QMouseEvent and read their fields would read
// beyond the object here.
TEST(EventFilters, RedrawOnlyFilterSwallowsInputButNotPaintOrNotifications)
{
    TestApplication();
    COnlyRedrawEventFilter filter;
    QObject target;
    const QEvent::Type swallowed[] = {
        QEvent::MouseButtonPress, QEvent::KeyPress, QEvent::Close,     QEvent::Quit, QEvent::Wheel, QEvent::Drop,
        QEvent::ContextMenu,      QEvent::Shortcut, QEvent::TouchBegin};
    for (QEvent::Type type : swallowed) {
        QEvent e(type);
        EXPECT_TRUE(filter.eventFilter(&target, &e)) << type;
    }
    // Mouse moves and hover pass although presses and the wheel are held back. Notifications pass
    // too: with them blocked, what a worker thread reports would not arrive while the filter is
    // installed.
    const QEvent::Type passed[] = {QEvent::MouseMove,     QEvent::Paint,     QEvent::Timer,
                                   QEvent::UpdateRequest, QEvent::HoverMove, QQVLEvent::kType};
    for (QEvent::Type type : passed) {
        QEvent e(type);
        EXPECT_FALSE(filter.eventFilter(&target, &e)) << type;
    }
    // Installing twice and removing once leaves no filtering.
    qvl::Ref<CApplication> app = CApplication::GetInstanceRef();
    // The filter is not counted: after two installations a single removal has to take it out
    // completely. Callers that nest the two calls therefore lose the filter at the first removal.
    EXPECT_EQ(app->InstallRedrawOnlyFilter(), 0);
    EXPECT_EQ(app->InstallRedrawOnlyFilter(), 0);
    EXPECT_EQ(app->RemoveRedrawOnlyFilter(), 0);
    QWidget widget;
    bool closed = widget.close();
    EXPECT_TRUE(closed);
}

TEST(OsgLog, MessagesAreWrittenAsTheyCameAndTheFileStopsAtItsLimit)
{
    qvltest::ScratchFolder scratch("osg-log");
    const std::string plain = (scratch / "plain.log").string();
    {
        // Neither severity nor line end is added; repeats are written as they come.
        osg::ref_ptr<OsgNotifyHandler> log = new OsgNotifyHandler(plain);
        // Two calls with different severities make one line in the file, "Opened the model". A
        // handler that began a line for each call or put the severity in front would break it up.
        log->notify(osg::WARN, "Opened ");
        log->notify(osg::INFO, "the model\n");
        for (int i = 0; i < 3; ++i)
            log->notify(osg::WARN, "InputStream: Failed to read from stream.\n");
    }
    // Read after the block above has released the handler, so that what it had buffered is in the
    // file.
    std::ifstream in(plain);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(std::string("Opened the model\n") +
                  "InputStream: Failed to read from stream.\nInputStream: Failed to read from stream.\n"
                  "InputStream: Failed to read from stream.\n",
              text.str());

    // A damaged model makes the scene graph report one failure without end:
    // the file stops at its limit instead of filling the disk.
    const std::string flooded = (scratch / "flooded.log").string();
    {
        // Each message is 41 bytes long, so 100000 of them would be about 4.1 MB. Against the
        // limit of 4096, 99 messages make 4059 bytes and 100 make 4100.
        osg::ref_ptr<OsgNotifyHandler> log = new OsgNotifyHandler(flooded, 4096);
        for (int i = 0; i < 100000; ++i)
            log->notify(osg::WARN, "InputStream: Failed to read from stream.\n");
    }
    const auto size = fs::file_size(flooded);
    // The 100 bytes of slack leave room for the closing line, which is 62 bytes with its line end,
    // and for a last message that goes just over the limit: 4100 + 62 = 4162, still below 4196.
    EXPECT_LE(size, 4096u + 100u);
    std::ifstream tail(flooded);
    std::string line, last;
    while (std::getline(tail, line))
        last = line;
    // Being the last line of the file also shows that nothing is written after the limit was
    // reached, although almost all of the messages come after it.
    EXPECT_EQ("(The log stops here: it has reached its limit of 4096 bytes.)", last);
}

namespace {
// The thread that handled a "DataDeleted" raised on a thread of its own, or 0
// when the application handled none.
uint32_t HandlerThreadOfDeletion(CApplication* app, shelltest::CFakeStorageHosts* hosts)
{
    // The data object is a plain CUnitSource; what matters is that the application is told of a
    // deletion, not what was deleted.
    qvl::Ref<shelltest::CUnitSource> data(new shelltest::CUnitSource);
    qvl::Ref<shelltest::CPair> pair(new shelltest::CPair(data.Get()));
    uint32_t raising = 0;
    std::thread([&] {
        // Written on the new thread and read after the join, so the two accesses cannot overlap.
        raising = qvl::platform::GetCurrentThreadId();
        hosts->RaiseDataDeleted(pair.Get());
    }).join();
    // The application remembers the thread of the last storage event it handled. If it was not
    // connected, the remembered id is an older one and differs from the raising thread, so the
    // result is 0. The same comes out if it handled the event on a thread other than the raising
    // one.
    return app->LastStorageEventThread() == raising ? raising : 0;
}
}  // namespace

// The import step stops at a crash reporter that fails, with its code, before
// the temporary folder is cleared and the storage hosts are connected: data
// deleted afterwards is not closed by the application.
TEST(ApplicationImports, AFailingCrashReporterEndsTheImportStep)
{
    TestApplication();
    qvl::Ref<CApplication> app = CApplication::GetInstanceRef();
    qvl::Ref<shelltest::CFakeStorageHosts> hosts(new shelltest::CFakeStorageHosts);
    const std::string folder = Utilities::GetAppTempDirectory();
    // The cases go one step further each time. {-7, 0}: Install fails, the step returns -7 and no
    // file was added. {0, -1}: Install works, AddFile is called once and its -1 is returned. {0,
    // 0}: both work, the step returns 0 and goes on to the folder and the storage hosts.
    const struct {
        int install, add, result;
        size_t files;
    } cases[] = {{-7, 0, -7, 0}, {0, -1, -1, 1}, {0, 0, 0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.install) + " " + std::to_string(c.add));
        // No connection left from before.
        app->SetImport("StorageHosts", nullptr);
        // Running the step without storage hosts drops the connection that the previous round or
        // test has made; otherwise a deletion could be handled through that one. It runs before
        // the left-over file is written, because this run may empty the folder itself.
        app->OnImportsLoaded();
        qvl::Ref<shelltest::CCrashReports> reports(new shelltest::CCrashReports(c.install, c.add));
        app->SetImport("CrashDumpServer", qvl::Ref<shelltest::CProxy>(new shelltest::CProxy(reports.Get())).Get());
        app->SetImport("StorageHosts", qvl::Ref<shelltest::CProxy>(new shelltest::CProxy(hosts.Get())).Get());
        // Left-overs of an earlier run in the application's temporary folder.
        std::ofstream(folder + "left-over.tmp") << "x";
        // Asked before and again after the step, because another copy may start or end in between.
        // The removal of the file is expected only when this program was alone both times.
        const bool aloneBefore = Utilities::IsSingleInstance();
        ::testing::internal::CaptureStdout();
        const int result = app->OnImportsLoaded();
        const std::string printed = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(result, c.result);
        // An ASSERT, since the next check reads files[0] and must not do so on an empty list.
        ASSERT_EQ(reports->files.size(), c.files);
        if (c.files != 0)
            EXPECT_EQ(reports->files[0], "Config file: " + Utilities::GetModuleDirectory() + "qvlconfig.xml");
        EXPECT_EQ(printed.find("QVL_FORWARD_FAILURE: [CApplication:") != std::string::npos, c.result < 0) << printed;
        // The folder is emptied only while no other copy of the program
        // runs: a copy of this test started beside it keeps it as it is.
        if (c.result < 0)
            EXPECT_TRUE(fs::exists(folder + "left-over.tmp"));
        else if (aloneBefore && Utilities::IsSingleInstance())
            EXPECT_FALSE(fs::exists(folder + "left-over.tmp"));
        // The connection to the storage hosts comes last in the step. A deletion raised now is
        // handled if the step got that far, so this check tells whether a failure really stopped
        // it early.
        EXPECT_EQ(HandlerThreadOfDeletion(app.Get(), hosts.Get()) != 0, c.result >= 0);
        app->SetImport("CrashDumpServer", nullptr);
    }
    // Needed when the last round did not empty the folder because another copy was running.
    // Removing a file that is not there is no error for fs::remove.
    fs::remove(folder + "left-over.tmp");
    app->SetImport("StorageHosts", nullptr);
    // With the import gone, this run releases the connection to the local hosts object, so the
    // shared application does not keep it for the tests that follow.
    app->OnImportsLoaded();
}

// The storage hosts' events are handled at once, on the thread that raises
// them.
TEST(ApplicationImports, DeletedDataIsHandledAtOnceOnTheRaisingThread)
{
    TestApplication();
    qvl::Ref<CApplication> app = CApplication::GetInstanceRef();
    qvl::Ref<shelltest::CFakeStorageHosts> hosts(new shelltest::CFakeStorageHosts);
    app->SetImport("StorageHosts", qvl::Ref<shelltest::CProxy>(new shelltest::CProxy(hosts.Get())).Get());
    // No crash reporter is set in this test, and the step still returns 0: a missing reporter is
    // no failure, whereas one that is present and fails ends the step.
    ASSERT_EQ(app->OnImportsLoaded(), 0);
    // Not 0 means handled, and on the raising thread: no events are processed on the GUI thread in
    // between, so a queued delivery would give 0 here.
    EXPECT_NE(HandlerThreadOfDeletion(app.Get(), hosts.Get()), 0u);
    // Without storage hosts the look-up says so, and so does each of the two
    // connections that cannot be made.
    app->SetImport("StorageHosts", nullptr);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(app->OnImportsLoaded(), 0);
    const std::string printed = ::testing::internal::GetCapturedStdout();
    // Compared with the end of the output only, since imports that are missing in this test may be
    // reported before it. The three lines are one for the look-up and one for each connection.
    const std::string connections =
        "LibManager: Proxy interface not supported for \"StorageHosts\".\n"
        "QVL_RETURN_EPOINTER_IF_NULL: [qvl/helpers/Connect:85]\n"
        "QVL_RETURN_EPOINTER_IF_NULL: [qvl/helpers/Connect:85]\n";
    // Guards the subtraction in the next line: the sizes are unsigned, and with a shorter output
    // the difference would wrap round and substr would throw.
    ASSERT_GE(printed.size(), connections.size()) << printed;
    EXPECT_EQ(printed.substr(printed.size() - connections.size()), connections) << printed;
    EXPECT_EQ(HandlerThreadOfDeletion(app.Get(), hosts.Get()), 0u);
}

// While another copy of the program runs, neither the import step nor the
// second shutdown pass touches the application's temporary folder: the other
// copy may still use what is in it.
TEST(ApplicationImports, ASecondCopyOfTheProgramKeepsTheTemporaryFolder)
{
    TestApplication();
    qvl::Ref<CApplication> app = CApplication::GetInstanceRef();
    const std::string folder = Utilities::GetAppTempDirectory();
    // The folder need not exist yet, and without it the file below would not be created and the
    // test would fail for the wrong reason.
    fs::create_directories(folder);
    std::ofstream(folder + "in-use.tmp") << "x";
    qvltest::SecondCopy copy;
    // Without the second copy running the application would rightly empty the folder, so going on
    // would report a fault that is not there.
    ASSERT_TRUE(copy.Started());
    EXPECT_FALSE(Utilities::IsSingleInstance());
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(app->OnImportsLoaded(), 0);
    // Noted between the two steps and checked at the end, so that a failure tells whether the
    // import step or the release took the file.
    const bool keptAtStart = fs::exists(folder + "in-use.tmp");
    EXPECT_EQ(app->ReleaseImports(), 0);
    ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(keptAtStart);
    EXPECT_TRUE(fs::exists(folder + "in-use.tmp"));
    fs::remove(folder + "in-use.tmp");
}

TEST(ApplicationImports, QueryTableAndTextGetters)
{
    TestApplication();
    qvl::Ref<CApplication> app = CApplication::GetInstanceRef();
    // The host has several interface faces at different addresses, and the static_cast picks the
    // one that is expected. Comparing the pointers therefore checks which face an id leads to, not
    // just that one was found: 2.0 and 2.6 share the IApplication8 face, while 1.0 has its own. An
    // unknown id gives -3 and a null pointer.
    struct Case {
        const char* id;
        void* expected;
    } cases[] = {
        {"com.velquor.general.qvl.IObject/1.0", static_cast<qvl::IImportsContainer*>(app.Get())},
        {"com.velquor.vk.client.IApplication/1.0", static_cast<vk::IVKClientApplication*>(app.Get())},
        {"com.velquor.vk.client.IApplication/2.6", static_cast<vk::IApplication8*>(app.Get())},
        {"com.velquor.vk.client.IApplication/2.0", static_cast<vk::IApplication8*>(app.Get())},
        {"com.velquor.general.qvl.IApplication/1.0", static_cast<qvl::IApplication*>(app.Get())},
        {"com.velquor.shellframe.IApplication/1.0", nullptr},
    };
    for (const Case& c : cases) {
        void* out = nullptr;
        const int status = app->QueryInterface(c.id, &out);
        EXPECT_EQ(status, c.expected != nullptr ? 0 : -3) << c.id;
        EXPECT_EQ(out, c.expected) << c.id;
        // Every face starts with its IObjectBase: the reference goes back through it.
        qvl::Ref<qvl::IObjectBase>::Adopt(static_cast<qvl::IObjectBase*>(out));
    }
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(app->GetConfigFactory(nullptr), -4);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << "a null out is refused without a word";

    qvl::Ref<qvl::IStringFactory> strings;
    qvl::StringFactory::CreateInterface(strings.OutParam());
    // The text getters hand their result out as an IString, so the factory for such strings is put
    // in place before the first of them is called.
    app->SetImport("StringFactory", qvl::Ref<shelltest::CProxy>(new shelltest::CProxy(strings.Get())).Get());
    qvl::Ref<qvl::IString> title;
    EXPECT_EQ(app->GetAppTitle(title.OutParam()), 0);
    ASSERT_TRUE(title);
    // A title that was not set is an empty string object and not a null one, so callers can read
    // it without a further test.
    EXPECT_STREQ(title->GetString(), "") << "no title set yet";
    app->SetAppTitle("Inspection");
    app->GetAppTitle(title.OutParam());
    EXPECT_STREQ(title->GetString(), "Inspection");
    EXPECT_EQ(app->GetHelpLink(nullptr), -4);

    // An import of the wrong kind under "ConfigFactory" is no factory, and
    // the lookup says so.
    app->SetImport("ConfigFactory", qvl::Ref<shelltest::CProxy>(new shelltest::CProxy(strings.Get())).Get());
    qvl::Ref<config::IConfigFactory> factory;
    ::testing::internal::CaptureStdout();
    // The status is 0 although no factory was found, and the out parameter stays empty. A caller
    // has to look at the pointer; the status alone does not tell.
    EXPECT_EQ(app->GetConfigFactory(factory.OutParam()), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "LibManager: Library object for \"ConfigFactory\" does not support required interface "
              "com.velquor.general.config.IConfigFactory/1.0. Wrong import declaration or wrong plugin "
              "implementation?\n");
    EXPECT_FALSE(factory);
    // The application host is shared by the tests, so both imports are taken back here; a later
    // test would otherwise find this test's string factory under either name.
    app->SetImport("ConfigFactory", nullptr);
    app->SetImport("StringFactory", nullptr);
}

// Escape belongs to the action only while the window fills the screen: three shortcuts before,
// four with Escape as the last one in full screen, three again afterwards. Left in place, it would
// send a normal window to full screen at a press of Escape.
TEST_F(ShellWindow, FullScreenTogglesItsEscapeShortcut)
{
    QAction* action = m_window->findChild<QAction*>("action_Full_Screen");
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->shortcuts(),
              QList<QKeySequence>({QKeySequence("Alt+Return"), QKeySequence("Alt+Enter"), QKeySequence(Qt::Key_F11)}));
    m_window->show();
    action->trigger();
    EXPECT_EQ(action->shortcuts().size(), 4);
    EXPECT_EQ(action->shortcuts().back(), QKeySequence(Qt::Key_Escape));
    EXPECT_TRUE(m_window->windowState() & Qt::WindowFullScreen);
    action->trigger();
    EXPECT_EQ(action->shortcuts().size(), 3);
    EXPECT_FALSE(m_window->windowState() & Qt::WindowFullScreen);
}

TEST(Docks, MinimumWidthFollowsTheFont)
{
    // The width does not grow in proportion to the font: 6 gives 336, which is 56 for each unit,
    // 10 gives 508, which is 50.8. A size of 0 gives 0, so no fixed part is added in that case.
    const std::pair<int, int> cases[] = {{6, 336}, {7, 380}, {10, 508}, {0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(CApplication::DockMinimumWidth(c.first), c.second) << c.first;
}

// A panel that changes what it shows (one page after another, as the
// cooperative panel does) gets the height its new content asks for.
TEST(AccordionPanels, AContentThatGrowsGetsTheHeightItAsksFor)
{
    TestApplication();
    Accordion accordion(nullptr);
    accordion.resize(320, 700);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->addWidget(new QPushButton("Sign in"));
    accordion.AddPanel("Panel", 0, content, true);
    accordion.show();
    // Waits until the panel has been laid out once. The height read before that would not be the
    // one that the accordion gave it, and the comparison with the grown content would mean
    // nothing.
    ASSERT_TRUE(ProcessUntil([&] { return content->isVisible() && content->height() > 0; }));
    const int first = content->height();

    auto* page = new QWidget;
    auto* fields = new QVBoxLayout(page);
    for (int i = 0; i < 6; ++i)
        fields->addWidget(new QLineEdit);
    column->addWidget(page);
    page->show();
    // Taken from the layout after the six fields were added, so it is the height for this
    // platform's font and style and not a fixed number.
    const int wanted = content->sizeHint().height();
    // A check on the test itself: if the new content did not ask for more than the panel has, the
    // wait below would succeed without the accordion doing anything.
    ASSERT_GT(wanted, first);
    EXPECT_TRUE(ProcessUntil([&] { return content->height() >= wanted; }, 2000))
        << content->height() << " < " << wanted;
}

// A panel drawn for a smaller font sets its groups' smallest and largest
// heights below what their fields need here: the accordion gives each group
// the room its layout needs, so that no field is squeezed, and leaves a
// group that its fields fit alone.
TEST(AccordionPanels, AGroupTooLowForItsFieldsGetsTheRoomItsLayoutNeeds)
{
    TestApplication();
    Accordion accordion(nullptr);
    accordion.resize(320, 700);
    auto* content = new QWidget;
    // The panel's own limit of 60 is too low for its groups as well. Raising the limits of the
    // groups alone would not help the fields, as the content around them could not grow.
    content->setMaximumSize(450, 60);
    auto* column = new QVBoxLayout(content);
    std::vector<QLineEdit*> fields;
    std::vector<QGroupBox*> groups;
    for (const char* title : {"Reference model:", "Compared model:"}) {
        auto* group = new QGroupBox(title);
        // Smallest and largest height are both 20, while the margins set below take 11 + 11 = 22
        // already, so nothing is left for the field. 16777215 is Qt's own "no limit" for a
        // widget's size, used here for the width.
        group->setMinimumSize(0, 20);
        group->setMaximumSize(16777215, 20);
        auto* row = new QHBoxLayout(group);
        row->setContentsMargins(11, 11, 11, 11);
        fields.push_back(new QLineEdit);
        row->addWidget(fields.back());
        column->addWidget(group);
        groups.push_back(group);
    }
    // The counter-example: its limit of 500 is well above what one label needs. The accordion must
    // leave both of its limits alone, so at the end the largest height is still 500 and the
    // smallest still 0.
    auto* roomy = new QGroupBox("Roomy");
    roomy->setMaximumSize(16777215, 500);
    new QHBoxLayout(roomy);
    roomy->layout()->addWidget(new QLabel("fits"));
    column->addWidget(roomy);
    accordion.AddPanel("Comparison", 0, content, true);
    accordion.show();
    EXPECT_TRUE(ProcessUntil(
        [&] {
            // A field has its room when it is visible and at least as high as its own smallest
            // size hint. Asking for both keeps the wait from ending before the first layout.
            return std::all_of(fields.begin(), fields.end(), [](QLineEdit* field) {
                return field->isVisible() && field->height() >= field->minimumSizeHint().height();
            });
        },
        2000))
        << fields[0]->height() << " < " << fields[0]->minimumSizeHint().height();
    // The new smallest height of a group is exactly what its layout asks for, not a guess with
    // some reserve.
    for (QGroupBox* group : groups)
        EXPECT_EQ(group->minimumHeight(), group->minimumSizeHint().height()) << group->title().toStdString();
    EXPECT_EQ(roomy->maximumHeight(), 500);
    EXPECT_EQ(roomy->minimumHeight(), 0);
}

// A named panel opens as the user left it, whatever the caller asks; without
// a stored state (a first start, or a value that is no bool) it keeps the
// caller's and the forward-failure line says so. Opening and closing are
// stored, and the accordion's end is logged in its destructor's scope.
// The application host with recording settings and a recording logger for
// the accordion tests, both taken back when the test ends.
struct AccordionWiring {
    // settings and logger are created by their member initialisers, which run before this body, so
    // both can be handed to the host here. Each is wrapped in a proxy, the form in which the host
    // takes its imports.
    AccordionWiring()
    {
        TestApplication();
        app = CApplication::GetInstanceRef();
        app->SetImport("ConfigFactory", qvl::Ref<shelltest::CProxy>(
                                            new shelltest::CProxy(static_cast<config::IConfigFactory*>(settings.Get())))
                                            .Get());
        app->SetImport("Logger", qvl::Ref<shelltest::CProxy>(new shelltest::CProxy(logger.Get())).Get());
    }
    // The body of a destructor runs before the members are destroyed, so the host lets go of the
    // settings and the logger while both still exist. It also runs when a test leaves early
    // through an ASSERT.
    ~AccordionWiring()
    {
        app->SetImport("Logger", nullptr);
        app->SetImport("ConfigFactory", nullptr);
    }
    qvl::Ref<CApplication> app;
    qvl::Ref<svctest::CTestSettings> settings{new svctest::CTestSettings};
    qvl::Ref<shelltest::CRecordingLogger> logger{new shelltest::CRecordingLogger};
};

TEST(AccordionPanels, AStoredStateWinsAndAMissingOneIsReported)
{
    AccordionWiring wiring;
    const qvl::Ref<svctest::CTestSettings>& settings = wiring.settings;
    const qvl::Ref<shelltest::CRecordingLogger>& logger = wiring.logger;
    // The state of a panel is kept as text under GUI\Rollout\<name>\Expanded. "maybe" is there on
    // purpose: the key exists, but its value is no bool and counts like a missing one.
    settings->values["GUI\\Rollout\\p.open\\Expanded"] = "true";
    settings->values["GUI\\Rollout\\p.closed\\Expanded"] = "false";
    settings->values["GUI\\Rollout\\p.odd\\Expanded"] = "maybe";
    // The stored value wins in both directions: p.open asks for closed and opens, p.closed asks
    // for open and stays closed. p.new and p.odd have no usable value, so they keep what was asked
    // and are reported. The last panel has no name, so nothing is looked up and nothing reported,
    // although it also keeps what was asked.
    const struct {
        const char* name;
        bool asked, expanded, reported;
    } cases[] = {{"p.open", false, true, false},
                 {"p.closed", true, false, false},
                 {"p.new", true, true, true},
                 {"p.odd", false, false, true},
                 {"", true, true, false}};
    // Created with new and deleted by hand further down, because what the destructor logs is part
    // of the test.
    auto* accordion = new CVkAccordion(settings.Get(), nullptr, 0, "com.velquor.test.tab/1.0");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ::testing::internal::CaptureStdout();
        CAccordionItem* item = accordion->AddNamedPanel(c.name, c.name, 0, new QLabel(c.name), c.asked);
        const std::string printed = ::testing::internal::GetCapturedStdout();
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->isExpanded(), c.expanded);
        EXPECT_EQ(printed.find("QVL_FORWARD_FAILURE: [") != std::string::npos &&
                      printed.find("ShellFrame/VkAccordion.cpp:") != std::string::npos,
                  c.reported)
            << printed;
    }
    // The panels have the same order, so they stand as they were added and row 0 is p.open.
    // Closing it must turn its stored "true" into "false".
    accordion->topLevelItem(0)->setExpanded(false);
    EXPECT_EQ(settings->values["GUI\\Rollout\\p.open\\Expanded"], "false");
    delete accordion;
    ASSERT_FALSE(logger->records.empty());
    const auto& last = logger->records.back();
    EXPECT_EQ(last.message, "CVKAccordion destructor");
    EXPECT_EQ(last.function, "CVkAccordion::~CVkAccordion");
    EXPECT_EQ(last.level, qvl::LOG_TRACE);
    EXPECT_EQ(last.channel, "Main");
}

// Adding a panel through the accordion's interface is logged on the "Main"
// channel under the wrapper's own scope and source name, before and after the
// accordion takes the panel.
TEST(AccordionPanels, AddingAPanelIsLoggedUnderTheWrappersName)
{
    // The wiring comes first, so that the logger is in place when the wrapper and the accordion
    // are built.
    AccordionWiring wiring;
    const qvl::Ref<shelltest::CRecordingLogger>& logger = wiring.logger;
    {
        qvl::Ref<CAccordionWrapper> accordion(
            new CAccordionWrapper(new CVkAccordion(wiring.settings.Get(), nullptr, 0, "com.velquor.t/1.0")));
        qvl::Ref<vk::IPanelDialog> panel;
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(accordion->AddDialog("Cooperative mode", "com.velquor.vk.client.panel.cooperative/1.0", 0,
                                       new QLabel("x"), false, panel.OutParam()),
                  0);
        ::testing::internal::GetCapturedStdout();
    }
    std::vector<shelltest::CRecordingLogger::Record> added;
    // Other parts log to the same logger, so the records are picked by the wrapper's function
    // name; the two that remain are the ones before and after the panel was taken.
    for (const auto& record : logger->records)
        if (record.function == "CAccordionWrapper::AddDialog")
            added.push_back(record);
    ASSERT_EQ(added.size(), 2u);
    EXPECT_EQ(added[0].message, "Add \"Cooperative mode\" panel [id: \"com.velquor.vk.client.panel.cooperative/1.0\"]");
    EXPECT_EQ(added[1].message, "Success");
    for (const auto& record : added) {
        // The source name is the bare class name and not a path, so log filters that look for it
        // do not depend on where the sources lie.
        EXPECT_EQ(record.file, "CAccordionWrapper");
        EXPECT_EQ(record.channel, "Main");
        EXPECT_EQ(record.level, qvl::LOG_DEBUG);
    }
}

// A tool box turned into an accordion: every page a closed panel under its
// own text, in page order, marked for the panel background; the tool box
// keeps its items and stays where it was, and its widget properties but the
// style sheet pass to the accordion.
TEST(AccordionPanels, AToolBoxBecomesAnAccordionOfItsPagesAndIsLeftAsItWas)
{
    TestApplication();
    QWidget owner;
    auto* box = new QToolBox(&owner);
    box->setObjectName("legacyPanels");
    box->setStyleSheet("QToolBox { color: red; }");
    for (const char* title : {"Lens", "Lighting"}) {
        auto* page = new QWidget;
        // The page gets a layout so that it is put into the accordion as it is. A widget without
        // one is placed in a frame, and the comparison with first further down would then find the
        // frame.
        new QVBoxLayout(page);
        page->layout()->addWidget(new QLabel(title));
        box->addItem(page, title);
    }
    // Fetched before the conversion, to show afterwards that the page itself was moved under the
    // panel and not copied.
    QWidget* first = box->widget(0);
    // The 7 is the order given to the panels. Both pages get the same one, so they keep the
    // sequence they had in the tool box.
    Accordion* accordion = Accordion::FromToolBox(box, 7);
    ASSERT_NE(accordion, nullptr);
    EXPECT_EQ(accordion->parentWidget(), &owner);
    EXPECT_EQ(accordion->objectName(), "legacyPanels");
    EXPECT_TRUE(accordion->styleSheet().isEmpty());
    ASSERT_EQ(accordion->topLevelItemCount(), 2);
    for (int i = 0; i < 2; ++i) {
        QTreeWidgetItem* item = accordion->topLevelItem(i);
        auto* header = qobject_cast<AccordionPanelHeader*>(accordion->itemWidget(item, 0));
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->text(), i == 0 ? "Lens" : "Lighting");
        EXPECT_FALSE(item->isExpanded());
        EXPECT_EQ(item->data(0, CAccordionItem::kOrderRole).toInt(), 7);
    }
    // A panel is a top-level row that carries the header, with one child row that carries the
    // content. The page is therefore looked up at the child.
    EXPECT_EQ(accordion->itemWidget(accordion->topLevelItem(0)->child(0), 0), first);
    EXPECT_TRUE(first->property("accordionPanel").toBool());
    // The style sheet selects by the property checked just above: without accordionPanel set to
    // true on the widget the rule would match nothing and the background would not change.
    EXPECT_EQ(first->styleSheet(), "*[accordionPanel=\"true\"] { background: palette(window); }");
    EXPECT_EQ(box->count(), 2) << "the tool box keeps its items";
    EXPECT_FALSE(box->isHidden());
    EXPECT_EQ(Accordion::FromToolBox(nullptr, 0), nullptr);
}

// Panels of a dock tab's accordion: ordered by their order, a widget without
// a layout framed and never lower than its children, a header whose panel
// is gone pressed without effect, one stored state per name whose first row
// the visibility acts on, nothing stored for a panel without a name or an
// accordion without a configuration, and "empty" once for the last removal.
TEST(AccordionPanels, PanelsSortByOrderShareTheirNamesStateAndTheLastRemovalEmpties)
{
    AccordionWiring wiring;
    svctest::CTestSettings* settings = wiring.settings.Get();
    // Taken before the accordion exists and compared twice: one more while the accordion lives,
    // and the same number again after its deletion. A reference that leaked or was released twice
    // would show in the second comparison.
    const int32_t references = settings->GetRefCount();
    auto* accordion = new CVkAccordion(settings, nullptr, 0, "com.velquor.test.tab/1.0");
    EXPECT_EQ(settings->GetRefCount(), references + 1) << "the accordion holds its configuration";
    // Counts the emissions of the signal, so the test sees a missing one as well as one too many.
    QSignalSpy empty(accordion, &CVkAccordion::empty);
    ::testing::internal::CaptureStdout();
    // Later and Earlier share the name p.same on purpose. The stored state belongs to the name and
    // thus to both, while visibility set by name acts on the first row found, which after sorting
    // is Earlier.
    CAccordionItem* later = accordion->AddNamedPanel("Later", "p.same", 2, new QLabel("later"), false);
    auto* bare = new QWidget;
    new QLabel("a", bare);
    (new QLabel("b", bare))->setGeometry(0, 40, 50, 30);
    CAccordionItem* earlier = accordion->AddNamedPanel("Earlier", "p.same", 1, bare, false);
    CAccordionItem* unnamed = accordion->AddNamedPanel("Unnamed", "", 3, new QLabel("u"), false);
    ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(accordion->topLevelItemCount(), 3);
    EXPECT_EQ(accordion->topLevelItem(0), earlier) << "order 1 before order 2, though added later";
    EXPECT_EQ(accordion->topLevelItem(1), later);
    // The widget in the row is the frame put round the bare widget, so the bare one is found as
    // its child. Code that looks for a panel's widget through the row has to expect this extra
    // level.
    QWidget* content = accordion->itemWidget(earlier->child(0), 0);
    EXPECT_NE(qobject_cast<QFrame*>(content), nullptr);
    EXPECT_EQ(bare->parentWidget(), content);
    // Label b starts at 40 and is 30 high, so it ends at 70, below label a. Without a layout
    // nothing else would keep the widget from being squeezed below its children.
    EXPECT_EQ(bare->minimumHeight(), 70) << "the union of its children from (0, 0, 1, 1)";

    earlier->setExpanded(true);
    EXPECT_EQ(settings->values["GUI\\Rollout\\p.same\\Expanded"], "true");
    // A panel without a name would be stored under a key with an empty part,
    // GUI\Rollout\\Expanded. The loop looks for that double separator in the keys and must not
    // find it.
    unnamed->setExpanded(true);
    for (const auto& value : settings->values)
        EXPECT_EQ(value.first.find("GUI\\Rollout\\\\"), std::string::npos) << value.first;
    EXPECT_EQ(accordion->SetPanelVisible("p.same", false), 0);
    EXPECT_TRUE(earlier->isHidden());
    EXPECT_FALSE(later->isHidden()) << "the first row of the name";
    bool visible = true;
    EXPECT_EQ(accordion->IsPanelVisible("p.same", &visible), 0);
    EXPECT_FALSE(visible);
    EXPECT_EQ(accordion->SetPanelVisible("p.none", true), -1);

    // The state stored under the name opens a panel of the same name added
    // now, whatever it asks for.
    CAccordionItem* again = accordion->AddNamedPanel("Again", "p.same", 4, new QLabel("again"), false);
    EXPECT_TRUE(again->isExpanded());

    // Fetched while the item still exists, since the tree finds the header through the item.
    auto* header = qobject_cast<AccordionPanelHeader*>(accordion->itemWidget(again, 0));
    ASSERT_NE(header, nullptr);
    // Four panels exist at this point. Removing this one, later and earlier leaves one, so the
    // signal must stay silent until unnamed goes too.
    delete again;
    EXPECT_EQ(empty.count(), 0);
    header->OnPressed();
    delete later;
    delete earlier;
    EXPECT_EQ(empty.count(), 0) << "one panel remains";
    delete unnamed;
    EXPECT_EQ(empty.count(), 1);
    delete accordion;
    EXPECT_EQ(settings->GetRefCount(), references);

    // Without a configuration nothing is read (the caller's flag stands and
    // the failed read is reported) and nothing is written.
    CVkAccordion alone(nullptr, nullptr, 0, "com.velquor.test.alone/1.0");
    ::testing::internal::CaptureStdout();
    CAccordionItem* item = alone.AddNamedPanel("Alone", "p.alone", 0, new QLabel("x"), true);
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(item->isExpanded());
    EXPECT_NE(printed.find("QVL_FORWARD_FAILURE: ["), std::string::npos) << printed;
    // The test's settings are still the application's configuration here. An accordion built
    // without one must not fall back on them, so closing the panel may leave no key for p.alone.
    item->setExpanded(false);
    EXPECT_EQ(settings->values.count("GUI\\Rollout\\p.alone\\Expanded"), 0u);
}

namespace {

// A GUI plug-in that counts its starts and stops and answers the start with a scripted result: 0
// for one that works, -1 for one that fails.
class CGuiPlugin : public vk::client::IGUIPlugin, public qvl::ObjectImpl {
public:
    explicit CGuiPlugin(int result) : result(result) {}
    QVL_IMPLEMENT_OBJECT(CGuiPlugin)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<vk::client::IGUIPlugin>(vk::client::IGUIPlugin::IID(), this),
                                    qvl::QueryPart<vk::client::IGUIPlugin>(qvl::IObject::IID(), this)});
    }
    int Initialize() override
    {
        // Counted before the result is returned, so a start that fails counts as well. The test
        // uses this to show that a failed plug-in is not tried a second time.
        ++initialized;
        return result;
    }
    // Its result is not looked at.
    int Uninitialize() override
    {
        ++uninitialized;
        return -1;
    }
    int result;
    int initialized = 0;
    int uninitialized = 0;
};

// A listener that is asked before the window closes. 0 allows the close and a negative result
// refuses it.
class CClosingListener : public qvl::IApplicationEventsListenerPlugin, public qvl::ObjectImpl {
public:
    explicit CClosingListener(int result) : result(result) {}
    QVL_IMPLEMENT_OBJECT(CClosingListener)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(
            id, out,
            {qvl::QueryPart<qvl::IApplicationEventsListenerPlugin>(qvl::IApplicationEventsListenerPlugin::IID(), this),
             qvl::QueryPart<qvl::IApplicationEventsListenerPlugin>(qvl::IObject::IID(), this)});
    }
    int OnApplicationClosing() override
    {
        ++asked;
        return result;
    }
    // Public and not const, so that the test can let the same listener refuse the first close and
    // allow the second.
    int result;
    int asked = 0;
};

// A "many" import as the component manager hands it: a collection of the
// proxies of its providers, each with its class id.
qvl::Ref<qvl::IObject> Providers(std::initializer_list<std::pair<qvl::IObject*, const char*>> providers)
{
    // The proxies are made as temporaries, so after Add the collection is what keeps them alive.
    // Each carries the class id under "id", which is where the names in the log lines come from.
    qvl::Ref<qvl::Collection> list(new qvl::Collection);
    for (const auto& provider : providers)
        list->Add(qvl::Ref<shelltest::CProxy>(new shelltest::CProxy(provider.first, {{"id", provider.second}})).Get());
    return qvl::Ref<qvl::IObject>(static_cast<qvl::ICollection2*>(list.Get()));
}

}  // namespace

// The GUI plug-ins start once, each told in the log; one that fails or that
// is no GUI plug-in is left out and never stopped. Listeners are asked in
// order before a close, the first refusal keeps the window open untouched
// and the listeners after it are not asked.
TEST(PluginStart, GuiPluginsStartOnceAndListenersMayKeepTheWindowOpen)
{
    TestApplication();
    qvl::Ref<CApplication> app = CApplication::GetInstanceRef();
    qvl::Ref<shelltest::CRecordingLogger> logger(new shelltest::CRecordingLogger);
    qvl::Ref<CGuiPlugin> good(new CGuiPlugin(0)), failing(new CGuiPlugin(-1));
    // A collection offered as a plug-in: a valid object that does not answer to IGUIPlugin. It
    // stands between the good and the failing one, so the start has to go on after it.
    qvl::Ref<qvl::Collection> stranger(new qvl::Collection);
    qvl::Ref<CClosingListener> first(new CClosingListener(-1)), second(new CClosingListener(0));
    app->SetImport("Logger", qvl::Ref<shelltest::CProxy>(new shelltest::CProxy(logger.Get())).Get());
    app->SetImport("PluginsNew",
                   Providers({{good.Get(), "com.velquor.test.Good/1.0"},
                              {static_cast<qvl::ICollection2*>(stranger.Get()), "com.velquor.test.Stranger/1.0"},
                              {failing.Get(), "com.velquor.test.Failing/1.0"}})
                       .Get());
    app->SetImport(
        "ApplicationEventsListenerPlugins",
        Providers({{first.Get(), "com.velquor.test.First/1.0"}, {second.Get(), "com.velquor.test.Second/1.0"}}).Get());
    auto* window = new VKServerMainFrame(nullptr);
    // Called twice on purpose. The second call must start nothing and log nothing: the counters
    // stay at 1, also for the plug-in that failed, and the list below has four lines and not
    // eight.
    window->PluginsInitialize();
    window->PluginsInitialize();
    EXPECT_EQ(good->initialized, 1);
    EXPECT_EQ(failing->initialized, 1);
    std::vector<std::string> lines;
    // The records are reduced to "level message" of the one function, so the comparison also fixes
    // the sequence: good, stranger, failing, as in the collection. The stranger has no
    // "Initializing" line, because its interface is checked before the start is announced.
    for (const auto& record : logger->records)
        if (record.function == "VKServerMainFrame::PluginsInitializeNew")
            lines.push_back(std::to_string(record.level) + " " + record.message);
    EXPECT_EQ(lines,
              (std::vector<std::string>{
                  "3 Initializing com.velquor.test.Good/1.0",
                  "5 A plugin does not export IGUIPlugin interface! Class id: \"com.velquor.test.Stranger/1.0\".",
                  "3 Initializing com.velquor.test.Failing/1.0",
                  "5 Plugin initialization failed! Class id: \"com.velquor.test.Failing/1.0\"."}));

    // The refusal of the first listener ends the round. The counters show it: first was asked
    // once, second not at all, and no plug-in was stopped.
    EXPECT_FALSE(window->close());
    EXPECT_EQ(first->asked, 1);
    EXPECT_EQ(second->asked, 0) << "the listener after a refusal is not asked";
    EXPECT_EQ(good->uninitialized, 0) << "a refused close takes nothing down";
    first->result = 0;
    // Now both listeners are asked, which makes 2 for the first and 1 for the second, and the
    // plug-in that started is stopped once. This happens in close() and not in the destructor, as
    // the window is deleted later.
    EXPECT_TRUE(window->close());
    EXPECT_EQ(first->asked, 2);
    EXPECT_EQ(second->asked, 1);
    EXPECT_EQ(good->uninitialized, 1);
    EXPECT_EQ(failing->uninitialized, 0) << "a plug-in that failed to start is never stopped";
    delete window;
    // Taken back after the window is gone, so that the window does not lose its listeners or its
    // logger while it is being destroyed.
    for (const char* property : {"Logger", "PluginsNew", "ApplicationEventsListenerPlugins"})
        app->SetImport(property, nullptr);
}

// The window takes its stored size, place and state only when all five keys
// read; with any one missing it keeps the form's 1200 x 700.
TEST(WindowGeometry, AMissingKeyLeavesTheWindowAsTheFormBuiltIt)
{
    // Writes the five keys with one left out in turn and builds a window each time.
    AccordionWiring wiring;
    const std::pair<const char*, const char*> keys[] = {{"GUI\\Geometry\\Size\\Width", "900"},
                                                        {"GUI\\Geometry\\Size\\Height", "600"},
                                                        {"GUI\\Geometry\\Pos\\X", "40"},
                                                        {"GUI\\Geometry\\Pos\\Y", "50"},
                                                        {"GUI\\Geometry\\State", "0"}};
    // -1 leaves nothing out and is the one round where the stored 900 x 600 applies. The rounds 0
    // to 4 each lack one key, and even a missing position or state must keep the stored size from
    // being used.
    for (int missing = -1; missing < 5; ++missing) {
        // Emptied for each round, because values written in the round before would fill the gap
        // that this round is about.
        wiring.settings->values.clear();
        for (int k = 0; k < 5; ++k)
            if (k != missing)
                wiring.settings->values[keys[k].first] = keys[k].second;
        auto* window = new VKServerMainFrame(nullptr);
        // Read straight after construction, without showing the window: the stored geometry is
        // applied in the constructor, and no window manager has changed the size yet.
        EXPECT_EQ(window->size(), missing < 0 ? QSize(900, 600) : QSize(1200, 700)) << missing;
        delete window;
    }
}

#include "ShellFrameUnitTests.moc"
