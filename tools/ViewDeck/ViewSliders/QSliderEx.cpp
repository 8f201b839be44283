#include "QSliderEx.h"

#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>

QSliderEx::QSliderEx(QWidget* parent) : QSlider(parent) {}

void QSliderEx::mousePressEvent(QMouseEvent* event) { QSlider::mousePressEvent(event); }

void QSliderEx::mouseDoubleClickEvent(QMouseEvent* event)
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    // 0 must lie within the range or at one of its ends. The product is taken
    // in 64 bits, so that wide ranges cannot overflow into the wrong sign.
    const bool zeroInRange = static_cast<long long>(minimum()) * maximum() <= 0;
    if (event->button() == Qt::LeftButton && handle.contains(event->pos()) && zeroInRange) {
        setValue(0);
        event->accept();
    }
    // Anything else is swallowed: a double click neither moves the slider nor
    // counts as a press.
}
