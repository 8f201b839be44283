// The application host as the shell's libraries reach it: the host hands
// itself to the core while it lives (and takes itself back when it goes), so
// that views and tabs ask it for views, layers and the tabs area through its
// interface, without knowing its class.
#pragma once

#include <vk/client/IApplication.h>

#include <qvl/helpers/Ref.h>

namespace shellcore {

// The host is not held: it hands itself over and takes itself back.
void SetApplication(vk::IApplication8* application);
// Takes the host back only when it is the one handed over.
void ClearApplication(vk::IApplication8* application);
// The host, or null when none has handed itself over.
qvl::Ref<vk::IApplication8> Application();

}  // namespace shellcore
