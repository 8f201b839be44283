// The header button of one accordion panel: pressing it opens or closes the
// panel.
#pragma once

#include <QPointer>
#include <QPushButton>

class CAccordionItem;

class AccordionPanelHeader : public QPushButton {
    Q_OBJECT
public:
    AccordionPanelHeader(const QString& title, QWidget* parent, CAccordionItem* item);

public slots:
    void OnPressed();

private:
    QPointer<CAccordionItem> m_item;
};
