// The "Renderer settings" panel of one OpenSceneGraph renderer: its render
// style, the origin and axis, and back-face culling of the wire style. It
// reads the renderer when built and whenever the renderer reports a change,
// writes every user action straight to the renderer, and keeps nothing.
#pragma once

#include <vk/client/I3DRenderer.h>

#include <qvl/helpers/NotifyRef.h>

#include <QWidget>

#include <memory>

class QCheckBox;
class QGroupBox;
class QHBoxLayout;
class QToolButton;
class QVBoxLayout;

// The panel's widgets, in the order the form builds them.
class Ui_COSGRendererSettings {
public:
    void setupUi(QWidget* panel);
    void retranslateUi(QWidget* panel);

    QVBoxLayout* verticalLayout = nullptr;
    QGroupBox* groupBox = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QToolButton* toolButtonPoints = nullptr;
    QToolButton* toolButtonWire = nullptr;
    QToolButton* toolButtonFlat = nullptr;
    QToolButton* toolButtonSmooth = nullptr;
    QToolButton* toolButtonTexture = nullptr;
    QGroupBox* groupBox_2 = nullptr;
    QVBoxLayout* verticalLayout_2 = nullptr;
    QCheckBox* checkBoxAxis = nullptr;
    QCheckBox* checkBoxBackface = nullptr;
};

class COSGRendererSettings : public QWidget {
public:
    COSGRendererSettings(vk::IFastGenericOSGRenderer* renderer, QWidget* parent);
    ~COSGRendererSettings() override;

    // A locked view's panel has every control disabled; unlocking enables
    // them all until the next refresh applies the renderer's availability.
    void SetLocked(bool locked);
    void SetModeControlsEnabled(bool enabled);
    void SelectModeButton(int mode);
    void UpdateModeAvailability();
    void UpdateFromRenderer();

    // The button of a render mode; null for another mode.
    QToolButton* ModeButton(int mode) const;
    const Ui_COSGRendererSettings& Ui() const { return *m_ui; }

private:
    void OnRendererUpdated(qvl::NotifyData& data);
    void OnAxisToggled(bool checked);
    void OnBackfaceCullingToggled(bool checked);
    // The mode buttons' handlers: a checked button sets its mode.
    void OnPointsToggled(bool checked) { OnModeToggled(vk::kRenderModePoints, checked); }
    void OnWireToggled(bool checked) { OnModeToggled(vk::kRenderModeWire, checked); }
    void OnFlatToggled(bool checked) { OnModeToggled(vk::kRenderModeFlat, checked); }
    void OnSmoothToggled(bool checked) { OnModeToggled(vk::kRenderModeSmooth, checked); }
    void OnTextureToggled(bool checked) { OnModeToggled(vk::kRenderModeTextured, checked); }
    void OnModeToggled(int mode, bool checked);

    std::unique_ptr<Ui_COSGRendererSettings> m_ui;
    qvl::NotifyWeakRef<vk::IFastGenericOSGRenderer> m_renderer;
    bool m_updating = false;
};
