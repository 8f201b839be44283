#include "LutWidget.h"

#include <QPainter>

#include <cmath>

CLutWidget::CLutWidget(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed));
    setMinimumHeight(100);
    setMinimumWidth(100);
    resize(100, 100);
}

CLutWidget::~CLutWidget() = default;

void CLutWidget::SetLUT(const std::vector<float>& table)
{
    {
        QWriteLocker guard(&m_lock);
        m_table = table;
    }
    update();
}

std::vector<float> CLutWidget::LUT() const
{
    QReadLocker guard(&m_lock);
    return m_table;
}

void CLutWidget::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int w = rect().right() - rect().left();
    const int h = rect().bottom() - rect().top();
    {
        QReadLocker guard(&m_lock);
        // One entry has no line to draw, and no position to compute.
        const size_t n = m_table.size() > 1 ? m_table.size() : 0;
        int lastX = -1, lastY = -1;
        for (size_t i = 0; i < n; ++i) {
            const int x = static_cast<int>(std::floor(double(i) / double(n - 1) * w + 0.5));
            // The product in single precision, its rounding in double.
            const int y = h - static_cast<int>(std::floor(static_cast<double>(float(h) * m_table[i]) + 0.5));
            // A point above the top edge ends a line but starts none.
            if (lastX >= 0 && lastY >= 0)
                painter.drawLine(lastX, lastY, x, y);
            lastX = x;
            lastY = y;
        }
        painter.drawRect(0, 0, w - 1, h - 1);
    }
    painter.end();
    QWidget::paintEvent(event);
}
