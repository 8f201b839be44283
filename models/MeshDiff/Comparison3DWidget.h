// The comparison panel: model titles, Compare, Interchange and Reset scale,
// the colour table and the zero sensitivity.
#pragma once

#include "ColorTable.h"

#include <QWidget>

class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;

namespace meshdiff {

// The child widgets belong to their Qt parents, so the pointers here own nothing and need no
// deletion.
class Comparison3DWidget : public QWidget {
    Q_OBJECT
public:
    explicit Comparison3DWidget(QWidget* parent = nullptr);

    void SetModelTitles(const QString& reference, const QString& compared);
    void SetCompareEnabled(bool enabled);
    void SetResetScaleEnabled(bool enabled);
    ColorTableType GetColorTable() const;

signals:
    void Start();
    // Emitted after the two titles have changed places in the panel.
    void InterchangeModels();
    void ResetScale();
    void ChangedSensitivity(double value);
    // Carries the table's type, not its position in the list.
    void ChangedColorScale(int table);

private slots:
    void OnRestart(bool);
    void OnExchangePress(bool);
    void OnResetScale(bool);
    void OnChangeSensitivity(double value);
    void OnChangeColorScale(int index);

private:
    QPushButton* m_compare = nullptr;
    QPushButton* m_exchange = nullptr;
    QPushButton* m_resetScale = nullptr;
    QLineEdit* m_reference = nullptr;
    QLineEdit* m_compared = nullptr;
    QComboBox* m_presetRamps = nullptr;
    // Declared as the base class; the object created is a QtUtils::TypedDoubleSpinBox, which has
    // its own way of reading typed numbers.
    QDoubleSpinBox* m_zeroSensitivity = nullptr;
};

}  // namespace meshdiff
