// Which layer of a view the video controls and the locker follow: the
// selected video layer, else the only one; none among several unselected.
#include "TestApplication.h"
#include "TestViews.h"
#include "VideoDoubles.h"
#include "VideoLayers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace cliptest;

// A test view that answers which layer is selected.
class CSelectingView : public tabstest::CTestView {
public:
    int GetSelectedLayer(vk::IDataViewLayer** out) override
    {
        *out = selected.empty() ? nullptr : Ref<vk::IDataViewLayer>(selected.front()).Detach();
        return 0;
    }
};

TEST(VideoLayerChoice, SelectedVideoElseTheOnlyOne)
{
    TestApplication();
    const struct {
        const char* layers;  // v a video layer, i an image layer, bottom first
        int selected;        // index of the selected layer, -1 for none
        int chosen;          // index of the chosen layer, -1 for none
    } cases[] = {{"v", -1, 0}, {"ivi", 0, 1},  {"ivi", 2, 1}, {"vv", -1, -1},
                 {"vv", 1, 1}, {"vvi", 2, -1}, {"ii", 0, -1}, {"", -1, -1}};
    for (const auto& c : cases) {
        Ref<CSelectingView> view(new CSelectingView);
        std::vector<Ref<vk::IDataViewLayer>> layers;
        for (const char* kind = c.layers; *kind != '\0'; ++kind) {
            if (*kind == 'v')
                layers.emplace_back(static_cast<vk::IDataViewLayer*>(new CLayer(Movie(10, 0).Get())));
            else
                layers.emplace_back(new tabstest::CTestLayer("image"));
            view->AddLayer(layers.back().Get());
        }
        if (c.selected >= 0)
            view->selected.push_back(layers[c.selected].Get());
        Ref<vk::IVideoDataViewLayer1> chosen = clippanel::ChooseVideoLayer(view->View());
        Ref<vk::IVideoDataViewLayer1> expected =
            c.chosen >= 0 ? qvl::QueryRef<vk::IVideoDataViewLayer1>(layers[c.chosen].Get()) : nullptr;
        EXPECT_EQ(chosen.Get(), expected.Get()) << c.layers << " selected " << c.selected;
    }
}

}  // namespace
