// The blink state of a room notification, kept in the notification's own
// user data under "timeData" so that it lives exactly as long as the
// notification, and the tab of the room can flash in step with the table.
#pragma once

#include <qvl/ObjectImpl.h>

#include <atomic>

namespace coop {

struct INotifUserData : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.coopplugin.INotifUserData/1.0")
    virtual bool IsShown() = 0;
    virtual void SetShown(bool shown) = 0;
    // MonotonicClockMs when the blink began.
    virtual int32_t GetCreationClock() = 0;

protected:
    ~INotifUserData() = default;
};

constexpr const char* kNotificationTimeKey = "timeData";

// Milliseconds on a monotonic clock since the process started, as the blink
// state counts them.
int32_t MonotonicClockMs();

class CNotifUserData : public INotifUserData, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CNotifUserData)
    int QueryInterface(const char* id, void** out) override;

    bool IsShown() override { return m_shown; }
    void SetShown(bool shown) override { m_shown = shown; }
    int32_t GetCreationClock() override { return m_creationClock; }

private:
    std::atomic<bool> m_shown{false};
    const int32_t m_creationClock = MonotonicClockMs();
};

}  // namespace coop
