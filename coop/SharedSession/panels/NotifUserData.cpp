#include "NotifUserData.h"

#include <chrono>

namespace coop {

int32_t MonotonicClockMs()
{
    using namespace std::chrono;
    return static_cast<int32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

int CNotifUserData::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<INotifUserData>(INotifUserData::IID(), this),
                                qvl::QueryPart<INotifUserData>(qvl::IObject::IID(), this),
                                qvl::QueryPart<INotifUserData>(qvl::IObjectBase::IID(), this)});
}

}  // namespace coop
