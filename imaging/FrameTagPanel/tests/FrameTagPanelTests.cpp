// The frame metadata panel plug-in in process: the shell's real accordion,
// real frame piles carrying real metadata maps, and a live-stream layer that
// raises "FrameChanged" through the real message-based delivery.
#include "FrameTagPanelPlugin.h"
#include "MetadataWidget.h"

#include "LayerSelection.h"
#include "PanelHost.h"

#include <Collection.h>
#include <FramePileFactory.h>
#include <FramePileFactory2.h>
#include <ImageFactory.h>
#include <SimpleMap.h>
#include <SimpleMapFactory.h>

#include <qvl/Delivery.h>
#include <qvl/platform/Platform.h>
#include <vk/client/IDataViewLayer.h>

#include <QPointer>
#include <QTreeWidget>

#include <ServiceTestDoubles.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

using qvl::Ref;

// A live-stream layer: its current frame is whatever the test set.
class CStreamLayer : public vk::IVideoStream, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CStreamLayer)
    int QueryInterface(const char* id, void** out) override
    {
        // Answers for no data layer interface, so the plug-in finds no video data here, clears its
        // controller and goes on to show the panel.
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<vk::IVideoStream>(vk::IVideoStream::IID(), this),
                                    qvl::QueryPart<vk::IVideoStream>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<vk::IVideoStream>(qvl::IObjectBase::IID(), this)});
    }
    QVL_IMPLEMENT_EVENT(vk::IVideoStream, FrameChangedEvent, "FrameChanged")
    int GetCurrentFrame(vk::server::IConstFramePile** out) override
    {
        // Counted even when no panel is shown, which lets tests tell how many refreshes reached
        // the stream. The temporary Ref below adds a reference and Detach passes it to the caller,
        // so the layer keeps its own.
        ++frameRequests;
        *out = Ref<vk::server::IConstFramePile>(frame).Detach();
        // Reports success for a null frame as well, so the refresh gets past its failure check and
        // stops at the missing metadata.
        return 0;
    }
    // Only queues the notification for the plug-in's connection; the handler runs when Pump is
    // called.
    void FireFrame()
    {
        m_events.Fire(vk::IVideoStream::IID(), "FrameChanged", static_cast<vk::IVideoStream*>(this), nullptr);
    }
    Ref<vk::server::IConstFramePile> frame;
    int frameRequests = 0;
};

using CSelection = shelltest::CLayerSelection;

