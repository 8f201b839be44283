// The accordion of one dock tab: knows its tab's identifier and order, keeps
// each named panel's opened state in the settings and signals when its last
// panel is gone.
#pragma once

#include "Accordion.h"

#include <config/IConfig.h>

#include <qvl/helpers/Ref.h>

class CVkAccordion : public Accordion {
    Q_OBJECT
public:
    // The panels' opened states are kept in the configuration, which the
    // accordion holds while it lives; without one they are neither read nor
    // written.
    CVkAccordion(config::IConfig1* configuration, QWidget* parent, int order, const QString& name);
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

    qvl::Ref<config::IConfig1> m_configuration;
    int m_order;
    QString m_name;
};
