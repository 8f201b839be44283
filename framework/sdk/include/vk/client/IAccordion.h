// The accordion of one dock tab as plug-ins see it, and one panel in it.
// A panel stays in its accordion exactly as long as its IPanelDialog lives.
#pragma once

#include <qvl/interfaces/IObject.h>

class QWidget;
class QTreeWidgetItem;

namespace vk {

struct IPanelDialog : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.client.IPanelItem/1.0")
    virtual int GetItem(QTreeWidgetItem** out) = 0;

protected:
    ~IPanelDialog() = default;
};

struct IAccordion : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.client.IAccordion/1.0")
    // The widget belongs to the accordion from then on.
    virtual int AddDialog(const char* title, const char* panelId, int order, QWidget* widget, bool expanded,
                          IPanelDialog** out) = 0;
    virtual int GetWidget(QWidget** out) = 0;

protected:
    ~IAccordion() = default;
};

struct IAccordion1 : IAccordion {
    QVL_INTERFACE_ID("com.velquor.vk.client.IAccordion/1.1")
    virtual int SetPanelVisible(const char* panelId, bool visible) = 0;
    virtual int IsPanelVisible(const char* panelId, bool* out) = 0;

protected:
    ~IAccordion1() = default;
};

}  // namespace vk
