// The top-level row of one accordion panel: sorted by the panel's order,
// carrying the panel's name for the dock tab's accordion.
#pragma once

#include <QObject>
#include <QTreeWidgetItem>

class CAccordionItem : public QObject, public QTreeWidgetItem {
    Q_OBJECT
public:
    static constexpr int kOrderRole = Qt::UserRole;
    static constexpr int kNameRole = Qt::UserRole + 10;

    CAccordionItem() : QTreeWidgetItem(0) {}
    // The smaller order first; panels of one order compare by their texts,
    // which the accordion leaves empty, so they compare equal.
    bool operator<(const QTreeWidgetItem& other) const override;
};
