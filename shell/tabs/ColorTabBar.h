// A tab bar that tints each tab with its own colour, moves the colours with
// moved tabs and closes a tab on a middle-button click.
#pragma once

#include <QColor>
#include <QMap>
#include <QTabBar>

class CColorTabBar : public QTabBar {
    Q_OBJECT
public:
    explicit CColorTabBar(QWidget* parent = nullptr);
    // A valid colour tints the tab; an invalid one removes the tint.
    void SetTabColor(int index, const QColor& color);
    QColor GetTabColor(int index) const { return m_colors.value(index); }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void tabInserted(int index) override;
    void tabRemoved(int index) override;

private slots:
    void changeColors(int from, int to);
    void removeColor(int index);

private:
    QMap<int, QColor> m_colors;
};
