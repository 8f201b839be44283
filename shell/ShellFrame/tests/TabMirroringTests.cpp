// The main window's pages follow the tabs area's events, and clicks on the
// tab bar go back to the tabs area.
#include "GuiMessages.h"
#include "TestApplication.h"
#include "TestProxy.h"

#include "Application.h"
#include "MainFrame.h"

#include <vk/IViewTabsArea.h>

#include <String.h>
#include <VariantFactory.h>

#include <QLabel>
#include <QMetaMethod>
#include <QTabBar>

#include <vector>

namespace shelltest {

#define STUB(signature)                                                                                                \
    signature override { return -2; }
#define EVENT(Iface, Name) QVL_IMPLEMENT_EVENT(vk::Iface, Name, #Name)

class CFakeTab : public vk::IViewTab11, public qvl::ObjectImpl {
public:
    CFakeTab(const char* title, bool answersTitle)
        : m_title(title), m_answersTitle(answersTitle), m_widget(new QLabel(title))
    {
    }
    ~CFakeTab() { delete m_widget.data(); }
    QVL_IMPLEMENT_OBJECT(CFakeTab)
    int QueryInterface(const char* id, void** out) override
    {
        std::vector<qvl::QueryEntry> table = {qvl::QueryPart<vk::IViewTab11>(vk::IViewTab::IID(), this),
                                              qvl::QueryPart<vk::IViewTab11>(vk::IViewTab11::IID(), this),
                                              qvl::QueryPart<vk::IViewTab11>(qvl::IObject::IID(), this)};
        if (m_answersTitle)
            table.push_back(qvl::QueryPart<vk::IViewTab11>(vk::IViewTab1::IID(), this));
        for (const auto& e : table)
            if (std::string(id) == e.id) {
                e.part->AddRef();
                *out = e.part;
                return 0;
            }
        return -3;
    }
    int GetWidget(QWidget** out) override
    {
        *out = m_widget.data();
        return 0;
    }
    int GetTitle(qvl::IString** out) override
    {
        *out = qvl::String::Create(m_title);
        return 0;
    }
    int GetColor(double* r, double* g, double* b) override
    {
        *r = color[0];
        *g = color[1];
        *b = color[2];
        return 0;
    }
    int GetIconType(int* out) override
    {
        *out = iconType;
        return 0;
    }
    void SetTitleText(const char* title) { m_title = title; }
    QWidget* Widget() const { return m_widget.data(); }
    double color[3] = {0, 0, 0};
    int iconType = 0;

