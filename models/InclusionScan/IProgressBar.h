// The progress and cancellation channel that callers hand to the analyses,
// as the SDK declares it. The analysis only ever holds it weakly and never
// owns it.
#pragma once

#include <vk/IProgressBar.h>

using vk::IProgressBar;