// Drives the shared plug-in object by calling its selection handler directly; a successful
// Initialize is not needed. As the plug-in is a singleton, whatever a test leaves in it would
// reach the next one, hence the clearing in SetUp and TearDown.
class FrameTagPanel : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Owner-thread delivery goes through this thread's message queue, so the queue is made
        // before any test connects to a layer.
        qvl::platform::CreateThreadMessageQueue();
        Ref<qvl::CSimpleMapFactory> maps;
        qvl::CSimpleMapFactory::GetInstance(&maps);
        Ref<qvl::CollectionFactory> collections;
        qvl::CollectionFactory::GetInstance(&collections);
        vk::server::CFramePileFactory2::GetInstance(&piles);
        piles->SetImport("CollectionFactory",
                         qvltest::ProxyOf(static_cast<qvl::ICollectionFactory*>(collections.Get())).Get());
        piles->SetImport("SimpleMap", qvltest::ProxyOf(static_cast<qvl::IFactory*>(maps.Get())).Get());
        // The older factory gets the same map factory, although the tests call only the newer one
        // themselves.
        Ref<vk::server::CFramePileFactory> piles1;
        vk::server::CFramePileFactory::GetInstance(&piles1);
        piles1->SetImport("SimpleMap", qvltest::ProxyOf(static_cast<qvl::IFactory*>(maps.Get())).Get());

        CFrameTagPanelPlugin::GetInstance(&plugin);
        // Clears imports an earlier test may have left in the shared object before this test's
        // host goes in.
        plugin->ReleaseImports();
        plugin->SetImport("Application", host->Import().Get());
    }
    void TearDown() override
    {
        // Removes the panel and unfollows the layer while the imports are still set, so the next
        // test starts with nothing followed.
        plugin->Uninitialize();
        plugin->ReleaseImports();
    }

    // A one-image frame whose metadata holds the entries.
    Ref<vk::server::IConstFramePile> Frame(const std::vector<std::pair<std::string, std::string>>& entries)
    {
        Ref<qvl::SimpleMap> map(new qvl::SimpleMap);
        for (const auto& e : entries)
            map->SetString(e.first.c_str(), e.second.c_str());
        Ref<qvl::IImageFactory> images(new qvl::ImageFactory());
        Ref<qvl::IImage> image;
        // The picture is only a carrier for the metadata; its size and pixels are not looked at.
        images->CreateImage(4, 2, qvl::IF_RGB, qvl::IR_8U, qvl::IO_TOPLEFT, image.OutParam());
        Ref<qvl::IConstImage> still;
        images->ToConstImage(image.Get(), still.OutParam());
        Ref<vk::server::IConstFramePile> pile;
        // EXPECT, not ASSERT: the fatal form needs a function that returns void. On failure the
        // test goes on with whatever pile came back.
        EXPECT_EQ(0, piles->CreateConstStack(still.Get(), map.Get(), pile.OutParam()));
        return pile;
    }
    // Runs the handler at once, without the queue, so the panel can be checked right after the
    // call. A null layer stands for a selection without a video layer.
    void Select(qvl::IObject* layer)
    {
        // The view only serves as a sender that is not null; without one the handler would return
        // before looking at the stream.
        Ref<CSelection> message(new CSelection(view.Get(), layer));
        qvl::NotifyData note{nullptr, vk::IViewTabsArea2::IID(), "ViewLayerSelected",
                             static_cast<vk::IDataViewLayerMessage*>(message.Get()), 0};
        plugin->OnViewLayerSelected(note);
    }
    static void Pump()
    {
        // Takes turns between the two queues, so that Qt events posted by a notification's
        // handler, and notifications raised by Qt events, are run as well.
        for (int round = 0; round < 3; ++round) {
            qvl::PumpNotificationMessages();
            QCoreApplication::processEvents();
        }
    }
    // Joins the top-level rows in tree order, as in "Exposure=10;Gain=1;". A panel without rows
    // gives an empty string, which "no panel" keeps apart from a missing one.
    std::string Values() const
    {
        std::string out;
        MetadataWidget* widget = plugin->Widget();
        if (!widget)
            return "no panel";
        QTreeWidget* tree = widget->findChild<QTreeWidget*>();
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            out +=
                tree->topLevelItem(i)->text(0).toStdString() + "=" + tree->topLevelItem(i)->text(1).toStdString() + ";";
        return out;
    }

    // Members are destroyed in reverse order, so the reference to the plug-in is given up before
    // the one to the host.
    Ref<metatest::CPanelHost> host{new metatest::CPanelHost};
    Ref<vk::server::CFramePileFactory2> piles;
    Ref<CFrameTagPanelPlugin> plugin;
    Ref<CStreamLayer> view{new CStreamLayer};
};

}  // namespace

TEST_F(FrameTagPanel, AStreamLayerShowsTheFrameOnScreenAndEachFrameChangeRefreshesIt)
{
    Ref<CStreamLayer> layer(new CStreamLayer);
    layer->frame = Frame({{"Exposure", "10"}, {"Gain", "1"}});
    Select(layer.Get());
    EXPECT_EQ(host->Panels(), std::vector<std::string>{"com.velquor.vk.client.panel.framemetadata/1.0"});
    EXPECT_EQ(Values(), "Exposure=10;Gain=1;");

    layer->frame = Frame({{"Exposure", "20"}, {"Gain", "1"}});
    layer->FireFrame();
    // The old value still shows because the event is only queued. A handler called directly by
    // FireFrame would already give 20 here.
    EXPECT_EQ(Values(), "Exposure=10;Gain=1;") << "delivered later, on this thread";
    Pump();
    EXPECT_EQ(Values(), "Exposure=20;Gain=1;");
}

