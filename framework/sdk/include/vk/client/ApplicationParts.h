// What GUI plug-ins take from the application host on every use: the tab
// area in the version they need, and the main window.
#pragma once

#include <qvl/helpers/Ref.h>
#include <vk/IViewTabsArea.h>
#include <vk/client/IApplication.h>

namespace vk {

// The application's tab area as I; null without an application, without a
// tab area or when the area does not answer I.
template <class I>
qvl::Ref<I> TabsAreaOf(IApplication* application)
{
    qvl::Ref<IViewTabsArea> area;
    if (application != nullptr)
        application->GetViewTabsArea(area.OutParam());
    return qvl::QueryRef<I>(area.Get());
}

// The main window, or null.
inline QMainWindow* MainWindowOf(IApplication* application)
{
    QMainWindow* window = nullptr;
    if (application != nullptr && application->GetMainWindow(&window) < 0)
        window = nullptr;
    return window;
}

}  // namespace vk
