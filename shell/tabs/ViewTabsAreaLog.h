// The name the tabs area's trace lines and check lines carry as their
// source, so that a log or a console filtered by it follows the tabs apart
// from the rest of the shell.
#pragma once

#include "core/ShellImports.h"

#include <qvl/helpers/Logger.h>

#include <string>

namespace viewtabs {

constexpr const char* kTabsAreaSource = "CViewTabsArea";

struct TabsAreaLogOwner {
    static const char* ClassID() { return kTabsAreaSource; }
    template <class I>
    static qvl::Ref<I> GetImport(const std::string& property)
    {
        return shellcore::Import<I>(property);
    }
};

}  // namespace viewtabs

#define TABS_TRACE QVL_LOG_TRACE(::viewtabs::TabsAreaLogOwner)
