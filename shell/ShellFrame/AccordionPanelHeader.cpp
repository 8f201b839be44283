/*
 * Toggles the panel's row as soon as the button goes down, and does nothing once that row has been
 * deleted.
 */
#include "AccordionPanelHeader.h"

#include "AccordionItem.h"

AccordionPanelHeader::AccordionPanelHeader(const QString& title, QWidget* parent, CAccordionItem* item)
    : QPushButton(title, parent), m_item(item)
{
    setStyleSheet("text-align: left;");
    connect(this, &QPushButton::pressed, this, &AccordionPanelHeader::OnPressed);
}

void AccordionPanelHeader::OnPressed()
{
    if (m_item)
        m_item->setExpanded(!m_item->isExpanded());
}
