// A test fixture for the stereo panels: the real tab area with one view that
// shows a simulated microscope's live layer, an accordion that takes the
// panels, and the helpers to select the layer, wait for a result and draw an
// overlay's pass in that view.
#pragma once

#include "AccordionDouble.h"
#include "GridDoubles.h"
#include "MicroscopeSimulator.h"
#include "ToolsWiring.h"

#include <Collection.h>
#include <qvl/helpers/NotifyRef.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace paralleltest {

class CMicroscopeRig : public ::testing::Test {
protected:
    toolstest::ToolsWiring wiring;
    qvl::Ref<toolstest::CAccordion> accordion{new toolstest::CAccordion};
    qvl::Ref<CMicroscopeSimulator> microscope;
    qvl::Ref<CMicroscopeData> data;
    qvl::Ref<CMicroscopeLayer> layer;
    toolstest::CTestView* view = nullptr;

    // Panels go into this fixture's accordion.
    void HookAccordion()
    {
        wiring.host->accordion = [this](const char*, vk::IAccordion** out) {
            *out = qvl::Ref<vk::IAccordion>(accordion.Get()).Detach();
            return 0;
        };
    }
    // A microscope looking at a texture of `size` with the right camera set
    // off by `misalignment`, shown in a new tab's view and selected there.
    void ShowMicroscope(cv::Size size, SGeometry misalignment)
    {
        microscope = new CMicroscopeSimulator(correlatortest::MakeTexture(size, 3), misalignment);
        data = new CMicroscopeData(microscope.Get());
        layer = new CMicroscopeLayer(microscope.Get(), data.Get());
        wiring.AddTab(1);
        view = wiring.firstViews.back().Get();
        view->AddLayer(layer->AsLayer());
        toolstest::Pump();
        Select(layer->AsLayer());
    }
    void Select(vk::IDataViewLayer* chosen)
    {
        qvl::Ref<qvl::ICollection> list(new qvl::Collection);
        list->Add(chosen);
        view->SelectLayers(list.Get(), true);
        toolstest::Pump();
    }
    // Selects the microscope's layer while the dock, reached through `host`,
    // takes no panel; answers how many widgets named `panelName` are left.
    int PanelsLeftWhenTheDockRefuses(toolstest::CPlugInHost* host, const char* panelName)
    {
        class CRefusingAccordion : public toolstest::CAccordion {
        public:
            int AddDialog(const char*, const char*, int, QWidget*, bool, vk::IPanelDialog** out) override
            {
                *out = nullptr;
                return -1;
            }
        };
        qvl::Ref<CRefusingAccordion> refusing(new CRefusingAccordion);
        const auto taking = host->accordion;
        host->accordion = [&refusing](const char*, vk::IAccordion** out) {
            *out = qvl::Ref<vk::IAccordion>(refusing.Get()).Detach();
            return 0;
        };
        Select(layer->AsLayer());
        host->accordion = taking;
        int left = 0;
        for (QWidget* widget : QApplication::allWidgets())
            left += widget->objectName() == panelName ? 1 : 0;
        return left;
    }
    // Lets go of every hold the rig has on the microscope; true when the
    // microscope then goes, that is when nothing else kept it.
    bool MicroscopeGoesWhenLetGo()
    {
        qvl::NotifyWeakRef<vk::server::IStereoWZoomWFocusHardware> watch(
            static_cast<vk::server::IStereoWZoomWFocusHardware1*>(microscope.Get()));
        if (!watch)
            return false;
        layer->hardware = nullptr;
        data->hardware = nullptr;
        microscope = nullptr;
        return !watch;
    }
    bool WaitFor(const std::function<bool()>& done, int ms = 60000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < ms) {
            toolstest::Pump();
            QThread::msleep(5);
        }
        return done();
    }
    // Runs the event loop through `ticks` periods of a timer of `ms`: as
    // many periods as the panels' own timers of that interval go through.
    void RunTicks(int ms, int ticks)
    {
        QTimer timer;
        int seen = 0;
        QObject::connect(&timer, &QTimer::timeout, [&] { ++seen; });
        timer.start(ms);
        WaitFor([&] { return seen >= ticks; });
    }
    // The overlay's pass in the rig's view.
    std::unique_ptr<gridtest::CRecordingRenderer> DrawPass(vk::IOverlay* overlay)
    {
        std::unique_ptr<gridtest::CRecordingRenderer> renderer(new gridtest::CRecordingRenderer);
        qvl::Ref<layertest::CContext> context(new layertest::CContext(1));
        context->view = qvl::QueryRef<vk::IDataView>(view->View());
        EXPECT_EQ(0, overlay->Draw(renderer.get(), context.Get()));
        return renderer;
    }
};

}  // namespace paralleltest
