// Draws the opacity curve of the volume panel: the lookup table as a
// polyline in a frame, input 0 to 1 left to right, output 0 to 1 bottom to
// top. It is edited only through the panel's sliders.
#pragma once

#include <QReadWriteLock>
#include <QWidget>

#include <vector>

class CLutWidget : public QWidget {
public:
    explicit CLutWidget(QWidget* parent);
    ~CLutWidget() override;

    void SetLUT(const std::vector<float>& table);
    std::vector<float> LUT() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    mutable QReadWriteLock m_lock{QReadWriteLock::Recursive};
    std::vector<float> m_table;
};
