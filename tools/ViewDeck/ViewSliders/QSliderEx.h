// A slider whose handle jumps back to 0 on a left double click, when 0 lies
// within its range: the quick way back to "no shift".
#pragma once

#include <QSlider>

class QSliderEx : public QSlider {
    Q_OBJECT
public:
    explicit QSliderEx(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};
