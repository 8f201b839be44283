/*
 * Builds the navigation panel in code and passes messages between its controls and a trackball
 * controller that it holds only weakly. Button presses and pivot choices leave as signals; the
 * panel reads the controller's mode but never sets it. In the other direction, a mode notification
 * runs UpdateFromController, which moves the combo box while a flag keeps that move from going out
 * as a choice. The form exists only when the constructor got a controller, so the methods that use
 * it test for it first.
 */
#include "3DSpaceNavigationSettings.h"

#include <qvl/Result.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

namespace clipmodelbind {

using Controller = vk::I3DSpaceTrackballViewController;

// Holds plain pointers to widgets that belong to their Qt parents, so destroying the form deletes
// no control.
struct C3DSpaceNavigationSettings::Form {
    QToolButton* front = nullptr;
    QToolButton* back = nullptr;
    QToolButton* left = nullptr;
    QToolButton* right = nullptr;
    QToolButton* top = nullptr;
    QToolButton* bottom = nullptr;
    QComboBox* mode = nullptr;

    // The object name is what ViewButton searches for later, so renaming a button here breaks
    // lookups by the old name.
    static QToolButton* Button(QWidget* parent, QLayout* layout, const char* name, const char* text)
    {
        auto* button = new QToolButton(parent);
        button->setObjectName(name);
        button->setText(tr(text));
        layout->addWidget(button);
        return button;
    }
    static void Line(QWidget* parent, QLayout* layout, const char* name)
    {
        auto* line = new QFrame(parent);
        line->setObjectName(name);
        line->setFrameShape(QFrame::VLine);
        line->setFrameShadow(QFrame::Sunken);
        layout->addWidget(line);
    }

    void Build(QWidget* panel)
    {
        // The constructor names the panel before it calls Build, so that name stays and this one
        // is only a fallback.
        if (panel->objectName().isEmpty())
            panel->setObjectName("C3DSpaceNavigationSettings");
        panel->resize(379, 157);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        // A new QSizePolicy has height-for-width off, so the panel's present setting is carried
        // over before the policy is replaced.
        policy.setHeightForWidth(panel->sizePolicy().hasHeightForWidth());
        panel->setSizePolicy(policy);
        panel->setWindowTitle(tr("C3DSpaceNavigationSettings"));
        auto* vertical = new QVBoxLayout(panel);
        vertical->setObjectName("verticalLayout");
        vertical->setSpacing(6);
        vertical->setContentsMargins(11, 11, 11, 11);

        auto* views = new QGroupBox(tr("Standard Views"), panel);
        views->setObjectName("groupBoxViews");
        auto* row = new QHBoxLayout(views);
        row->setObjectName("horizontalLayout_2");
        row->setSpacing(6);
        row->setContentsMargins(11, 11, 11, 11);
        front = Button(views, row, "toolButtonViewFront", "Front");
        back = Button(views, row, "toolButtonViewBack", "Back");
        Line(views, row, "line");
        left = Button(views, row, "toolButtonViewLeft", "Left");
        right = Button(views, row, "toolButtonViewRight", "Right");
        Line(views, row, "line_2");
        top = Button(views, row, "toolButtonViewTop", "Top");
        bottom = Button(views, row, "toolButtonViewBottom", "Bottom");
        // The expanding spacer takes the spare width and keeps the buttons together at the left.
        row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        vertical->addWidget(views);

        auto* navigation = new QGroupBox(tr("Navigation"), panel);
        navigation->setObjectName("groupBox_3");
        auto* form = new QFormLayout(navigation);
        form->setObjectName("formLayout");
        form->setSpacing(6);
        form->setContentsMargins(11, 11, 11, 11);
        auto* label = new QLabel(tr("Pivot"), navigation);
        label->setObjectName("label");
        mode = new QComboBox(navigation);
        mode->setObjectName("comboBoxTrackballMode");
        form->setWidget(0, QFormLayout::LabelRole, label);
        form->setWidget(0, QFormLayout::FieldRole, mode);
        vertical->addWidget(navigation);
        // This binds only slots named in the on_object_signal pattern. The panel's own handlers
        // are not named that way and rely on the explicit connections in the constructor.
        QMetaObject::connectSlotsByName(panel);
    }

