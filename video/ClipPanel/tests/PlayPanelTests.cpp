// The "Video Play" panel and the main window's "Video" menu over a stand-in
// video layer with the real view state, the plug-in reaching a real main
// window through a stand-in application.
#include "ContextTranslator.h"
#include "HostDouble.h"
#include "SettingsWidgetQT.h"
#include "TestApplication.h"
#include "TestProxy.h"
#include "TestViews.h"
#include "ToolsWiring.h"
#include "VideoDoubles.h"
#include "VideoPlayToolbar.h"
#include "VideoPlayWidget.h"
#include "VideoPlugin.h"

#include <QSliderEx.h>
#include <VariantFactory.h>

#include <qvl/platform/Platform.h>

#include <QPointer>

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace cliptest;

class CWindowHost : public shelltest::CHostDouble {
public:
    int GetMainWindow(QMainWindow** out) override
    {
        *out = window;
        return window != nullptr ? 0 : -1;
    }
    QMainWindow* window = nullptr;
};

class PlayPanel : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestApplication();
        qvl::platform::CreateThreadMessageQueue();
        window = std::make_unique<QMainWindow>();
        window->menuBar()->addMenu("File")->setObjectName("menuFile");
        window->menuBar()->addMenu("Help")->setObjectName("menuHelp");
        host = new CWindowHost;
        host->window = window.get();
        CVideoPlugin::GetInstance(&plugin);
        plugin->SetImport("Application", Ref<qvl::IObject>(new shelltest::CProxy(host.Get())).Get());
        view = new tabstest::CTestView;
        controller = Movie(30, 0);
        layer = new CLayer(controller.Get());
    }
    void TearDown() override { plugin->ReleaseImports(); }
    vk::IVideoDataViewLayer1* Layer() { return layer.Get(); }
    QMenu* VideoMenu() { return window->menuBar()->findChild<QMenu*>("menuVideo"); }

    std::unique_ptr<QMainWindow> window;
    Ref<CWindowHost> host;
    Ref<CVideoPlugin> plugin;
    Ref<tabstest::CTestView> view;
    Ref<CController> controller;
    Ref<CLayer> layer;
};

// An accordion that cannot make an item: it takes no panel and hands out no
// handle.
class CRefusingAccordion : public vk::IAccordion, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CRefusingAccordion)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<vk::IAccordion>(vk::IAccordion::IID(), this),
                                    qvl::QueryPart<vk::IAccordion>(qvl::IObject::IID(), this)});
    }
    int AddDialog(const char*, const char*, int, QWidget*, bool, vk::IPanelDialog** out) override
    {
        *out = nullptr;
        ++refused;
        return -1;
    }
    int GetWidget(QWidget** out) override
    {
        *out = nullptr;
        return -7;
    }
    int refused = 0;
};

// Panels that no accordion took stay the plug-in's: the next rebuild deletes
// them, where they would otherwise live on hidden, each still following the
// layer's controller, one more pair with every rebuild.
TEST(VideoControls, PanelsNoAccordionTookGoWithTheNextRebuild)
{
    TestApplication();
    qvl::platform::CreateThreadMessageQueue();
    toolstest::ToolsWiring wiring;
    qvl::Ref<CRefusingAccordion> accordion(new CRefusingAccordion);
    wiring.host->accordion = [&](const char*, vk::IAccordion** out) {
        *out = qvl::Ref<vk::IAccordion>(accordion.Get()).Detach();
        return 0;
    };
    Ref<CVideoPlugin> plugin;
    CVideoPlugin::GetInstance(&plugin);
    qvltest::SetImport(plugin.Get(), "Application", wiring.Application());
    ASSERT_EQ(plugin->Initialize(), 0);
    wiring.AddTab(1);
    tabstest::CTestView* view = wiring.firstViews.back().Get();
    Ref<CLayer> movie(new CLayer(Movie(30, 0).Get()));
    view->AddLayer(movie.Get());
    toolstest::Pump();
    ASSERT_EQ(accordion->refused, 2);
    QPointer<VideoPlayWidget> play = plugin->PlayPanel();
    QPointer<SettingsWidgetQT> source = plugin->SourcePanel();
    ASSERT_FALSE(play.isNull());
    ASSERT_FALSE(source.isNull());

    Ref<tabstest::CTestLayer> picture(new tabstest::CTestLayer("picture"));
    view->AddLayer(picture.Get());
    toolstest::Pump();
    EXPECT_EQ(accordion->refused, 4) << "the controls were rebuilt";
    EXPECT_TRUE(play.isNull());
    EXPECT_TRUE(source.isNull());
    plugin->Uninitialize();
    plugin->ReleaseImports();
}

