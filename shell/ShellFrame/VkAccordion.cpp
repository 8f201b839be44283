/*
 * Links each panel's expanded state to one configuration key through the name stored on its item.
 * AddNamedPanel reads the key when a panel is made, and the tree's expand and collapse signals
 * write it back through StoreState. Showing, hiding and querying a panel look it up by the same
 * name.
 */
#include "VkAccordion.h"

#include "AccordionItem.h"
#include "Application.h"

#include <qvl/helpers/Logger.h>

#include <QScrollBar>

namespace {
// A panel named Histogram gets the key GUI\Rollout\Histogram\Expanded, so panels with the same
// name share one stored state.
std::string ExpandedKey(const QString& name)
{
    return ("GUI\\Rollout\\" + name + "\\Expanded").toLocal8Bit().toStdString();
}
}  // namespace

CVkAccordion::CVkAccordion(config::IConfig1* configuration, QWidget* parent, int order, const QString& name)
    : Accordion(parent), m_configuration(configuration), m_order(order), m_name(name)
{
    connect(this, &QTreeWidget::itemExpanded, this, &CVkAccordion::OnItemExpanded);
    connect(this, &QTreeWidget::itemCollapsed, this, &CVkAccordion::OnItemCollapsed);
    connect(model(), &QAbstractItemModel::rowsRemoved, this, &CVkAccordion::OnRowsRemoved);
}

CVkAccordion::~CVkAccordion()
{
    QVL_LOG_TRACE(CApplication) << "CVKAccordion destructor";
    m_configuration.Reset();
}

CAccordionItem* CVkAccordion::AddPanel(const QString& title, int order, QWidget* widget, bool expanded)
{
    return AddNamedPanel(title, title, order, widget, expanded);
}

CAccordionItem* CVkAccordion::AddNamedPanel(const QString& title, const QString& name, int order, QWidget* widget,
                                            bool expanded)
{
    if (widget == nullptr)
        return nullptr;
    CAccordionItem* item = Accordion::AddPanel(title, order, widget, expanded);
    if (item == nullptr)
        return nullptr;
    // The name must be on the item before setExpanded below, whose signal makes StoreState look it
    // up.
    item->setData(0, CAccordionItem::kNameRole, name);
    if (!name.isEmpty()) {
        // The state the user left the panel in wins over the one asked for;
        // without one (a first start) the panel keeps the state asked for.
        bool stored = false;
        if (m_configuration && m_configuration->GetBool(ExpandedKey(name).c_str(), &stored, 0) >= 0)
            item->setExpanded(stored);
        else
            QVL_CHECK_LINE_("QVL_FORWARD_FAILURE", __FILE__, __LINE__);
    }
    return item;
}

// Returns the first match in tree order, so a second panel of the same name is never found; the
// cast needs every top-level item to be a CAccordionItem.
CAccordionItem* CVkAccordion::FindPanel(const QString& name) const
{
    for (int i = 0; i < topLevelItemCount(); ++i) {
        auto* item = static_cast<CAccordionItem*>(topLevelItem(i));
        if (item->data(0, CAccordionItem::kNameRole).toString() == name)
            return item;
    }
    return nullptr;
}

int CVkAccordion::SetPanelVisible(const QString& name, bool visible)
{
    CAccordionItem* item = FindPanel(name);
    if (item == nullptr)
        return qvl::STATUS_FAIL;
    // The two flags are opposites, so equal values mean a change is due: a hidden panel (true)
    // asked to be visible (true) is shown.
    if (item->isHidden() == visible)
        item->setHidden(!visible);
    return qvl::STATUS_OK;
}

int CVkAccordion::IsPanelVisible(const QString& name, bool* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    CAccordionItem* item = FindPanel(name);
    if (item == nullptr)
        return qvl::STATUS_FAIL;
    *out = !item->isHidden();
    return qvl::STATUS_OK;
}

// Only top-level items are panels; rows inside them and panels without a name store nothing.
void CVkAccordion::StoreState(QTreeWidgetItem* item, bool expanded)
{
    if (item == nullptr || item->parent() != nullptr)
        return;
    const QString name = item->data(0, CAccordionItem::kNameRole).toString();
    if (!name.isEmpty() && m_configuration)
        m_configuration->SetBool(ExpandedKey(name).c_str(), expanded);
}

void CVkAccordion::OnItemExpanded(QTreeWidgetItem* item) { StoreState(item, true); }

void CVkAccordion::OnItemCollapsed(QTreeWidgetItem* item) { StoreState(item, false); }

// The model signals after the rows have gone, so the count no longer includes the removed panel.
void CVkAccordion::OnRowsRemoved()
{
    if (topLevelItemCount() == 0)
        emit empty(this);
}

void CVkAccordion::updateGeometries()
{
    Accordion::updateGeometries();
    // Set after the base class has run, since its own layout pass can change the scroll step.
    verticalScrollBar()->setSingleStep(16);
}
