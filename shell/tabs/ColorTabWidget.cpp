/*
 * Installs the tinting tab bar in a QTabWidget and takes file drops: dragEnterEvent decides
 * whether a drag is welcome, and dropEvent hands its data to CDataViewWidget.
 */
#include "ColorTabWidget.h"

#include "ColorTabBar.h"

#include "core/ShellLog.h"
#include "views/DataViewWidget.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

CColorTabWidget::CColorTabWidget(QWidget* parent) : QTabWidget(parent)
{
    // setTabBar has to run before any tab is added; it also makes this widget the bar's parent,
    // which then deletes it.
    m_bar = new CColorTabBar;
    setTabBar(m_bar);
    setAcceptDrops(true);
}

void CColorTabWidget::SetTabColor(int index, const QColor& color)
{
    if (m_bar)
        m_bar->SetTabColor(index, color);
}

void CColorTabWidget::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->dropAction() != Qt::IgnoreAction && CDataViewWidget::IsAcceptableFileDrop(event->mimeData())) {
        event->acceptProposedAction();
        SHELL_LOG_DEBUG << "CColorTabWidget::dragEnterEvent: accepted";
        return;
    }
    SHELL_LOG_DEBUG << "CColorTabWidget::dragEnterEvent: ignored";
    event->ignore();
}

void CColorTabWidget::dropEvent(QDropEvent* event)
{
    // Files dropped on the tab bar open as new data, each set in a new tab.
    if (CDataViewWidget::DropMimeData(event->mimeData(), true, QPoint(0, 0)) < 0)
        event->ignore();
}
