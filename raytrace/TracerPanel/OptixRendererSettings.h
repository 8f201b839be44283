// The "Renderer settings" form of the ray tracing renderer: the stone's
// refractive index, the inclusion colour and the number of reflections. It
// keeps no value of its own: it shows what the renderer reports, reloads on
// the renderer's "Updated", and writes every change straight back.
#pragma once

#include "IOptixRenderer.h"

#include <vk/client/I3DRenderer.h>

#include <qvl/helpers/NotifyRef.h>

#include <QWidget>

class QLineEdit;
class QPushButton;
class QSpinBox;

class COptixRendererSettings : public QWidget {
    Q_OBJECT
public:
    explicit COptixRendererSettings(vk::IOptixRenderer3* renderer, QWidget* parent = nullptr);
    ~COptixRendererSettings() override;

    void SetLayersLocked(bool locked);

    // The refractive index typed in the field, its decimal separator the point or
    // the user's decimal comma, 0 for text that is no number so written: false
    // for a number the tracer's scene cannot keep.
    static bool ParseRefractiveIndex(const QString& text, double* value);

private slots:
    void OnRiUpdated();
    void OnChangeColorClick();
    void OnReflectionChanged(int count);
    void OnRendererUpdated(qvl::NotifyData& data);

private:
    void LoadValues();
    void RefreshColorButton();
    qvl::Ref<vk::IOptixRenderer3> Renderer();
    qvl::Ref<vk::IOptixRendererViewScene1> ViewScene();

    qvl::NotifyWeakRef<vk::I3DRenderer> m_renderer;
    bool m_updating = false;
    QLineEdit* m_editRI = nullptr;
    QPushButton* m_buttonChangeColor = nullptr;
    QSpinBox* m_spinReflectionCount = nullptr;
};