TEST_F(FrameTagPanel, EachRefreshLogsItsTimingAtInfoOnThePerformanceChannel)
{
    Ref<svctest::CRecordingLogger> logger(new svctest::CRecordingLogger);
    // Set before the selection, because the selection itself makes the first timed refresh.
    plugin->SetImport("Logger", qvltest::ProxyOf(static_cast<qvl::ILogger*>(logger.Get())).Get());
    Ref<CStreamLayer> layer(new CStreamLayer);
    layer->frame = Frame({{"Exposure", "10"}});
    Select(layer.Get());
    layer->FireFrame();
    Pump();
    std::vector<svctest::LogEntry> timings;
    for (const auto& entry : logger->entries)
        if (entry.message.find("Executed [CFrameTagPanelPlugin::OnNewVideoFrame] in [") == 0)
            timings.push_back(entry);
    ASSERT_EQ(2u, timings.size()) << "one for the selection, one for the new frame";
    for (const auto& entry : timings) {
        EXPECT_EQ("Performance", entry.channel);
        EXPECT_EQ(qvl::LOG_INFO, entry.level);
        EXPECT_EQ("com.velquor.vk.CFrameTagPanelPlugin/1.0", entry.source);
        // Only the ending is compared, since the measured time differs from run to run.
        EXPECT_EQ(" ms]", entry.message.substr(entry.message.size() - 4));
    }
    // The plug-in outlives this test, so the local logger is taken out of it again.
    plugin->SetImport("Logger", nullptr);
}

TEST_F(FrameTagPanel, SelectingTheSameLayerAgainFollowsItOnce)
{
    Ref<CStreamLayer> layer(new CStreamLayer);
    layer->frame = Frame({{"Exposure", "10"}});
    Select(layer.Get());
    Select(layer.Get());
    EXPECT_EQ(host->Panels().size(), 1u);
    // The two selections have asked for a frame once each, so this is 2. One connection brings it
    // to 3, while a second connection would bring it to 4.
    const int before = layer->frameRequests;
    layer->FireFrame();
    Pump();
    EXPECT_EQ(layer->frameRequests - before, 1);
}

TEST_F(FrameTagPanel, ASelectionOfNoVideoLayerRemovesThePanelAndKeepsTheLayerFollowed)
{
    Ref<CStreamLayer> layer(new CStreamLayer);
    layer->frame = Frame({{"Exposure", "10"}});
    Select(layer.Get());
    ASSERT_TRUE(plugin->FollowsLayer());

    Select(nullptr);
    // Carries out pending deleteLater calls, so that a panel removed that way is really gone when
    // the host is asked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(host->Panels().empty());
    EXPECT_EQ(plugin->Widget(), nullptr);
    EXPECT_TRUE(plugin->FollowsLayer());
    // Its frames are still asked for, with no panel to show them.
    const int before = layer->frameRequests;
    layer->FireFrame();
    Pump();
    EXPECT_EQ(layer->frameRequests, before + 1);
}

TEST_F(FrameTagPanel, AFrameWithoutMetadataLeavesTheRowsOnScreen)
{
    Ref<CStreamLayer> layer(new CStreamLayer);
    layer->frame = Frame({{"Exposure", "10"}});
    Select(layer.Get());
    // The stream now hands out a null frame with a success code. The refresh finds no metadata
    // container and returns, leaving the value 10 in the tree.
    layer->frame = nullptr;
    layer->FireFrame();
    Pump();
    EXPECT_EQ(Values(), "Exposure=10;");
}

TEST_F(FrameTagPanel, APanelTheAccordionRefusesIsNotLeaked)
{
    // Leaves the panel without a place to go. ShowPanel either finds no accordion and makes no
    // widget, or gets no dialog and deletes the one it made.
    delete host->accordion.data();
    Ref<CStreamLayer> layer(new CStreamLayer);
    layer->frame = Frame({{"Exposure", "10"}});
    Select(layer.Get());
    EXPECT_EQ(plugin->Widget(), nullptr);
    // A widget without a parent counts as top-level, so a leaked MetadataWidget would turn up in
    // this list.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<MetadataWidget*>(w), nullptr);
}