    STUB(int GetMainView(qvl::IObject**))
    STUB(int GetViewsCount())
    STUB(int SetViewsCount(int))
    STUB(int GetView(int, qvl::IObject**))
    STUB(int GetVisibleViewsCount())
    STUB(int PlaceView(qvl::IObject*))
    STUB(int RemoveView(int))
    STUB(int RemoveLastView())
    STUB(int SetView(int, qvl::IObject*))
    STUB(int GetActiveView(qvl::IObject**))
    STUB(int ActivateView(qvl::IObject*))
    STUB(int SetTitle(const char*))
    STUB(int SetColor(double, double, double))
    STUB(int AddToolbar(int, const char*, const char*, int, QWidget*, vk::IToolbar**))
    STUB(int SetViewLayoutType(int))
    STUB(int GetViewLayoutType(int*))
    STUB(int Reserved1())
    STUB(int Reserved2())
    STUB(int Reserved3())
    STUB(int Reserved4())
    STUB(int GetGridSize(QSize*))
    STUB(int GetViewAt(QPoint, qvl::IObject**))
    STUB(int RemoveViewAt(QPoint))
    STUB(int SetViewAt(QPoint, qvl::IObject*))
    STUB(int GetLayoutWidget(QWidget**))
    STUB(int GetState(vk::IViewTabState**))
    STUB(int SetState(vk::IViewTabState*))
    STUB(int SetIconType(int))
    EVENT(IViewTab, ViewAdded)
    EVENT(IViewTab, ViewRemoved)
    EVENT(IViewTab, ViewActivated)
    EVENT(IViewTab, ViewDeactivated)
    EVENT(IViewTab1, TitleChanged)
    EVENT(IViewTab1, ColorChanged)
    EVENT(IViewTab4, ViewLayoutChanged)
    EVENT(IViewTab7, ViewLockModeChanged)
    EVENT(IViewTab8, ViewLayerAdded)
    EVENT(IViewTab8, ViewLayerDeleted)
    EVENT(IViewTab8, ViewLayerMoved)
    EVENT(IViewTab9, LayerSelected)
    EVENT(IViewTab10, LayersSelected)
    EVENT(IViewTab11, IconTypeChanged)

private:
    std::string m_title;
    bool m_answersTitle;
    QPointer<QWidget> m_widget;
};

class CFakeTabsArea : public vk::IViewTabsArea9, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CFakeTabsArea)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<vk::IViewTabsArea9>(vk::IViewTabsArea::IID(), this),
                                    qvl::QueryPart<vk::IViewTabsArea9>(vk::IViewTabsArea9::IID(), this),
                                    qvl::QueryPart<vk::IViewTabsArea9>(qvl::IObject::IID(), this)});
    }
    void Raise(const char* iid, const char* name, qvl::IObject* argument) { m_events.Fire(iid, name, this, argument); }
    int RemoveTab(vk::IViewTab* tab) override
    {
        removed.push_back(tab);
        Raise(vk::IViewTabsArea::IID(), "TabRemoved", tab);
        return 0;
    }
    int ActivateTab(vk::IViewTab* tab) override
    {
        activated.push_back(tab);
        return 0;
    }
    int RemoveAllTabs() override { return 0; }
    std::vector<vk::IViewTab*> removed;
    std::vector<vk::IViewTab*> activated;

    STUB(int GetTabsCount())
    STUB(int GetTab(int, vk::IViewTab**))
    STUB(int AddTab(vk::IDataView*))
    STUB(int GetActiveTab(vk::IViewTab**))
    STUB(int Reserved1())
    STUB(int AddEmptyTab())
    STUB(int FindData(vk::IData*, bool*, vk::IViewTab**, vk::IDataView**, vk::IDataViewLayer**))
    STUB(int Reserved3())
    STUB(int LoadFiles(qvl::ICollection*))
    STUB(int Reserved4())
    STUB(int DropData(vk::IDragDropData*))
    STUB(int LoadFilesToView(qvl::ICollection*, qvl::IObject*))
    STUB(int SetDropEnabled(bool))
    STUB(int IsDropEnabled(bool*))
    STUB(int ShowTabBar(bool))
    STUB(int IsTabBarVisible(bool*))
    EVENT(IViewTabsArea, TabAdded)
    EVENT(IViewTabsArea, TabRemoved)
    EVENT(IViewTabsArea, TabActivated)
    EVENT(IViewTabsArea, TabDeactivated)
    EVENT(IViewTabsArea, ViewAdded)
    EVENT(IViewTabsArea, ViewRemoved)
    EVENT(IViewTabsArea, ViewActivated)
    EVENT(IViewTabsArea, ViewDeactivated)
    EVENT(IViewTabsArea, DroppedInView)
    EVENT(IViewTabsArea1, TabTitleChanged)
    EVENT(IViewTabsArea1, TabColorChanged)
    EVENT(IViewTabsArea2, ViewLayerSelected)
    EVENT(IViewTabsArea3, ViewPreCopying)
    EVENT(IViewTabsArea3, ViewCopied)
    EVENT(IViewTabsArea3, ViewMoved)
    EVENT(IViewTabsArea3, ViewPreMoving)
    EVENT(IViewTabsArea3, ViewSwapped)
    EVENT(IViewTabsArea3, ViewPreSwapping)
    EVENT(IViewTabsArea6, DropEnabledChanged)
    EVENT(IViewTabsArea6, TabBarVisibilityChanged)
    EVENT(IViewTabsArea7, ViewLayerAdded)
    EVENT(IViewTabsArea7, ViewLayerDeleted)
    EVENT(IViewTabsArea7, ViewLayerMoved)
    EVENT(IViewTabsArea8, ViewLayersSelected)
    EVENT(IViewTabsArea9, TabIconTypeChanged)
};

}  // namespace shelltest

