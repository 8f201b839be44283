#include "Accordion.h"

#include "AccordionItem.h"
#include "AccordionPanelHeader.h"

#include <QEvent>
#include <QFrame>
#include <QMetaProperty>
#include <QToolBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {

int Depth(const QWidget* widget)
{
    int depth = 0;
    for (const QWidget* up = widget->parentWidget(); up != nullptr; up = up->parentWidget())
        ++depth;
    return depth;
}

// A panel's smallest and largest sizes were chosen for the fonts and frames
// of the desktop it was drawn on; with this desktop's fonts and the
// application's style a group may need more than those sizes allow to hold
// its own fields, and its layout would then squeeze them to a few pixels.
// Such a widget is given what its layout needs, inner widgets first, since
// what a group needs depends on what its fields may take.
void LetGroupsHoldTheirFields(QWidget* content)
{
    QList<QWidget*> widgets = content->findChildren<QWidget*>();
    std::stable_sort(widgets.begin(), widgets.end(),
                     [](const QWidget* a, const QWidget* b) { return Depth(a) > Depth(b); });
    widgets.append(content);
    for (QWidget* widget : widgets) {
        if (widget->layout() == nullptr || widget->isWindow())
            continue;
        const QSize needed = widget->minimumSizeHint();
        // A smallest size of its own stands in for the layout's in the
        // parent's layout; none (0) leaves the layout's.
        QSize smallest = widget->minimumSize();
        if (smallest.width() > 0 && smallest.width() < needed.width())
            smallest.setWidth(needed.width());
        if (smallest.height() > 0 && smallest.height() < needed.height())
            smallest.setHeight(needed.height());
        if (smallest != widget->minimumSize())
            widget->setMinimumSize(smallest);
        const QSize largest = widget->maximumSize().expandedTo(needed.expandedTo(smallest));
        if (largest != widget->maximumSize())
            widget->setMaximumSize(largest);
    }
}

}  // namespace

Accordion::Accordion(QWidget* parent) : QTreeWidget(parent)
{
    setIndentation(0);
    setAnimated(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setHeaderHidden(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSortingEnabled(true);
    sortByColumn(0, Qt::AscendingOrder);
}

CAccordionItem* Accordion::AddPanel(const QString& title, int order, QWidget* widget, bool expanded)
{
    if (widget == nullptr)
        return nullptr;
    auto* child = new QTreeWidgetItem(0);
    child->setDisabled(true);
    QWidget* content = widget;
    if (widget->layout() == nullptr) {
        auto* frame = new QFrame(this);
        auto* layout = new QVBoxLayout(frame);
        layout->addWidget(widget);
        QRect extent(0, 0, 1, 1);
        for (QWidget* w : widget->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            extent = extent.united(w->geometry());
        widget->setMinimumHeight(extent.height());
        content = frame;
    }
    auto* item = new CAccordionItem;
    item->setData(0, CAccordionItem::kOrderRole, order);
    addTopLevelItem(item);
    setItemWidget(item, 0, new AccordionPanelHeader(title, this, item));
    if (expanded)
        item->setExpanded(true);
    item->addChild(child);
    setItemWidget(child, 0, content);
    LetGroupsHoldTheirFields(content);
    return item;
}

bool Accordion::viewportEvent(QEvent* event)
{
    // A content widget whose size hint changed posts this to its parent, the
    // viewport; the tree itself keeps the row heights it measured first. The
    // change may be the application's style or font reaching the panel.
    if (event->type() == QEvent::LayoutRequest) {
        for (int i = 0; i < topLevelItemCount(); ++i) {
            QTreeWidgetItem* panel = topLevelItem(i);
            if (panel->childCount() > 0)
                if (QWidget* content = itemWidget(panel->child(0), 0))
                    LetGroupsHoldTheirFields(content);
        }
        scheduleDelayedItemsLayout();
    }
    return QTreeWidget::viewportEvent(event);
}

Accordion* Accordion::FromToolBox(QToolBox* toolBox, int order)
{
    if (toolBox == nullptr)
        return nullptr;
    auto* accordion = new Accordion(qobject_cast<QWidget*>(toolBox->parent()));
    // The pages move into the accordion; the tool box itself is left as it
    // is, for its owner to hide or delete.
    for (int i = 0; i < toolBox->count(); ++i) {
        QWidget* page = toolBox->widget(i);
        const QString title = toolBox->itemText(i);
        if (page == nullptr)
            continue;
        page->setProperty("accordionPanel", true);
        page->setStyleSheet("*[accordionPanel=\"true\"] { background: palette(window); }");
        accordion->AddPanel(title, order, page, false);
    }
    const QMetaObject& meta = QWidget::staticMetaObject;
    for (int i = 0; i < meta.propertyCount(); ++i) {
        QMetaProperty property = meta.property(i);
        if (property.isWritable() && QLatin1String(property.name()) != QLatin1String("styleSheet"))
            property.write(accordion, property.read(toolBox));
    }
    return accordion;
}
