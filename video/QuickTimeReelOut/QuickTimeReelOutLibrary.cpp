// The library's one export: the engine object, for the version of the
// interface that the caller was built with.
#include "QuickTimeReelOut.h"

#include <new>

#define QUICKTIMEREELOUT_API __attribute__((visibility("default")))

extern "C" QUICKTIMEREELOUT_API reelout::IQuickTimeReelOut* CreateQuickTimeReelOut(int version)
{
    if (version != reelout::kQuickTimeReelOutVersion)
        return nullptr;
    return new (std::nothrow) reelout::CQuickTimeReelOut();
}
