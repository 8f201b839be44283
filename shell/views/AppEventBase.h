// What every application input event shares: its sender and the handled
// flag, which receivers may only set.
#pragma once

#include <vk/client/IAppEvent.h>

#include <qvl/helpers/Ref.h>

#include <qnamespace.h>

#include <optional>

class AppEventBase : public vk::IAppEvent {
public:
    explicit AppEventBase(qvl::IObject* sender) : m_sender(sender) {}
    virtual ~AppEventBase() = default;

    int GetSender(qvl::IObject** out) override
    {
        if (out == nullptr)
            return qvl::STATUS_NULL_POINTER;
        *out = qvl::Ref<qvl::IObject>(m_sender).Detach();
        return qvl::STATUS_OK;
    }
    bool IsHandled() override { return m_handled; }
    void SetHandled() override { m_handled = true; }

    // Qt's button and modifier states as the events carry them: left 1,
    // right 2, middle 4; Shift 1, Ctrl 2, Alt 4.
    static int Buttons(Qt::MouseButtons buttons) { return static_cast<int>(buttons) & 7; }
    static int Modifiers(Qt::KeyboardModifiers modifiers) { return (static_cast<int>(modifiers) >> 25) & 7; }

private:
    qvl::Ref<qvl::IObject> m_sender;
    bool m_handled = false;
};

// The events' own values are optional: absent unless given.
using OptionalInt = std::optional<int>;
inline OptionalInt FromPointer(const int* p) { return p != nullptr ? OptionalInt(*p) : OptionalInt(); }

// Forwards the IAppEvent operations of the interface chain to AppEventBase.
#define SHELL_FORWARD_APP_EVENT                                                                                        \
    int GetSender(qvl::IObject** out) override { return AppEventBase::GetSender(out); }                                \
    bool IsHandled() override { return AppEventBase::IsHandled(); }                                                    \
    void SetHandled() override { AppEventBase::SetHandled(); }
