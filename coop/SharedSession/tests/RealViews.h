// The shell's real data views in the tests of the cooperative plug-in: the
// imports a view draws with (the stereo output plug-ins, the simple maps of
// its events) wired into the shell core of the plug-in station's tab area,
// new views of a tab made as real views too, and the view state as text the
// way a view raises it and reads it.
#pragma once

#include "CoopLayer.h"
#include "PluginStation.h"
#include "ViewTestRig.h"

#include "tabs/ViewTab.h"
#include "views/DataView.h"
#include "views/DataViewState.h"

#include <SimpleMapFactory.h>

#include <string>

namespace sstest {

struct RealViews {
    // Before the plug-in station's views are made; false when the stereo
    // output plug-ins are not built.
    explicit RealViews(PluginStation& station) : tabs(station.wiring.tabs)
    {
        // The views' rig indexes only the view state's deserializer when
        // it first makes a picture: made now, and the tab state's put back,
        // so that tabs still read their own states.
        viewtest::TheServices();
        qvl::Ref<qvl::ICollection> exports(new qvl::Collection);
        const std::pair<qvl::IDeserializable*, const char*> states[] = {
            {static_cast<qvl::IDeserializable*>(tabstest::Instance<CViewTabStateFactory>().Get()),
             vk::kViewTabStateSerId},
            {static_cast<qvl::IDeserializable*>(tabstest::Instance<CDataViewStateFactory>().Get()),
             vk::kDataViewStateSerId}};
        for (const auto& [factory, serid] : states)
            exports->Add(qvl::Ref<shelltest::CProxy>(new shelltest::CProxy(factory, {{"serid", serid}})).Get());
        tabstest::Instance<CDeserializableCollection>()->SetImport("Deserializers", exports.Get());
        stereo = viewtest::StereoPlugins();
        if (stereo == nullptr)
            return;
        tabs.Import("StereoOut", stereo->outClass.Get());
        tabs.Import("LayerRenderingDataFactory", stereo->recordFactory.Get());
        qvl::Ref<qvl::CSimpleMapFactory> maps;
        qvl::CSimpleMapFactory::GetInstance(&maps);
        tabs.Import("SimpleMapFactory", static_cast<qvl::IFactory*>(maps.Get()));
        CViewTab::SetViewMaker([](qvl::Ref<vk::IDataView>* out) {
            qvl::Ref<CDataView> view(new CDataView());
            *out = qvl::Ref<vk::IDataView>(static_cast<vk::IInternalDataView*>(view.Get()));
            return 0;
        });
    }
    bool Ok() const { return stereo != nullptr; }

    // A view with one layer of solid pictures, so that it takes a scale
    // and a shift, and draws.
    static qvl::Ref<CDataView> ViewWithLayer(qvl::Ref<viewtest::CTestLayer>* layer = nullptr)
    {
        qvl::Ref<CDataView> view(new CDataView());
        qvl::Ref<viewtest::CTestLayer> made = viewtest::MakeLayer("stone");
        view->AddLayer(made->AsLayer());
        if (layer != nullptr)
            *layer = made;
        return view;
    }
    // A new tab of the area that shows the view.
    static qvl::Ref<vk::IViewTab7> AddTab(toolstest::ToolsWiring& wiring, CDataView* view)
    {
        EXPECT_EQ(wiring.area->AddTab(static_cast<vk::IInternalDataView*>(view)), 0);
        qvl::Ref<vk::IViewTab> tab;
        wiring.area->GetTab(wiring.area->GetTabsCount() - 1, tab.OutParam());
        return qvl::QueryRef<vk::IViewTab7>(tab.Get());
    }
    // Shows the tab in a window of its own and lets its view make its
    // stereo output; the view's widget, or null when it never came up.
    static CDataViewWidget* ShowTab(vk::IViewTab* tab, CDataView* view)
    {
        QWidget* window = toolstest::ToolsWiring::TabWidget(tab);
        window->resize(320, 200);
        window->show();
        if (!RunUntil([&] { return window->windowHandle() && window->windowHandle()->isExposed(); }))
            return nullptr;
        view->Widget()->updateGL();
        return view->Widget()->StereoOut() ? view->Widget() : nullptr;
    }
    // The state text that a view raises with that scale and shift: made by a
    // real view of its own, outside every tab.
    static std::string StateText(float scale, float shiftX, float shiftY)
    {
        qvl::Ref<CDataView> view = ViewWithLayer();
        qvl::Ref<CStateTexts> texts(new CStateTexts);
        static_cast<coop::ICooperable*>(view.Get())->StateChanged(texts.Get(), 0, true);
        const float shift[2] = {shiftX, shiftY};
        view->SetScale(scale);
        view->SetCanvasShift(shift);
        static_cast<coop::ICooperable*>(view.Get())->StateChanged(texts.Get(), 0, false);
        return texts->last;
    }
    struct Shown {
        float scale = 0.0f;
        float shift[2] = {0.0f, 0.0f};
        bool operator==(const Shown& other) const
        {
            return scale == other.scale && shift[0] == other.shift[0] && shift[1] == other.shift[1];
        }
    };
    // What a view shows, as its data view interface tells.
    static Shown ShownBy(qvl::IObject* view)
    {
        Shown shown;
        qvl::Ref<vk::IDataView2> dataView = qvl::QueryRef<vk::IDataView2>(view);
        if (dataView) {
            dataView->GetScale(&shown.scale);
            dataView->GetCanvasShift(shown.shift);
        }
        return shown;
    }
    // A state text as another station reads it: applied to a real view of
    // its own.
    static Shown Decode(const std::string& text)
    {
        qvl::Ref<CDataView> view = ViewWithLayer();
        qvl::Ref<qvl::IString> state = coop::MakeString(text);
        view->SetCooperativeState(qvl::NotifyData{nullptr, nullptr, nullptr, state.Get(), 0});
        return ShownBy(static_cast<vk::IInternalDataView*>(view.Get()));
    }

    tabstest::TabsWiring& tabs;
    stereotest::StereoOutRig* stereo = nullptr;
};

}  // namespace sstest
