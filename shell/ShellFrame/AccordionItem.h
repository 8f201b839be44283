// The top-level row of one accordion panel: sorted by the panel's order and,
// among panels of one order, by its place, carrying the panel's name for the
// dock tab's accordion.
#pragma once

#include <QObject>
#include <QTreeWidgetItem>

class CAccordionItem : public QObject, public QTreeWidgetItem {
    Q_OBJECT
public:
    static constexpr int kOrderRole = Qt::UserRole;
    static constexpr int kNameRole = Qt::UserRole + 10;
    // Among panels of one order, the lower place stands higher.
    static constexpr int kPlaceRole = Qt::UserRole + 11;

    CAccordionItem() : QTreeWidgetItem(0) {}
    // Tells the dock tab's accordion the place it leaves.
    ~CAccordionItem() override;
    bool operator<(const QTreeWidgetItem& other) const override;
};