    // Form is no QObject, so it has no tr of its own. The context is the class name without its
    // namespace, and translations must be filed under exactly that text.
    static QString tr(const char* text) { return QCoreApplication::translate("C3DSpaceNavigationSettings", text); }
};

C3DSpaceNavigationSettings::C3DSpaceNavigationSettings(Controller* controller, QWidget* parent)
    : QWidget(parent, Qt::WindowFlags())
{
    // Queued connections look argument types up by name, so the registered text must match the
    // type as the signal declares it.
    qRegisterMetaType<Controller::TRACKBALL_MODE>("vk::I3DSpaceTrackballViewController::TRACKBALL_MODE");
    setObjectName("Navigation3DSpaceSettings");
    // Without a controller the constructor stops here: the panel stays empty and m_form stays
    // null.
    QVL_ASSERT_AND_RETURN_IF_NULL(controller);
    m_form.reset(new Form);
    m_form->Build(this);
    // The targets are signals of the panel, so a press is passed on without a slot between. It
    // fires when the button goes down, not on release.
    connect(m_form->front, &QToolButton::pressed, this, &C3DSpaceNavigationSettings::onViewFront);
    connect(m_form->back, &QToolButton::pressed, this, &C3DSpaceNavigationSettings::onViewBack);
    connect(m_form->left, &QToolButton::pressed, this, &C3DSpaceNavigationSettings::onViewLeft);
    connect(m_form->right, &QToolButton::pressed, this, &C3DSpaceNavigationSettings::onViewRight);
    connect(m_form->top, &QToolButton::pressed, this, &C3DSpaceNavigationSettings::onViewTop);
    connect(m_form->bottom, &QToolButton::pressed, this, &C3DSpaceNavigationSettings::onViewBottom);
    // The items go in before the connection below. Adding the first one moves the current index
    // from -1 to 0, which would otherwise be announced as a pick of Origin. Each item carries its
    // mode as data, so code can look modes up by value and need not rely on positions.
    m_form->mode->addItem(Form::tr("Origin"), int(Controller::ORIGIN));
    m_form->mode->addItem(Form::tr("Selected node"), int(Controller::SELECTED_NODE));
    connect(m_form->mode, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &C3DSpaceNavigationSettings::OnTrackballModeChangedFromGUI);
    m_controller = controller;
    m_controller.Connect<Controller>(&Controller::TrackballModeChangedEvent, this,
                                     &C3DSpaceNavigationSettings::OnControllerModeChanged, qvl::DELIVERY_OWNER_THREAD);
    // Without this first read the box would show Origin, whatever the controller's mode is, until
    // the next notification.
    UpdateFromController();
}

C3DSpaceNavigationSettings::~C3DSpaceNavigationSettings() = default;

// Null when the panel was built without a controller.
QComboBox* C3DSpaceNavigationSettings::ModeBox() const { return m_form ? m_form->mode : nullptr; }

QToolButton* C3DSpaceNavigationSettings::ViewButton(const char* objectName) const
{
    return findChild<QToolButton*>(objectName);
}

// UpdateFromController does not look at the lock, so the disabled box still follows the
// controller.
void C3DSpaceNavigationSettings::SetLayersLocked(bool locked)
{
    if (!m_form)
        return;
    for (QWidget* control : std::initializer_list<QWidget*>{m_form->front, m_form->back, m_form->left, m_form->right,
                                                            m_form->top, m_form->bottom, m_form->mode})
        control->setEnabled(!locked);
}

int C3DSpaceNavigationSettings::UpdateFromController()
{
    // The strong reference keeps the controller alive during the call. A controller that is gone,
    // or a panel without a form, counts as nothing to do and not as a failure.
    qvl::Ref<Controller> controller = m_controller.Lock();
    if (!controller || !m_form)
        return qvl::STATUS_OK;
    int mode = 0;
    QVL_FORWARD_FAILURE(controller->GetTrackballMode(&mode));
    const int index = m_form->mode->findData(mode);
    // A mode the box does not offer is reported as a failure, and the shown choice stays as it
    // was.
    QVL_RETURN_FAIL_IF(index < 0);
    // setCurrentIndex calls the change handler before it returns, so the flag must be set around
    // exactly this call. If the controller switches to SELECTED_NODE, findData gives 1, the index
    // goes from 0 to 1, and the handler returns without emitting.
    m_updatingFromController = true;
    m_form->mode->setCurrentIndex(index);
    m_updatingFromController = false;
    return qvl::STATUS_OK;
}

void C3DSpaceNavigationSettings::OnTrackballModeChangedFromGUI(int in_trackballModeComboboxItemIndex)
{
    // Index -1 means that no item is selected, which is not a choice to pass on.
    if (m_updatingFromController || !m_form || in_trackballModeComboboxItemIndex < 0 ||
        in_trackballModeComboboxItemIndex >= m_form->mode->count())
        return;
    // The mode comes from the item's data, not its index: a pick of "Selected node" emits
    // SELECTED_NODE. Data that is not a number stops here, before the cast could turn it into a
    // mode.
    bool converted = false;
    const int mode = m_form->mode->itemData(in_trackballModeComboboxItemIndex).toInt(&converted);
    QVL_ASSERT_AND_RETURN_IF(!converted);
    emit trackballModeChanged(static_cast<Controller::TRACKBALL_MODE>(mode));
}

}  // namespace clipmodelbind
