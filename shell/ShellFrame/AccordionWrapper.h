// IAccordion over one dock tab's accordion widget, which it owns: the widget
// lives as long as the wrapper.
#pragma once

#include <vk/client/IAccordion.h>

#include <qvl/ObjectImpl.h>

#include <QPointer>

class CVkAccordion;

class CAccordionWrapper : public vk::IAccordion1, public qvl::ObjectImpl {
public:
    QVL_INTERFACE_ID("com.velquor.vk.client.CAccordion/1.0")
    explicit CAccordionWrapper(CVkAccordion* accordion);
    QVL_IMPLEMENT_OBJECT(CAccordionWrapper)
    int QueryInterface(const char* id, void** out) override;

    int AddDialog(const char* title, const char* panelId, int order, QWidget* widget, bool expanded,
                  vk::IPanelDialog** out) override;
    int GetWidget(QWidget** out) override;
    int SetPanelVisible(const char* panelId, bool visible) override;
    int IsPanelVisible(const char* panelId, bool* out) override;
    virtual ~CAccordionWrapper();
    virtual int GetAccordionWidget(QWidget** out);

    // Applies visibility inside this accordion only: 0, -1 no such panel, -7
    // no accordion.
    int SetPanelVisibilityInAccordion(const char* panelId, bool visible);

private:
    QPointer<CVkAccordion> m_accordion;
};
