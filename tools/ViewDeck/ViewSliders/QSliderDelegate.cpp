/*
 * Lets an item view edit a cell by dragging a slider. The view asks for an editor, fills it from
 * the cell's displayed text, keeps it over the cell, and on commit stores the slider's position in
 * the model as an integer.
 */
#include "QSliderDelegate.h"

#include <QSlider>

QSliderDelegate::QSliderDelegate(int lowerBound, int upperBound, QObject* parent)
    : QItemDelegate(parent), m_lowerBound(lowerBound), m_upperBound(upperBound)
{
}

QWidget* QSliderDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* slider = new QSlider(Qt::Horizontal, parent);
    // Set before the view loads the cell, so QSlider clamps the loaded value: with a range of 0 to
    // 10, a cell holding 15 opens at 10.
    slider->setRange(m_lowerBound, m_upperBound);
    return slider;
}

void QSliderDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* slider = qobject_cast<QSlider*>(editor);
    if (slider == nullptr)
        return;
    // The cell's shown value; text that is no number opens the editor at 0.
    slider->setValue(index.model()->data(index, Qt::DisplayRole).toInt());
}

void QSliderDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* slider = qobject_cast<QSlider*>(editor);
    if (slider == nullptr)
        return;
    model->setData(index, QVariant(slider->value()), Qt::EditRole);
}

void QSliderDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                           const QModelIndex&) const
{
    editor->setGeometry(option.rect);
}
