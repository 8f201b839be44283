// A toolbar that a plug-in placed on a view tab: keeping the object keeps the
// toolbar on the tab, releasing the last reference takes it off again.
#pragma once

#include <qvl/interfaces/IObject.h>

class QWidget;

namespace vk {

struct IToolbar : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.client.IToolbar/1.0")
    // The toolbar widget; null once it has been deleted.
    virtual int GetWidget(QWidget** out) = 0;

protected:
    ~IToolbar() = default;
};

}  // namespace vk
