// What a tab's own state says of it, and what its views show, for the tests
// that follow tabs.
#pragma once

#include "ToolsWiring.h"

#include <qvl/helpers/Ref.h>
#include <vk/IViewTab.h>

namespace sstest {

// The index of the tab's active view as its state records it; -2 when the
// state does not say.
inline int ActiveIndex(vk::IViewTab* tab)
{
    qvl::Ref<vk::IViewTabState> state;
    qvl::QueryRef<vk::IViewTab9>(tab)->GetState(state.OutParam());
    int index = -2;
    state->GetActiveViewIndex(&index);
    return index;
}

// The number of layers of the tab's view of that index; -1 without one.
inline int LayerCount(vk::IViewTab* tab, int view)
{
    qvl::Ref<qvl::ICollection> layers;
    if (!toolstest::ToolsWiring::View(tab, view) ||
        toolstest::ToolsWiring::View(tab, view)->GetLayers(layers.OutParam()) < 0 || !layers)
        return -1;
    return layers->GetCount();
}

}  // namespace sstest
