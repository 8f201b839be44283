/*
 * Repeats a divider move made in another column, provided that neither this column nor one of its
 * cells is hidden.
 */
#include "CustomSplitter.h"

CCustomSplitter::CCustomSplitter(int index, Qt::Orientation orientation, QWidget* parent)
    : QSplitter(orientation, parent), m_index(index)
{
    setOpaqueResize(true);
    setChildrenCollapsible(false);
    setMinimumSize(40, 30);
}

bool CCustomSplitter::AreAllChildrenVisible() const
{
    if (isHidden())
        return false;
    // Unlike isVisible, isHidden stays false for a shown cell whose window is not open yet.
    for (int i = 0; i < count(); ++i)
        if (widget(i)->isHidden())
            return false;
    return true;
}

void CCustomSplitter::OnSplitterMoved(int pos, int index)
{
    if (m_busy || !AreAllChildrenVisible())
        return;
    m_busy = true;
    moveSplitter(pos, index);
    m_busy = false;
}
