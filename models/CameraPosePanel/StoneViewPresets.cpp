/*
 * Builds the panel's list and hint and turns a change of the current item into PresetChanged. Each
 * item carries its preset number as user data, so the signal does not depend on the items' order.
 * A change made by SelectPreset takes the same path as one by the operator, so an owner that must
 * not hear it connects afterwards.
 */
#include "StoneViewPresets.h"

#include <qvl/Result.h>

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

StoneViewPresets::StoneViewPresets(QWidget* parent) : QWidget(parent)
{
    setObjectName("StoneViewPresets");
    resize(285, 57);
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName("verticalLayout");
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);
    m_presets = new QComboBox(this);
    m_presets->setObjectName("comboBoxPresets");
    layout->addWidget(m_presets);
    m_hint = new QLabel(this);
    m_hint->setObjectName("labelSelectLayerWithStone");
    m_hint->setStyleSheet("QLabel { color: yellow; }");
    m_hint->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_hint);
    setWindowTitle(tr("StoneViewPresets"));
    m_hint->setText(tr("Please, select layer with stone part"));

    m_presets->setEnabled(true);
    m_presets->show();
    m_hint->hide();
    for (int preset : {stoneview::ModelInclusionsFast, stoneview::OnlyModel, stoneview::ModelPreciseInclusions})
        m_presets->addItem(QString::fromStdString(stoneview::PresetName(preset)), preset);
    // Chosen before the connection: building the panel applies nothing.
    m_presets->setCurrentIndex(0);
    connect(m_presets, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &StoneViewPresets::OnPresetChanged);
}

int StoneViewPresets::SelectPreset(stoneview::Preset preset)
{
    // findData gives -1 for a preset without an item, such as Photorealistic, and index -1 clears
    // the current item.
    m_presets->setCurrentIndex(m_presets->findData(static_cast<int>(preset), Qt::UserRole, Qt::MatchExactly));
    return 0;
}

void StoneViewPresets::SetLayersLocked(bool locked) { m_presets->setEnabled(!locked); }

// No method here brings the list back; the owner makes a new panel for that.
void StoneViewPresets::ShowSelectLayerHint()
{
    m_presets->hide();
    m_hint->show();
}

void StoneViewPresets::OnPresetChanged(int in_iComboboxIndex)
{
    // Index -1 arrives when the current item is cleared, and is not reported as a preset.
    if (in_iComboboxIndex < 0 || in_iComboboxIndex >= m_presets->count())
        return;
    bool isInt = false;
    const int preset = m_presets->itemData(in_iComboboxIndex, Qt::UserRole).toInt(&isInt);
    QVL_ASSERT_AND_RETURN_IF(!isInt);
    emit PresetChanged(static_cast<stoneview::Preset>(preset));
}
