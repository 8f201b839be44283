// What the presets tests share: the real tab of real views, stone models
// written at test time, the application host as the plug-in meets it (its
// layer factory and the shell's real accordion), and reading back what a
// layer shows.
#pragma once

#include "ModelTabRig.h"
#include "PanelHost.h"
#include "StoneScenes.h"

#include <qvl/interfaces/IVariant.h>
#include <vk/client/I3DModelDataViewLayer.h>

#include <set>

namespace presettest {

using qvl::Ref;

class PresetTest : public modeltabtest::ModelTabTest {
protected:
    void SetUp() override
    {
        ModelTabTest::SetUp();
        host->createDataViewLayer = [](vk::IData* data, vk::ICommandLineParameters*, vk::IDataViewLayer** out) {
            return Ref<CDataViewLayerFactory>(new CDataViewLayerFactory())->CreateLayer(data, out);
        };
        CViewTabsArea* tabs = area.Get();
        host->viewTabsArea = [tabs](vk::IViewTabsArea** out) {
            *out = Ref<vk::IViewTabsArea>(static_cast<vk::IViewTabsArea*>(tabs)).Detach();
            return 0;
        };
        stone = ModelFile(stonetest::StoneScene().get(), "stone.osgt");
        ASSERT_TRUE(stone);
    }

    vk::IApplication2* Application() { return static_cast<vk::IApplication2*>(host.Get()); }

    Ref<vk::IDataViewLayer> AddStoneLayer(int viewIndex, vk::ITriModel* model = nullptr)
    {
        return qvl::QueryRef<vk::IDataViewLayer>(AddModelLayer(viewIndex, model ? model : stone.Get()).Get());
    }

    // The layers of the view, bottom first.
    std::vector<Ref<vk::IDataViewLayer>> Layers(int viewIndex)
    {
        Ref<qvl::ICollection> layers;
        View(viewIndex)->GetLayers(layers.OutParam());
        std::vector<Ref<vk::IDataViewLayer>> out;
        for (int i = 0; layers && i < layers->GetCount(); ++i)
            out.push_back(layers->GetItemRef<vk::IDataViewLayer>(i));
        return out;
    }

    Ref<metatest::CPanelHost> host{new metatest::CPanelHost};
    Ref<vk::ITriModel1> stone;
};

// What a model layer shows: its renderer's class, the node ids it hides, and
// whether the layer is visible.
struct Shown {
    std::string renderer;
    std::set<int> hidden;
    bool visible = false;
};

inline Shown ShownBy(vk::IDataViewLayer* layer)
{
    Shown shown;
    Ref<vk::I3DModelDataViewLayer2> model = qvl::QueryRef<vk::I3DModelDataViewLayer2>(layer);
    Ref<vk::I3DRenderer1> renderer;
    model->GetRenderer(renderer.OutParam());
    Ref<qvl::IString> classId;
    renderer->GetClassId(classId.OutParam());
    shown.renderer = classId->GetString();
    Ref<qvl::ICollection> hidden;
    renderer->GetInvisibleNodes(hidden.OutParam());
    for (int i = 0; hidden && i < hidden->GetCount(); ++i) {
        int id = 0;
        hidden->GetItemRef<qvl::IVariant>(i)->GetInt(&id);
        shown.hidden.insert(id);
    }
    Ref<vk::IDataViewLayerState> state;
    layer->GetState(state.OutParam());
    qvl::QueryRef<vk::IDataViewLayerState1>(state.Get())->GetVisible(&shown.visible);
    return shown;
}

}  // namespace presettest
