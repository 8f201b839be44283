// Edits an integer table cell with a horizontal slider of a fixed range.
#pragma once

#include <QItemDelegate>

// The delegate holds nothing but the range, so one object can serve many cells. Each editor is a
// new slider, owned by the parent widget that the item view passes in.
class QSliderDelegate : public QItemDelegate {
    Q_OBJECT
public:
    QSliderDelegate(int lowerBound, int upperBound, QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

private:
    // Both ends are inclusive, as QSlider takes them.
    const int m_lowerBound;
    const int m_upperBound;
};