namespace {
// A main window over a fake tabs area, the area taken back at the end.
struct MirroredWindow {
    MirroredWindow() : messages(TestApplication())
    {
        app->SetImport("ViewTabsArea", qvl::Ref<shelltest::CProxy>(new shelltest::CProxy(area.Get())).Get());
        window = new VKServerMainFrame(nullptr);
        tabs = window->TabWidget();
    }
    ~MirroredWindow()
    {
        delete window;
        app->SetImport("ViewTabsArea", nullptr);
    }
    GuiMessages messages;
    qvl::Ref<CApplication> app = CApplication::GetInstanceRef();
    qvl::Ref<shelltest::CFakeTabsArea> area{new shelltest::CFakeTabsArea};
    VKServerMainFrame* window = nullptr;
    CColorTabWidget* tabs = nullptr;
};
}  // namespace

TEST(TabMirroring, PagesFollowTheTabsAreaAndClicksGoBackToIt)
{
    MirroredWindow mirrored;
    shelltest::CFakeTabsArea* area = mirrored.area.Get();
    VKServerMainFrame* window = mirrored.window;
    CColorTabWidget* tabs = mirrored.tabs;
    int currentChanges = 0;
    QObject::connect(tabs, &QTabWidget::currentChanged, [&] { ++currentChanges; });

    qvl::Ref<shelltest::CFakeTab> a(new shelltest::CFakeTab("Stone A", true));
    qvl::Ref<shelltest::CFakeTab> b(new shelltest::CFakeTab("Stone B", false));
    area->Raise(vk::IViewTabsArea::IID(), "TabAdded", a.Get());
    area->Raise(vk::IViewTabsArea::IID(), "TabAdded", b.Get());
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), "Stone A");
    EXPECT_EQ(tabs->tabText(1), "Untitled") << "a tab without a title interface";
    EXPECT_EQ(currentChanges, 0) << "changes the tabs area made are not reported back";
    EXPECT_TRUE(area->activated.empty());

    a->SetTitleText("Stone A, pavilion");
    area->Raise(vk::IViewTabsArea1::IID(), "TabTitleChanged", a.Get());
    EXPECT_EQ(tabs->tabText(0), "Stone A, pavilion");

    struct ColourCase {
        double r, g, b;
        QColor expected;
    } colours[] = {{0.5, 0.25, 1.0, QColor(127, 63, 255, 255)}, {1.5, 0.0, 0.0, QColor()}, {-0.1, 0, 0, QColor()}};
    for (const ColourCase& c : colours) {
        a->color[0] = c.r;
        a->color[1] = c.g;
        a->color[2] = c.b;
        area->Raise(vk::IViewTabsArea1::IID(), "TabColorChanged", a.Get());
        EXPECT_EQ(tabs->ColorBar()->GetTabColor(0), c.expected) << c.r;
    }

    // Icon changes come through the owner thread's queue.
    a->iconType = 1;
    area->Raise(vk::IViewTabsArea9::IID(), "TabIconTypeChanged", a.Get());
    EXPECT_TRUE(tabs->tabIcon(0).isNull()) << "not before the event loop delivers it";
    EXPECT_TRUE(ProcessUntil([&] { return !tabs->tabIcon(0).isNull(); }, 2000));
    a->iconType = 3;
    area->Raise(vk::IViewTabsArea9::IID(), "TabIconTypeChanged", a.Get());
    ProcessUntil([] { return false; }, 100);
    EXPECT_FALSE(tabs->tabIcon(0).isNull()) << "an unknown type leaves the icon";
    a->iconType = 0;
    area->Raise(vk::IViewTabsArea9::IID(), "TabIconTypeChanged", a.Get());
    EXPECT_TRUE(ProcessUntil([&] { return tabs->tabIcon(0).isNull(); }, 2000));

    // The tabs area shows and hides its tab bar; an argument that is no
    // variant changes nothing.
    qvl::Ref<qvl::IVariantFactory> variants = qvl::VariantFactory::Instance();
    const qvl::Ref<qvl::IVariant> hide = variants->CreateBool(false);
    const qvl::Ref<qvl::IVariant> show = variants->CreateBool(true);
    window->show();
    const struct {
        qvl::IObject* argument;
        bool shown;
    } bars[] = {{hide.Get(), false}, {a.Get(), false}, {nullptr, false}, {show.Get(), true}, {a.Get(), true}};
    for (const auto& bar : bars) {
        area->Raise(vk::IViewTabsArea6::IID(), "TabBarVisibilityChanged", bar.argument);
        EXPECT_EQ(tabs->tabBar()->isVisible(), bar.shown);
    }

    // The user picks page 1, then closes page 0 (the current page stays).
    tabs->setCurrentIndex(1);
    ASSERT_EQ(area->activated.size(), 1u);
    EXPECT_EQ(area->activated[0], static_cast<vk::IViewTab*>(b.Get()));
    QWidget* widgetOfA = a->Widget();
    emit tabs->tabCloseRequested(0);
    ASSERT_EQ(area->removed.size(), 1u);
    EXPECT_EQ(area->removed[0], static_cast<vk::IViewTab*>(a.Get()));
    EXPECT_EQ(tabs->count(), 1);
    EXPECT_EQ(tabs->tabText(0), "Untitled");
    EXPECT_EQ(area->activated.size(), 1u) << "closing a page that was not current activates nothing";
    EXPECT_NE(a->Widget(), nullptr) << "the tab's widget outlives its page";
    EXPECT_EQ(widgetOfA->parent(), nullptr);
}