std::vector<std::string> Entries(QMenu* menu)
{
    std::vector<std::string> texts;
    for (QAction* action : menu != nullptr ? menu->actions() : QList<QAction*>())
        texts.push_back(action->isSeparator() ? "|" : action->text().toStdString());
    return texts;
}

TEST_F(PlayPanel, VideoMenuStandsBeforeHelpAndGoesWithThePanelThatMadeIt)
{
    auto play = std::make_unique<VideoPlayWidget>(view->View(), Layer());
    auto source = std::make_unique<SettingsWidgetQT>(view->View(), Layer());
    QList<QAction*> bar = window->menuBar()->actions();
    ASSERT_EQ(bar.size(), 3);
    EXPECT_EQ(bar[1]->menu(), VideoMenu());
    EXPECT_EQ(Entries(VideoMenu()), (std::vector<std::string>{"|", "&Play/Pause", "Frame &Backward", "Frame &Forward",
                                                              "|", "Split type", "Round", "Half Time"}));
    // The keys of the play commands.
    EXPECT_EQ(play->PlayPauseAction()->shortcut(), QKeySequence("Space"));
    EXPECT_EQ(play->FrameForwardAction()->shortcut(), QKeySequence("Ctrl+Right"));
    EXPECT_EQ(play->FrameBackwardAction()->shortcut(), QKeySequence("Ctrl+Left"));

    // The source panel's entries leave with it; the menu with its maker.
    source->removeMenuEntries();
    EXPECT_EQ(Entries(VideoMenu()),
              (std::vector<std::string>{"|", "&Play/Pause", "Frame &Backward", "Frame &Forward"}));
    play->removeMenuEntries();
    EXPECT_EQ(VideoMenu(), nullptr);

    // Without a "menuHelp" menu the "Video" menu comes last.
    delete window->menuBar()->findChild<QMenu*>("menuHelp");
    bool created = false;
    QMenu* last = CVideoPlugin::GetVideoMenu(&created);
    EXPECT_TRUE(created);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(window->menuBar()->actions().back()->menu(), last);
    delete last;
}

TEST_F(PlayPanel, PanelsRebuiltOnAMenuTheyDidNotMakeLeaveNothingBehind)
{
    QMenu* own = window->menuBar()->addMenu("Video");
    own->setObjectName("menuVideo");
    for (int round = 0; round < 2; ++round) {
        auto play = std::make_unique<VideoPlayWidget>(view->View(), Layer());
        auto source = std::make_unique<SettingsWidgetQT>(view->View(), Layer());
        EXPECT_EQ(Entries(own).size(), 8u) << round;
        play->removeMenuEntries();
        source->removeMenuEntries();
    }
    EXPECT_EQ(VideoMenu(), own) << "a menu the panels found stays";
    EXPECT_TRUE(Entries(own).empty());
}

TEST_F(PlayPanel, DisplayHasRoomForTwoFrameNumbers)
{
    const struct {
        int frames, digits;
    } cases[] = {{99, 9}, {12345, 11}, {0, 9}, {1000000, 15}};
    for (const auto& c : cases)
        EXPECT_EQ(VideoPlayWidget::DisplayDigits(c.frames), c.digits) << c.frames;
}

TEST_F(PlayPanel, SliderSeeksAndAShorterMovieClampsIt)
{
    VideoPlayWidget play(view->View(), Layer());
    EXPECT_EQ(play.FrameSlider()->maximum(), 29);
    play.FrameSlider()->setValue(20);
    EXPECT_EQ(controller->index, 20);

    // Half the frames: the slider's new bound clamps it, and the clamped
    // frame reaches the layer.
    Ref<qvl::VariantFactory> variants;
    qvl::VariantFactory::GetInstance(&variants);
    Ref<qvl::IVariant> count;
    variants->CreateInt(16, count.OutParam());
    controller->frames = 16;
    controller->Events().Fire(vk::IVideoDataController::IID(), "FrameNumberChanged",
                              static_cast<vk::IVideoDataController2*>(controller.Get()), count.Get());
    EXPECT_EQ(play.FrameSlider()->maximum(), 15);
    EXPECT_EQ(controller->index, 15);
}

