// How many times longer a step of a test may take in this run: a sanitized
// build's test run sets FACETDESK_TEST_TIME_SCALE, and the tests, the
// programs they start and the drivers inside them stretch their limits by it.
#pragma once

#include <cstdlib>

namespace qvltest {

// FACETDESK_TEST_TIME_SCALE, and 1 without it.
inline int TimeScale()
{
    const char* scale = std::getenv("FACETDESK_TEST_TIME_SCALE");
    return scale != nullptr && std::atoi(scale) > 1 ? std::atoi(scale) : 1;
}

}  // namespace qvltest
