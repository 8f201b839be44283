// The histogram plot of the levels panel: the bins as a filled curve over a
// dark background with a dash-dot grid. A click switches it off (and empties
// it) or on again.
#pragma once

#include <QVector>
#include <QWidget>

#include <cstdint>

class Histogram : public QWidget {
    Q_OBJECT
public:
    explicit Histogram(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    void SetData(const QVector<int32_t>& bins);
    void SetData(const int32_t* bins, int count);
    void Clear();
    bool IsOn() const { return m_on; }
    // The count that the top edge stands for.
    int Scale() const { return m_scale; }

    // The vertical scale after a paint of bins with this peak: it follows the
    // peak only when that moved by more than 5 %.
    static int FollowPeak(int scale, int peak);
    // The positions of the grid lines across a length: the largest power of
    // two of parts that are still at least 40 pixels long.
    static QVector<int> GridLines(int length);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QVector<int32_t> m_bins;
    bool m_on = true;
    int m_scale = 1;
};