// The shell's accordion, which hands the new frame to the plug-in while it
// adds the panel, as an event delivered at once would.
class CCallingAccordion : public vk::IAccordion1, public qvl::ObjectImpl {
public:
    CCallingAccordion(vk::IAccordion1* inner, std::function<void()> during) : m_inner(inner), m_during(during) {}
    QVL_IMPLEMENT_OBJECT(CCallingAccordion)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<vk::IAccordion1>(vk::IAccordion1::IID(), this),
                                    qvl::QueryPart<vk::IAccordion1>(vk::IAccordion::IID(), this),
                                    qvl::QueryPart<vk::IAccordion1>(qvl::IObject::IID(), this)});
    }
    int AddDialog(const char* title, const char* panelId, int order, QWidget* widget, bool expanded,
                  vk::IPanelDialog** out) override
    {
        // The real accordion adds the panel first. The callback then runs before ShowPanel gets
        // control back, when the dialog exists but the plug-in has not stored its widget yet.
        const int added = m_inner->AddDialog(title, panelId, order, widget, expanded, out);
        m_during();
        return added;
    }
    int GetWidget(QWidget** out) override { return m_inner->GetWidget(out); }
    int SetPanelVisible(const char* panelId, bool visible) override
    {
        return m_inner->SetPanelVisible(panelId, visible);
    }
    int IsPanelVisible(const char* panelId, bool* out) override { return m_inner->IsPanelVisible(panelId, out); }

private:
    Ref<vk::IAccordion1> m_inner;
    std::function<void()> m_during;
};

class CCallingHost : public metatest::CPanelHost {
public:
    int GetAccordion(const char* tab, vk::IAccordion** out) override
    {
        Ref<vk::IAccordion> inner;
        const int found = metatest::CPanelHost::GetAccordion(tab, inner.OutParam());
        if (found < 0)
            return found;
        // Each call makes a new wrapper with its own copy of the callback, so the callback must be
        // set before the selection that asks for the accordion.
        Ref<vk::IAccordion1> calling(new CCallingAccordion(qvl::QueryRef<vk::IAccordion1>(inner.Get()).Get(), during));
        *out = Ref<vk::IAccordion>(calling.Get()).Detach();
        return 0;
    }
    std::function<void()> during;
};

// The panel was added under the plug-in's own lock, which the frame's
// refresh takes as well: the refresh waited for itself.
TEST_F(FrameTagPanel, AFrameDeliveredWhileThePanelIsAddedIsShown)
{
    Ref<CCallingHost> calling(new CCallingHost);
    int refreshes = 0;
    // Calls the handler on the same thread in the middle of AddDialog. If ShowPanel held its write
    // lock there, the read lock in RefreshFrame would block and the test would hang.
    calling->during = [&] {
        qvl::NotifyData note{nullptr, vk::IVideoStream::IID(), "FrameChanged", nullptr, 0};
        plugin->OnNewVideoFrame(note);
        ++refreshes;
    };
    // Replaces the host that SetUp installed with the one whose accordion calls back.
    plugin->ReleaseImports();
    plugin->SetImport("Application", calling->Import().Get());
    Ref<CStreamLayer> layer(new CStreamLayer);
    layer->frame = Frame({{"Exposure", "10"}});
    Select(layer.Get());
    EXPECT_EQ(refreshes, 1);
    // The refresh during the add found no stored widget; the value comes from the one
    // OnViewLayerSelected makes after ShowPanel.
    EXPECT_EQ(Values(), "Exposure=10;");
}

TEST_F(FrameTagPanel, InitializeWithoutATabAreaFails)
{
    testing::internal::CaptureStdout();
    // This host yields no tabs area, so Initialize stops at its null check with the pointer error,
    // before it connects anything.
    EXPECT_EQ(plugin->Initialize(), -4);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("QVL_RETURN_EPOINTER_IF_NULL: [FrameTagPanelPlugin:42]\n"), std::string::npos) << out;
}