// The tool bar and the panel take the controller's events inside the call
// that raises them: the frame and the state show before it returns, with
// nothing left in the GUI thread's queue.
TEST_F(PlayPanel, ControllerEventsReachTheControlsInsideTheRaisingCall)
{
    VideoPlayWidget play(view->View(), Layer());
    CVideoPlayToolbar toolbar(view->View(), Layer());
    ASSERT_EQ(play.FrameSlider()->value(), 0);
    Ref<qvl::VariantFactory> variants;
    qvl::VariantFactory::GetInstance(&variants);
    Ref<qvl::IVariant> index;
    variants->CreateInt(7, index.OutParam());
    controller->Events().Fire(vk::IVideoDataController::IID(), "FrameIndexChanged",
                              static_cast<vk::IVideoDataController2*>(controller.Get()), index.Get());
    EXPECT_EQ(play.FrameSlider()->value(), 7);

    Ref<vk::IVideoDataViewState> playing;
    controller->GetViewState(playing.OutParam());
    Ref<vk::IDataViewLayerState> copy;
    qvl::QueryRef<vk::IDataViewLayerState>(playing.Get())->Clone(copy.OutParam());
    qvl::QueryRef<vk::IVideoDataViewState>(copy.Get())->SetPlay(true);
    layer->SetState(copy.Get());
    EXPECT_TRUE(play.PlayPauseAction()->isChecked());
    EXPECT_TRUE(toolbar.PlayPauseAction()->isChecked());
}

// Without a "Video" menu the panel shows its controls, but none of them is
// connected: its buttons, keys and slider leave the layer alone.
TEST_F(PlayPanel, WithoutAVideoMenuThePanelsControlsDoNothing)
{
    host->window = nullptr;
    testing::internal::CaptureStdout();
    VideoPlayWidget play(view->View(), Layer());
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed,
              "QVL_RETURN_NULL_IF: [src/VideoPlugin:177]\n"
              "QVL_RETURN_FAIL_IF_NULL: [src/VideoPlayWidget:104]\n"
              "QVL_ASSERT_AND_RETURN_IF_FAILED: [src/VideoPlayWidget:35]\n");
    EXPECT_FALSE(play.IsWired());
    ASSERT_NE(play.FrameSlider(), nullptr);
    for (QToolButton* button : play.findChildren<QToolButton*>())
        button->click();
    for (QAction* action : {play.PlayPauseAction(), play.FrameBackwardAction(), play.FrameForwardAction()})
        action->trigger();
    play.FrameSlider()->setValue(5);
    EXPECT_EQ(layer->applied, 0);
    EXPECT_EQ(controller->index, 0);
    EXPECT_FALSE(controller->state->GetPlay());
}

TEST_F(PlayPanel, WithoutAControllerThePanelIsEmptyAndAddsNoMenu)
{
    Ref<CLayer> bare(new CLayer(nullptr));
    VideoPlayWidget play(view->View(), bare.Get());
    EXPECT_FALSE(play.IsWired());
    EXPECT_EQ(play.FrameSlider(), nullptr);
    EXPECT_EQ(VideoMenu(), nullptr);
    // Not even the form's name and title: the form comes after the checks.
    EXPECT_TRUE(play.objectName().isEmpty());
    EXPECT_TRUE(play.windowTitle().isEmpty());
}

// The reset takes the layer's state before it asks the movie for its frames
// shift: a layer that has neither reports the state, at the reset's line.
TEST_F(PlayPanel, ResetAsksForTheStateFirst)
{
    struct CStatelessLayer : CLayer {
        using CLayer::CLayer;
        int GetState(vk::IDataViewLayerState** out) override
        {
            *out = nullptr;
            return -2;
        }
    };
    Ref<CStatelessLayer> stateless(new CStatelessLayer(controller.Get()));
    VideoPlayWidget play(view->View(), stateless.Get());
    ASSERT_TRUE(play.IsWired());
    testing::internal::CaptureStdout();
    play.OnResetFrameClicked();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "QVL_ASSERT_AND_RETURN_IF_NULL: [src/VideoPlayWidget:309]\n");
    EXPECT_EQ(stateless->applied, 0);
}

