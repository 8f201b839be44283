#include "ViewWidget.h"

#include "ViewPanelWidget.h"

#include <qvl/Result.h>

#include <QEvent>
#include <QFrame>
#include <QGLWidget>
#include <QHBoxLayout>
#include <QStyle>
#include <QVariant>

CViewWidget::CViewWidget(const QPoint& position, QWidget* parent) : QWidget(parent), m_position(position)
{
    if (position.x() < 0 || position.y() < 0)
        return;
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setMinimumSize(10, 10);
    setMaximumSize(4000, 4000);
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    m_selector = new QFrame(this);
    m_selector->setObjectName("viewSelector");
    m_selector->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_selector->setMinimumSize(40, 30);
    m_selector->setMaximumSize(4000, 4000);
    m_selector->setProperty("selected", true);
    SetSelected(m_selected);
    layout->addWidget(m_selector);
    auto* inner = new QHBoxLayout(m_selector);
    inner->setSpacing(0);
    inner->setContentsMargins(0, 0, 0, 0);

    m_panels = new CViewPanelWidget(m_selector);
    setMouseTracking(true);
    if (position == QPoint(0, 0))
        setObjectName("MainView");
    else
        setObjectName(QString("View%1,%2").arg(position.x()).arg(position.y()));
}

void CViewWidget::SetSelected(bool selected)
{
    m_selected = selected;
    if (!m_selector)
        return;
    m_selector->setProperty("selected", selected);
    // Style-sheet rules keyed on the property only apply after a re-polish.
    m_selector->style()->unpolish(m_selector);
    m_selector->style()->polish(m_selector);
    m_selector->update();
}

bool CViewWidget::IsFree() const
{
    if (!m_released)
        return false;
    return !m_selector || m_selector->findChild<QGLWidget*>() == nullptr;
}

void CViewWidget::ClearContent(bool deleteContent)
{
    if (!m_selector)
        return;
    const QList<QWidget*> children = m_selector->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        if (child == m_panels.data()) {
            child->setVisible(!deleteContent);
            continue;
        }
        if (deleteContent)
            delete child;
        m_released = deleteContent;
    }
}

void CViewWidget::SetContentWidget(QWidget* widget, bool deleteOld)
{
    ClearContent(deleteOld);
    if (widget == nullptr || !m_selector)
        return;
    widget->setParent(m_selector);
    m_selector->layout()->addWidget(widget);
    widget->installEventFilter(this);
    widget->show();
    if (m_panels)
        m_panels->setVisible(true);
}

int CViewWidget::AddPanel(const char* name, const char* id, int weight, QWidget* panel)
{
    if (!m_panels)
        return qvl::STATUS_NULL_POINTER;
    return m_panels->AddPanel(name, id, weight, panel);
}

int CViewWidget::AddPanel(QString name, QString id, int weight, QWidget* panel)
{
    return AddPanel(name.toUtf8().constData(), id.toUtf8().constData(), weight, panel);
}

bool CViewWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress && !m_selected) {
        emit onSelected();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
