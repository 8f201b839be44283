/*
 * Builds the compact row of play buttons and the frame label on top of CPlayControls, which
 * supplies the actions, the controller and the state handling. The constructor attaches first,
 * then makes the actions the buttons need, fills the controls from the current view state and
 * connects to notifications last.
 */
#include "VideoPlayToolbar.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace {

// The tool bar's check lines name it, and the line of each check, as their
// readers know them.
const clippanel::CPlayControls::CheckLines kToolbarLines = {
    "src/CVideoPlayToolbar", 126, 132, 133, 166, 200, 95, 98, 83};

// The action must exist already: setDefaultAction copies its text, icon and checkable flag to the
// button, replacing the "..." set before.
QToolButton* Button(QWidget* parent, const char* name, QAction* action)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIconSize(QSize(24, 24));
    button->setText(QCoreApplication::translate("CVideoPlayToolbar", "..."));
    button->setDefaultAction(action);
    return button;
}

}  // namespace

CVideoPlayToolbar::CVideoPlayToolbar(vk::IDataView2* view, vk::IVideoDataViewLayer* layer, QWidget* parent)
    : CPlayControls(kToolbarLines, parent)
{
    // A failed check leaves an empty widget, without even its form.
    if (!Attach(view, layer))
        return;
    if (objectName().isEmpty())
        setObjectName("CVideoPlayToolbar");
    resize(137, 22);
    setWindowTitle(tr("CVideoPlayToolbar"));
    MakeActions(false);
    auto* row = new QHBoxLayout(this);
    row->setObjectName("horizontalLayout");
    row->setSpacing(2);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(Button(this, "toolButtonFrameBackward", m_frameBackward));
    QToolButton* play = Button(this, "toolButtonPlayPause", m_playPause);
    // Has to follow Button(), because setDefaultAction inside it overwrites the checkable flag
    // with the action's.
    play->setCheckable(true);
    row->addWidget(play);
    row->addWidget(Button(this, "toolButtonFrameForward", m_frameForward));
    m_labelFrame = new QLabel(tr("1000000"), this);
    m_labelFrame->setObjectName("labelFrame");
    m_labelFrame->setMinimumSize(50, 0);
    row->addWidget(m_labelFrame);
    ConnectActions();

    qvl::Ref<vk::IVideoDataViewState> state;
    if (m_controller.Get() != nullptr && m_controller.Get()->GetViewState(state.OutParam()) >= 0)
        UpdateFromState(state.Get());
    UpdateFrameText();
    Connect(false);
}

// The label is null until the constructor has built it, and stays null when Attach fails.
void CVideoPlayToolbar::ShowFrameText(const QString& text)
{
    if (m_labelFrame != nullptr)
        m_labelFrame->setText(text);
}
