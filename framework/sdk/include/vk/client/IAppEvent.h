// Application input events: one mouse, wheel or key input of a view, offered
// to receivers in turn until one marks it handled. Also the event type that
// plug-ins raise through the application.
#pragma once

#include <qvl/interfaces/IObject.h>

namespace vk {

struct IAppEvent : qvl::IObjectBase {
    QVL_INTERFACE_ID("com.velquor.vk.client.IAppEvent/1.0")
    virtual int GetSender(qvl::IObject** out) = 0;
    virtual bool IsHandled() = 0;
    virtual void SetHandled() = 0;

protected:
    ~IAppEvent() = default;
};

enum AppEventModifier { MODIFIER_SHIFT = 1, MODIFIER_CTRL = 2, MODIFIER_ALT = 4 };
enum AppEventButton { BUTTON_LEFT = 1, BUTTON_RIGHT = 2, BUTTON_MIDDLE = 4 };

}  // namespace vk
