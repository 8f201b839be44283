// Our own stand-in for the makers' library: it hands out stations that count their
// references, so that a caller's binding can be seen to take and return them.
#include "PelluxStation.h"

#define PELLUX_API __attribute__((visibility("default")))

namespace {

int g_liveStations = 0;

class CStation final : public IPelluxStation {
public:
    CStation() { ++g_liveStations; }
    std::int32_t AddRef() override { return ++m_references; }
    std::int32_t Release() override
    {
        const std::int32_t left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }

private:
    ~CStation() { --g_liveStations; }

    std::int32_t m_references = 0;
};

}  // namespace

extern "C" PELLUX_API IPelluxStation* MakeStation() { return new CStation(); }

// How many stations exist in this process; lets a test see that its caller gave
// back what it took.
extern "C" PELLUX_API int PelluxLiveStations() { return g_liveStations; }
