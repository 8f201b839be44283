// What a tab's own state says of it, for the tests that follow tabs.
#pragma once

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

}  // namespace sstest
