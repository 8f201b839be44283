#include "AccordionItem.h"

#include "VkAccordion.h"

CAccordionItem::~CAccordionItem()
{
    if (auto* accordion = qobject_cast<CVkAccordion*>(treeWidget()))
        accordion->PanelLeaving(data(0, kNameRole).toString(), data(0, kPlaceRole).toInt());
}

bool CAccordionItem::operator<(const QTreeWidgetItem& other) const
{
    const int mine = data(0, kOrderRole).toInt();
    const int theirs = other.data(0, kOrderRole).toInt();
    if (mine != theirs)
        return mine < theirs;
    const int myPlace = data(0, kPlaceRole).toInt();
    const int theirPlace = other.data(0, kPlaceRole).toInt();
    if (myPlace != theirPlace)
        return myPlace < theirPlace;
    return text(0) < other.text(0);
}
