// IPanelDialog over one panel of an accordion: releasing the last reference
// takes the panel, with the plug-in's widget, out of the accordion.
#pragma once

#include <vk/client/IAccordion.h>

#include <qvl/ObjectImpl.h>

#include <QPointer>

class CAccordionItem;

class CAccordionItemWrapper : public vk::IPanelDialog, public qvl::ObjectImpl {
public:
    explicit CAccordionItemWrapper(CAccordionItem* item);
    ~CAccordionItemWrapper();
    QVL_IMPLEMENT_OBJECT(CAccordionItemWrapper)
    int QueryInterface(const char* id, void** out) override;
    int GetItem(QTreeWidgetItem** out) override;

private:
    QPointer<CAccordionItem> m_item;
};
