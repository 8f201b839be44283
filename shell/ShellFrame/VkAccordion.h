// The accordion of one dock tab: knows its tab's identifier and order, keeps
// each named panel's opened state in the settings and signals when its last
// panel is gone.
#pragma once

#include "Accordion.h"

class CVkAccordion : public Accordion {
    Q_OBJECT
public:
    CVkAccordion(QWidget* parent, int order, const QString& name);
    ~CVkAccordion() override;

    virtual CAccordionItem* AddNamedPanel(const QString& title, const QString& name, int order, QWidget* widget,
                                          bool expanded);
    CAccordionItem* AddPanel(const QString& title, int order, QWidget* widget, bool expanded) override;
    // 0, or -1 when no panel has that name.
    int SetPanelVisible(const QString& name, bool visible);
    int IsPanelVisible(const QString& name, bool* out);
    QString GetName() const { return m_name; }
    int GetOrder() const { return m_order; }

signals:
    void empty(CVkAccordion* accordion);

protected:
    void updateGeometries() override;

private slots:
    void OnItemExpanded(QTreeWidgetItem* item);
    void OnItemCollapsed(QTreeWidgetItem* item);
    void OnRowsRemoved();

private:
    CAccordionItem* FindPanel(const QString& name) const;
    void StoreState(QTreeWidgetItem* item, bool expanded);

    // The place among the panels of its order that the panel name took
    // when it was first added to this dock tab: a panel that a plug-in
    // takes away and adds again comes back to it, and a new one stands
    // below those already shown.
    int PlaceOf(const QString& name);

    int m_order;
    QString m_name;
};
