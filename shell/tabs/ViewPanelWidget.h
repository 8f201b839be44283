// The small floating container in the top left corner of a view cell in which
// a data view stacks its option panels, heaviest first.
#pragma once

#include <QFrame>

class CViewPanelWidget : public QFrame {
    Q_OBJECT
public:
    explicit CViewPanelWidget(QWidget* parent = nullptr);

    int AddPanel(const char* name, const char* id, int weight, QWidget* panel);
    // Where a panel of the given weight goes; -1 when the layout is not ours.
    int FindInsertIndex(int weight) const;
    QSize sizeHint() const override;
    void setVisible(bool visible) override;
    void RefreshGeometry();

protected:
    void showEvent(QShowEvent* event) override;
    void childEvent(QChildEvent* event) override;

private:
    mutable bool m_dirty = true;
};
