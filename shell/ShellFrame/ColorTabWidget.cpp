/*
 * Puts a CColorTabBar in place of the standard tab bar and passes tab colours to it.
 */
#include "ColorTabWidget.h"

#include "ColorTabBar.h"

CColorTabWidget::CColorTabWidget(QWidget* parent) : QTabWidget(parent)
{
    m_bar = new CColorTabBar;
    setTabBar(m_bar);
    setAcceptDrops(true);
}

void CColorTabWidget::SetTabColor(int index, const QColor& color)
{
    if (m_bar)
        m_bar->SetTabColor(index, color);
}
