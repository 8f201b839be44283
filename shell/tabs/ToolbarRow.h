// One row of a view tab's tool bars (its left area, a stretch, its right
// area) that never asks for more width than the tab has: when the tool bars
// of the row need more room than the tab is wide, the row scrolls sideways
// behind two arrow buttons, so that the window keeps to the screen and every
// tool bar stays within reach.
#pragma once

#include <QWidget>

class QScrollArea;
class QToolButton;

class CToolbarRow : public QWidget {
    Q_OBJECT
public:
    // The row's height: that of the tool bar areas.
    static constexpr int kHeight = 48;
    // How far one press of an arrow moves the row.
    static constexpr int kStep = kHeight;

    CToolbarRow(QWidget* left, QWidget* right);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Whether part of the row is out of sight.
    bool IsScrollable() const;
    // Moves the row by steps (negative: back to its start).
    void Scroll(int steps);
    // The row's content: the two areas and the stretch between them.
    QWidget* Content() const { return m_content; }

private:
    void ShowArrows();

    QScrollArea* m_scroll;
    QWidget* m_content;
    QToolButton* m_back;
    QToolButton* m_forward;
};
