// The private scheduler of the analysis's parallel stages: at most four worker
// threads, each lowered to the weakest priority an unprivileged process may
// set, so that a long scan never takes the desktop's processors from the user.
#pragma once

#include <functional>

namespace inclusionscan {

// Runs work inside the bounded, low-priority arena and waits for it.
void RunInScanArena(const std::function<void()>& work);

}  // namespace inclusionscan
