// The "3D Navigation" panel: six standard-view buttons and the choice of the
// trackball's rotation centre. It only asks; the plug-in forwards each
// request to the trackball of the active view.
#pragma once

#include <qvl/helpers/NotifyRef.h>
#include <vk/client/I3DSpaceTrackballViewController.h>

#include <QMetaType>
#include <QWidget>

#include <memory>

// The pivot choice travels as the trackball's own mode type, also through
// queued connections and signal spies.
Q_DECLARE_METATYPE(vk::I3DSpaceTrackballViewController::TRACKBALL_MODE)

class QComboBox;
class QToolButton;

namespace clipmodelbind {

class C3DSpaceNavigationSettings : public QWidget {
    Q_OBJECT
public:
    explicit C3DSpaceNavigationSettings(vk::I3DSpaceTrackballViewController* controller, QWidget* parent = nullptr);
    ~C3DSpaceNavigationSettings() override;

    // Locked layers may not be turned: the controls are disabled meanwhile.
    void SetLayersLocked(bool locked);
    // Shows the controller's mode without echoing it back as a choice.
    int UpdateFromController();

    QComboBox* ModeBox() const;
    QToolButton* ViewButton(const char* objectName) const;

signals:
    void trackballModeChanged(vk::I3DSpaceTrackballViewController::TRACKBALL_MODE in_eTrackballMode);
    void onViewTop();
    void onViewBottom();
    void onViewLeft();
    void onViewRight();
    void onViewFront();
    void onViewBack();

private slots:
    void OnTrackballModeChangedFromGUI(int in_trackballModeComboboxItemIndex);

private:
    struct Form;
    void OnControllerModeChanged(qvl::NotifyData&) { UpdateFromController(); }

    std::unique_ptr<Form> m_form;
    qvl::NotifyWeakRef<vk::I3DSpaceTrackballViewController> m_controller;
    bool m_updatingFromController = false;
};

}  // namespace clipmodelbind
