#include "NotifUserData.h"

#include <chrono>

namespace coop {

namespace {

// Taken when the module is loaded, which is as the program starts.
const std::chrono::steady_clock::time_point kProcessStart = std::chrono::steady_clock::now();

}  // namespace

int32_t MonotonicClockMs()
{
    using namespace std::chrono;
    return static_cast<int32_t>(duration_cast<milliseconds>(steady_clock::now() - kProcessStart).count());
}

int CNotifUserData::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<INotifUserData>(INotifUserData::IID(), this),
                                qvl::QueryPart<INotifUserData>(qvl::IObject::IID(), this),
                                qvl::QueryPart<INotifUserData>(qvl::IObjectBase::IID(), this)});
}

}  // namespace coop
