/*
 * Lays out one caption, value and lamp in a row and passes text and state on to these child
 * widgets. Each lamp state change schedules a repaint, where the state picks the fill colour.
 */
#include "IndicatorWidget.h"

#include <QHBoxLayout>
#include <QPainter>

CIndicatorWidget::CIndicatorDisplayWidget::CIndicatorDisplayWidget(QWidget* parent) : QWidget(parent)
{
    setFixedSize(10, 10);
}

void CIndicatorWidget::CIndicatorDisplayWidget::SetState(int state)
{
    m_state = state;
    update();
}

void CIndicatorWidget::CIndicatorDisplayWidget::paintEvent(QPaintEvent* event)
{
    // A negative state draws nothing at all, while one above 2 skips the brush and leaves an
    // unfilled outline.
    if (m_state >= 0) {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        static const Qt::GlobalColor colours[] = {Qt::green, Qt::yellow, Qt::red};
        if (m_state <= 2)
            painter.setBrush(QBrush(colours[m_state], Qt::SolidPattern));
        painter.drawEllipse(QPoint(width() / 2, height() / 2), width() / 2, height() / 2);
    }
    QWidget::paintEvent(event);
}

CIndicatorWidget::CIndicatorWidget(const QString& caption, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    setLayout(layout);
    m_caption = new QLabel(caption);
    m_value = new QLabel;
    m_lamp = new CIndicatorDisplayWidget;
    // The layout is already installed on this widget, so adding the parts makes them its children.
    layout->addWidget(m_caption);
    layout->addWidget(m_value);
    layout->addWidget(m_lamp);
}

CIndicatorWidget::~CIndicatorWidget() = default;

void CIndicatorWidget::SetText(const QString& text)
{
    // The guarded pointer turns null if the label is destroyed first.
    if (m_value)
        m_value->setText(text);
}

void CIndicatorWidget::SetState(int state)
{
    if (m_lamp)
        m_lamp->SetState(state);
}
