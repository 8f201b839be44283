// One column of a view tab's grid. The row dividers of all fully shown
// columns move together.
#pragma once

#include <QSplitter>

class CCustomSplitter : public QSplitter {
    Q_OBJECT
public:
    CCustomSplitter(int index, Qt::Orientation orientation, QWidget* parent = nullptr);

    int GetIndex() const { return m_index; }
    bool AreAllChildrenVisible() const;

public slots:
    void OnSplitterMoved(int pos, int index);

private:
    // Set while this column moves its own divider, so that the echo of the
    // move from the linked columns does not bounce back.
    bool m_busy = false;
    int m_index;
};