// The play commands' texts belong to the control that shows them.
TEST_F(PlayPanel, CommandTextsAreTranslatedInTheirControlsContext)
{
    shelltest::CContextTranslator translator({"CVideoPlayToolbar", "VideoPlayWidget"});
    CVideoPlayToolbar toolbar(view->View(), Layer());
    VideoPlayWidget play(view->View(), Layer());
    const struct {
        QAction* action;
        const char* text;
    } cases[] = {{toolbar.PlayPauseAction(), "[CVideoPlayToolbar]&Play/Pause"},
                 {toolbar.FrameBackwardAction(), "[CVideoPlayToolbar]Frame &Backward"},
                 {toolbar.FrameForwardAction(), "[CVideoPlayToolbar]Frame &Forward"},
                 {play.PlayPauseAction(), "[VideoPlayWidget]&Play/Pause"},
                 {play.FrameBackwardAction(), "[VideoPlayWidget]Frame &Backward"},
                 {play.FrameForwardAction(), "[VideoPlayWidget]Frame &Forward"}};
    for (const auto& c : cases) {
        ASSERT_NE(c.action, nullptr) << c.text;
        EXPECT_EQ(c.action->text(), c.text);
    }
    EXPECT_EQ(toolbar.windowTitle(), "[CVideoPlayToolbar]CVideoPlayToolbar");
    EXPECT_EQ(play.windowTitle(), "[VideoPlayWidget]VideoPlayWidget");
    // The form's own texts: the label until a frame text comes (this layer
    // gives none) and the reset button's.
    ASSERT_NE(toolbar.FrameLabel(), nullptr);
    EXPECT_EQ(toolbar.FrameLabel()->text(), "[CVideoPlayToolbar]1000000");
    ASSERT_NE(play.ResetButton(), nullptr);
    EXPECT_EQ(play.ResetButton()->text(), "[VideoPlayWidget]...");
}

// The play tool bar and the panel stop at a failed check with its line and
// change nothing: a layer without a controller leaves them empty, and a frame
// text the layer cannot give leaves the shown text as it was.
TEST_F(PlayPanel, FailedChecksPrintTheirLineAndChangeNothing)
{
    Ref<CLayer> bare(new CLayer(nullptr));
    const struct {
        const char* what;
        CLayer* layer;
        const char* line;
    } cases[] = {{"no controller", bare.Get(), "QVL_ASSERT_AND_RETURN_IF_NULL: [src/CVideoPlayToolbar:28]\n"},
                 {"no frame text", layer.Get(), "QVL_ASSERT_AND_RETURN_IF_FAILED: [src/CVideoPlayToolbar:132]\n"}};
    for (const auto& c : cases) {
        testing::internal::CaptureStdout();
        {
            CVideoPlayToolbar toolbar(view->View(), c.layer);
            if (c.layer == bare.Get()) {
                EXPECT_FALSE(toolbar.IsWired()) << c.what;
                EXPECT_EQ(toolbar.FrameLabel(), nullptr) << c.what;
                EXPECT_TRUE(toolbar.objectName().isEmpty()) << c.what;
            } else {
                ASSERT_NE(toolbar.FrameLabel(), nullptr) << c.what;
                EXPECT_EQ(toolbar.FrameLabel()->text(), "1000000") << c.what;
            }
        }
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_NE(std::string::npos, printed.find(c.line)) << c.what << ": " << printed;
    }

    // A frame event whose argument is no number is an assertion of the
    // control that takes it; the shown frame stays.
    CVideoPlayToolbar toolbar(view->View(), Layer());
    ASSERT_NE(toolbar.FrameLabel(), nullptr);
    const QString shown = toolbar.FrameLabel()->text();
    testing::internal::CaptureStdout();
    controller->Events().Fire(vk::IVideoDataController::IID(), "FrameIndexChanged",
                              static_cast<vk::IVideoDataController2*>(controller.Get()), nullptr);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, "QVL_ASSERT_AND_RETURN_IF_NULL: [src/CVideoPlayToolbar:95]\n");
    EXPECT_EQ(toolbar.FrameLabel()->text(), shown);

    // The panel names its own source and lines.
    VideoPlayWidget play(view->View(), Layer());
    testing::internal::CaptureStdout();
    controller->Events().Fire(vk::IVideoDataController::IID(), "FrameNumberChanged",
                              static_cast<vk::IVideoDataController2*>(controller.Get()), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "QVL_ASSERT_AND_RETURN_IF_NULL: [src/VideoPlayWidget:164]\n");
}

}  // namespace
