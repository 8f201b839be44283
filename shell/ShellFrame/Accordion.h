// A vertical list of collapsible panels: a tree whose top-level rows are the
// panel headers and whose one child row under each holds the panel's widget.
#pragma once

#include <QTreeWidget>

class CAccordionItem;
class QToolBox;

class Accordion : public QTreeWidget {
    Q_OBJECT
public:
    explicit Accordion(QWidget* parent);
    // Null, and nothing added, for a null widget.
    virtual CAccordionItem* AddPanel(const QString& title, int order, QWidget* widget, bool expanded);
    // A new accordion with every page of the tool box as a closed panel.
    static Accordion* FromToolBox(QToolBox* toolBox, int order);

protected:
    // A panel whose content asks for another size (a new page, a new row)
    // has its row laid out again, so that the content keeps its size hint.
    bool viewportEvent(QEvent* event) override;
};
