/*
 * Shows a view's magnifier over a neighbouring cell of the tab's grid, by default centred and at
 * three quarters of that cell's width and height. A new magnifier is placed through the active tab
 * of the tabs area, which OnImportsLoaded has to fetch first. Existing ones are placed again when
 * a tab becomes current or its layout changes. Both paths use the same neighbour search and then
 * give the magnifier a new parent widget.
 */
#include "NearbyLoupeManager.h"

#include "MagnifierViewWidget.h"

#include <vk/client/IDataView.h>

#include <QPoint>
#include <QSize>

int FindNeighbourViewWidget(vk::IViewTab* tab, qvl::IObject* view, QWidget** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = nullptr;
    QVL_RETURN_EPOINTER_IF_NULL(view);
    qvl::Ref<vk::IViewTab5> grid = qvl::QueryRef<vk::IViewTab5>(tab);
    QVL_RETURN_EPOINTER_IF_NULL(grid);
    QSize size;
    QVL_FORWARD_FAILURE(grid->GetGridSize(&size));
    const int columns = size.width();
    const int rows = size.height();
    // Every cell is asked in turn, empty ones too: the first that cannot be
    // asked ends the search.
    int column = -1, row = -1;
    // The outer condition ends the search too, because the break leaves only the inner loop.
    for (int i = 0; i < columns && column < 0; ++i) {
        for (int j = 0; j < rows; ++j) {
            qvl::Ref<qvl::IObject> cell;
            QVL_FORWARD_FAILURE(grid->GetViewAt(QPoint(i, j), cell.OutParam()));
            if (cell.Get() == view) {
                column = i;
                row = j;
                break;
            }
        }
    }
    if (column < 0)
        return qvl::STATUS_FAIL;
    // The neighbour is the cell to the right, or in the last column the one to the left. With a
    // single column it stays the same column.
    const int n = column < columns - 1 ? column + 1 : std::max(column - 1, 0);
    // Cells are counted row by row, and a cell beyond the visible views moves the choice one row
    // up. In a 2 x 2 grid with 3 views, the view at column 0, row 1 tries index 3 and ends at
    // column 1, row 0.
    const int m = row * columns + n < grid->GetVisibleViewsCount() ? row : std::max(row - 1, 0);
    qvl::Ref<qvl::IObject> neighbour;
    if (n == column && m == row)
        neighbour = view;
    else
        QVL_FORWARD_FAILURE(grid->GetViewAt(QPoint(n, m), neighbour.OutParam()));
    qvl::Ref<vk::IDataView> dataView = qvl::QueryRef<vk::IDataView>(neighbour.Get());
    QVL_RETURN_FAIL_IF_NULL(dataView);
    return dataView->GetWidget(out);
}

CNearbyLoupeManager::CNearbyLoupeManager()
    : CGenericLoupeManager(CMagnifierViewWidget::SIZE_FACTORS, 0.75f, 0.75f,
                           CMagnifierViewWidget::ALIGN_HCENTER | CMagnifierViewWidget::ALIGN_VCENTER)
{
}

CNearbyLoupeManager::~CNearbyLoupeManager()
{
    m_tabsArea = nullptr;
    m_currentTab = nullptr;
}

int CNearbyLoupeManager::OnConfigChanged(qvl::IConfig* config)
{
    return ReadSize(config, "AutoSize\\WidthFactor", "AutoSize\\HeightFactor");
}

int CNearbyLoupeManager::PlaceNewMagnifier(vk::IInternalMagnifierView* magnifier, qvl::IObject* view)
{
    QVL_RETURN_EPOINTER_IF_NULL(m_tabsArea);
    qvl::Ref<vk::IViewTab> tab;
    QVL_FORWARD_FAILURE(m_tabsArea->GetActiveTab(tab.OutParam()));
    QWidget* parent = nullptr;
    QVL_FORWARD_FAILURE(FindNeighbourViewWidget(tab.Get(), view, &parent));
    QVL_FORWARD_FAILURE(magnifier->SetParentWidget(parent));
    return qvl::STATUS_OK;
}

int CNearbyLoupeManager::OnImportsLoaded()
{
    m_tabsArea = nullptr;
    m_tabsArea = GetImport<vk::IViewTabsArea>("ViewTabsArea").Get();
    QVL_RETURN_EPOINTER_IF_NULL(m_tabsArea);
    qvl::Ref<vk::IViewTab> tab;
    QVL_FORWARD_FAILURE(m_tabsArea->GetActiveTab(tab.OutParam()));
    // Without an active tab now, tab activation is never followed.
    QVL_FORWARD_FAILURE(SetCurrentTab(tab.Get()));
    m_tabsArea.Connect(&vk::IViewTabsArea::TabActivated, this, &CNearbyLoupeManager::OnTabActivated,
                       qvl::DELIVERY_OWNER_THREAD);
    return qvl::STATUS_OK;
}

// A null tab is an error, while a tab without IViewTab5 is accepted but has no grid, so nothing is
// placed or followed there.
int CNearbyLoupeManager::SetCurrentTab(vk::IViewTab* tab)
{
    m_currentTab = nullptr;
    QVL_RETURN_EPOINTER_IF_NULL(tab);
    m_currentTab = qvl::QueryRef<vk::IViewTab5>(tab).Get();
    if (!m_currentTab)
        return qvl::STATUS_OK;
    m_currentTab.Connect(&vk::IViewTab5::ViewLayoutChanged, this, &CNearbyLoupeManager::OnViewLayoutChanged,
                         qvl::DELIVERY_OWNER_THREAD);
    PlaceAllMagnifiers();
    return qvl::STATUS_OK;
}

void CNearbyLoupeManager::PlaceAllMagnifiers()
{
    qvl::Ref<vk::IViewTab> tab(static_cast<vk::IViewTab*>(m_currentTab.Get()));
    if (!tab)
        return;
    // Views without a magnifier are passed over, and a failed search for one view does not keep
    // the others from being placed.
    for (int i = 0; i < tab->GetVisibleViewsCount(); ++i) {
        qvl::Ref<qvl::IObject> view;
        tab->GetView(i, view.OutParam());
        if (!view)
            continue;
        qvl::Ref<vk::IInternalMagnifierView> magnifier = FindMagnifierOfView(view.Get());
        if (!magnifier)
            continue;
        QWidget* parent = nullptr;
        FindNeighbourViewWidget(tab.Get(), view.Get(), &parent);
        magnifier->SetParentWidget(parent);
    }
}

void CNearbyLoupeManager::OnTabActivated(qvl::NotifyData& data)
{
    SetCurrentTab(qvl::QueryRef<vk::IViewTab>(data.argument).Get());
}

void CNearbyLoupeManager::OnViewLayoutChanged(qvl::NotifyData&) { PlaceAllMagnifiers(); }
