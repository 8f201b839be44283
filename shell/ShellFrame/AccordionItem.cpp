/*
 * Sorts panel rows by their integer order, falling back to text on ties.
 */
#include "AccordionItem.h"

bool CAccordionItem::operator<(const QTreeWidgetItem& other) const
{
    const int mine = data(0, kOrderRole).toInt();
    const int theirs = other.data(0, kOrderRole).toInt();
    if (mine != theirs)
        return mine < theirs;
    return text(0) < other.text(0);
}
