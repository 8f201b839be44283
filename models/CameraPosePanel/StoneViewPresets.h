// The "Stone view presets" panel: a list of the presets offered for the
// current stone, or a hint to select a stone's layer when the view shows
// several stones. It knows nothing of views or models.
#pragma once

#include "StonePresetData.h"

#include <QWidget>

class QComboBox;
class QLabel;

class StoneViewPresets : public QWidget {
    Q_OBJECT
public:
    explicit StoneViewPresets(QWidget* parent = nullptr);

    // Makes the item of the preset current, or none when none offers it.
    int SelectPreset(stoneview::Preset preset);
    void SetLayersLocked(bool locked);
    void ShowSelectLayerHint();

signals:
    void PresetChanged(stoneview::Preset in_eNewPreset);

public slots:
    void OnPresetChanged(int in_iComboboxIndex);

private:
    QComboBox* m_presets;
    QLabel* m_hint;
};
