/*
 * Stacks option panels by weight and sizes itself to them. Shown and child events lead to
 * RefreshGeometry, which measures the panels anew, moves the frame and hides it when nothing needs
 * room.
 */
#include "ViewPanelWidget.h"

#include <qvl/Result.h>

#include <QChildEvent>
#include <QVBoxLayout>
#include <QVariant>

CViewPanelWidget::CViewPanelWidget(QWidget* parent) : QFrame(parent)
{
    setObjectName("ViewPanel");
    setCursor(Qt::ArrowCursor);
    setMinimumSize(0, 0);
    setMaximumSize(200, 400);
    setContentsMargins(0, 0, 0, 0);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

int CViewPanelWidget::AddPanel(const char* name, const char* id, int weight, QWidget* panel)
{
    QVL_RETURN_EPOINTER_IF_NULL(panel);
    auto* box = qobject_cast<QVBoxLayout*>(layout());
    QVL_RETURN_EPOINTER_IF_NULL(box);
    // Null names and ids become empty strings. The weight must be kept as a property, because
    // FindInsertIndex reads it from the panels already placed.
    panel->setObjectName(QString::fromUtf8(name != nullptr ? name : ""));
    panel->setProperty("id", QString::fromUtf8(id != nullptr ? id : ""));
    panel->setProperty("weight", weight);
    box->insertWidget(FindInsertIndex(weight), panel, 0);
    return qvl::STATUS_OK;
}

// The first lighter panel marks the place, so equal weights keep the order they were added in: 20
// added to 30, 20, 10 gets index 2.
int CViewPanelWidget::FindInsertIndex(int weight) const
{
    auto* box = qobject_cast<QVBoxLayout*>(layout());
    if (box == nullptr)
        return -1;
    for (int i = 0; i < box->count(); ++i) {
        QWidget* widget = box->itemAt(i)->widget();
        if (widget != nullptr && widget->property("weight").toInt() < weight)
            return i;
    }
    return box->count();
}

// Measures the panels only while m_dirty is set, taking the widest width and the sum of heights:
// 120x30 and 80x50 give 120x80. Otherwise the answer comes from QFrame.
QSize CViewPanelWidget::sizeHint() const
{
    if (!m_dirty)
        return QFrame::sizeHint();
    QSize size(0, 0);
    if (QLayout* box = layout()) {
        for (int i = 0; i < box->count(); ++i) {
            QWidget* widget = box->itemAt(i)->widget();
            if (widget == nullptr)
                continue;
            const QSize hint = widget->sizeHint();
            size.setWidth(std::max(size.width(), hint.width()));
            size.setHeight(size.height() + hint.height());
        }
    }
    m_dirty = false;
    return size;
}

void CViewPanelWidget::setVisible(bool visible)
{
    // A frame of size zero stays hidden even when asked to show.
    const bool show = visible && size() != QSize(0, 0);
    if (show == isVisible())
        return;
    if (show)
        raise();
    QFrame::setVisible(show);
}

void CViewPanelWidget::RefreshGeometry()
{
    // The flag must be set before sizeHint, which clears it again after measuring.
    m_dirty = true;
    const QSize hint = sizeHint();
    if (hint != size()) {
        setGeometry(QRect(QPoint(5, 5), hint));
        setVisible(hint != QSize(0, 0));
    }
}

void CViewPanelWidget::showEvent(QShowEvent* event)
{
    RefreshGeometry();
    QFrame::showEvent(event);
}

void CViewPanelWidget::childEvent(QChildEvent* event)
{
    RefreshGeometry();
    QFrame::childEvent(event);
}
