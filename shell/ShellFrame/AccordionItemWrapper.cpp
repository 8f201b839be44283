/*
 * Ties a panel's row to the lifetime of a reference-counted object. The row is held by a guarded
 * pointer, so if the tree deletes it first, the destructor finds null and does nothing.
 */
#include "AccordionItemWrapper.h"

#include "AccordionItem.h"

namespace {
void DeleteChildren(QTreeWidgetItem* item)
{
    // Counts down because takeChild moves the later rows to lower indices.
    for (int i = item->childCount() - 1; i >= 0; --i) {
        QTreeWidgetItem* child = item->child(i);
        DeleteChildren(child);
        delete item->takeChild(i);
    }
}
}  // namespace

CAccordionItemWrapper::CAccordionItemWrapper(CAccordionItem* item) : m_item(item) {}

CAccordionItemWrapper::~CAccordionItemWrapper()
{
    if (m_item)
        DeleteChildren(m_item.data());
    if (m_item)
        delete m_item.data();
}

int CAccordionItemWrapper::QueryInterface(const char* id, void** out)
{
    if (out == nullptr)
        return qvl::STATUS_NO_INTERFACE;
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<vk::IPanelDialog>(vk::IPanelDialog::IID(), this),
                                qvl::QueryPart<vk::IPanelDialog>(qvl::IObject::IID(), this),
                                qvl::QueryPart<vk::IPanelDialog>(qvl::IObjectBase::IID(), this)});
}

int CAccordionItemWrapper::GetItem(QTreeWidgetItem** out)
{
    // Succeeds with null once the row is gone; the wrapper keeps ownership.
    QVL_CHECK_PRECOND_AT(out != nullptr, "CAccordionItemWrapper", __LINE__);
    *out = m_item.data();
    return qvl::STATUS_OK;
}