// Closing the current page moves the tabs area to the tab whose page became
// current, and to no tab once the last page is gone.
TEST(TabMirroring, ClosingTheCurrentPageActivatesThePageThatBecameCurrent)
{
    MirroredWindow mirrored;
    shelltest::CFakeTabsArea* area = mirrored.area.Get();
    CColorTabWidget* tabs = mirrored.tabs;
    qvl::Ref<shelltest::CFakeTab> a(new shelltest::CFakeTab("Stone A", true));
    qvl::Ref<shelltest::CFakeTab> b(new shelltest::CFakeTab("Stone B", true));
    area->Raise(vk::IViewTabsArea::IID(), "TabAdded", a.Get());
    area->Raise(vk::IViewTabsArea::IID(), "TabAdded", b.Get());
    ASSERT_EQ(tabs->currentIndex(), 0);

    emit tabs->tabCloseRequested(0);
    ASSERT_EQ(area->activated.size(), 1u);
    EXPECT_EQ(area->activated[0], static_cast<vk::IViewTab*>(b.Get()));
    emit tabs->tabCloseRequested(0);
    ASSERT_EQ(area->activated.size(), 2u);
    EXPECT_EQ(area->activated[1], nullptr) << "no page left";
    EXPECT_EQ(tabs->count(), 0);
}

// The window's own signals and slots as plug-ins and the form bind to them:
// the two signals, then the slots in their order.
TEST(TabMirroring, TheWindowDeclaresItsSignalsAndSlotsInTheirOrder)
{
    const QMetaObject& meta = VKServerMainFrame::staticMetaObject;
    std::vector<std::string> methods;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i)
        methods.push_back(meta.method(i).methodSignature().toStdString());
    EXPECT_EQ(methods, (std::vector<std::string>{
                           "PluginsInit()", "ErrorLogged(qvl::Ref<qvl::ILogData>)", "on_action_Full_Screen_triggered()",
                           "on_actionOnline_help_triggered()", "PluginsInitialize()", "PluginsInitializeLegacy()",
                           "PluginsInitializeNew()", "InitializeAppEventsListenerPlugins()",
                           "OnErrorLogged(qvl::Ref<qvl::ILogData>)", "OnPanelsDisplayToggle()"}));
    const QMetaMethod logged = meta.method(meta.indexOfSignal("ErrorLogged(qvl::Ref<qvl::ILogData>)"));
    EXPECT_EQ(logged.parameterNames(), QList<QByteArray>({"in_refLogData"}));
}
