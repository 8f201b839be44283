/*
 * Builds the settings form and its twins in the "Video" menu and ties both to the view state of
 * one video layer. A click in either place runs a slot that passes a small change to write(),
 * which has ChangeVideoState alter a state taken from the layer and set it back. The controller's
 * settings event then reaches updateFromState, which rewrites form and menu from what the state
 * kept. m_updating is on during that rewrite, so the signals it causes do not return as commands.
 * Form and menu must exist before the first state is read.
 */
#include "SettingsWidgetQT.h"

#include "VideoLayers.h"
#include "VideoPlugin.h"

#include <QSliderEx.h>
#include <qvl/utils/TypedNumbers.h>

#include <QActionGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMutexLocker>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The source its check lines name, as the readers of those lines know it.
const char* const kFile = "src/settingswidgetqt";

// At least 25 pixels wide however short the text, so a "0" does not shrink the label; right
// alignment keeps the last digit in place as the number changes.
QLabel* ValueLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setMinimumWidth(25);
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// Giving the layout its parent installs it on that widget, so callers just add to the row. It has
// no margins of its own because the group box column around it brings them.
QHBoxLayout* Row(QWidget* parent)
{
    auto* row = new QHBoxLayout(parent);
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    return row;
}

}  // namespace

// A failed check returns before buildForm, which leaves the form pointers null and the panel
// empty; updateFromState tests chkRound for that case. The view is checked for null but not kept:
// the panel works on the layer and its controller.
SettingsWidgetQT::SettingsWidgetQT(vk::IDataView2* view, vk::IVideoDataViewLayer* layer, QWidget* parent)
    : QWidget(parent)
{
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(layer, kFile, __LINE__);
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(view, kFile, __LINE__);
    qvl::Ref<vk::IDataViewLayer> base = qvl::QueryRef<vk::IDataViewLayer>(layer);
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(base, kFile, __LINE__);
    m_layer = base.Get();
    qvl::Ref<vk::IVideoDataViewLayer1> video = qvl::QueryRef<vk::IVideoDataViewLayer1>(layer);
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(video, kFile, __LINE__);
    qvl::Ref<qvl::IObject> object;
    QVL_ASSERT_AND_RETURN_IF_FAILED_AT(video->GetController(object.OutParam()), kFile, __LINE__);
    qvl::Ref<vk::IVideoDataController> controller = qvl::QueryRef<vk::IVideoDataController>(object.Get());
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(controller, kFile, __LINE__);
    m_controller = controller.Get();

    // A missing "Video" menu does not stop the panel: the result is not looked at, the actions
    // stay null and the form works without them.
    buildForm();
    createMenuEntries();

    // The range is set before the connect: it lifts a spin box value of 0 to 1 and emits
    // valueChanged, which with the slot in place would try to write a rate of 1 to the layer.
    txtFPS->setRange(1, 80);
    txtFPS->setSingleStep(1);
    connect(txtFPS, QOverload<int>::of(&QSpinBox::valueChanged), this, &SettingsWidgetQT::onFPSChanged);
    chkInfo->hide();
    connect(radMono, &QRadioButton::toggled, this, &SettingsWidgetQT::onSplitTypeMonoToggled);
    connect(radSideBySide, &QRadioButton::toggled, this, &SettingsWidgetQT::onSplitTypeSideBySideToggled);
    connect(radFrameShift, &QRadioButton::toggled, this, &SettingsWidgetQT::onSplitTypeFramesShiftToggled);
    sldFrameShift->setRange(-50, 50);
    sldFrameShift->setSingleStep(1);
    sldFrameShift->setOrientation(Qt::Horizontal);
    connect(sldFrameShift, &QSlider::valueChanged, this, &SettingsWidgetQT::onFrameShiftValueChanged);
    connect(radOverUnder, &QRadioButton::toggled, this, &SettingsWidgetQT::onSplitTypeOverUnderToggled);
    connect(chkRound, &QCheckBox::stateChanged, this, &SettingsWidgetQT::onRoundChanged);
    connect(chkHalf, &QCheckBox::stateChanged, this, &SettingsWidgetQT::onHalfChanged);
    connect(chkInfo, &QCheckBox::stateChanged, this, &SettingsWidgetQT::onShowInfoChanged);
    widgetFramesShift->setEnabled(false);

    // The slots are already connected here; m_updating, set inside updateFromState, keeps this
    // first fill from being written back. Without a state the form keeps its built defaults until
    // an event brings one.
    qvl::Ref<vk::IVideoDataViewState> state;
    if (controller->GetViewState(state.OutParam()) >= 0 && state)
        updateFromState(state.Get());
    // Taken inside the call that applies a state, on the GUI thread: the
    // panel's own writes come back at once, and what the state kept of them
    // (a clamped shift, Round off in half time) shows before the write ends.
    m_controller.Connect<vk::IVideoDataController>(&vk::IVideoDataController::SettingsStateChangedEvent, this,
                                                   &SettingsWidgetQT::onSettingsStateChanged, qvl::DELIVERY_DIRECT);
}

// The menu entries are children of the menu, not of the panel, so Qt's clean-up of child widgets
// would leave them behind in the main window.
SettingsWidgetQT::~SettingsWidgetQT()
{
    removeMenuEntries();
    m_controller = nullptr;
    m_layer = nullptr;
}

// Lays out the widgets; ranges and connections follow in the constructor. The radio buttons share
// one parent because Qt makes them exclusive among siblings: a button moved into a container of
// its own would no longer switch the others off.
void SettingsWidgetQT::buildForm()
{
    setWindowTitle(tr("SettingsWidgetQT"));
    resize(248, 430);
    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(6);
    outer->setContentsMargins(11, 11, 11, 11);

    auto* split = new QGroupBox(tr("Split Type"), this);
    split->setObjectName("idSplit");
    auto* splitColumn = new QVBoxLayout(split);
    splitColumn->setSpacing(6);
    splitColumn->setContentsMargins(11, 11, 11, 11);
    radMono = new QRadioButton(tr("Mono"), split);
    radMono->setObjectName("radMono");
    radSideBySide = new QRadioButton(tr("Side by Side (Left first)"), split);
    radSideBySide->setObjectName("radSideBySide");
    radFrameShift = new QRadioButton(tr("Frames Shift (Left first)"), split);
    radFrameShift->setObjectName("radFrameShift");
    // Slider and label sit in one container, so a single setEnabled call greys out both when
    // another split type is chosen.
    widgetFramesShift = new QWidget(split);
    widgetFramesShift->setObjectName("widgetFramesShift");
    QHBoxLayout* shiftRow = Row(widgetFramesShift);
    sldFrameShift = new QSliderEx(widgetFramesShift);
    sldFrameShift->setObjectName("sldFrameShift");
    lblFrameShift = ValueLabel("0", widgetFramesShift);
    lblFrameShift->setObjectName("lblFrameShift");
    shiftRow->addWidget(sldFrameShift);
    shiftRow->addWidget(lblFrameShift);
    radOverUnder = new QRadioButton(tr("Over/Under (Left on top)"), split);
    radOverUnder->setObjectName("radOverUnder");
    for (QWidget* w : {static_cast<QWidget*>(radMono), static_cast<QWidget*>(radSideBySide),
                       static_cast<QWidget*>(radFrameShift), widgetFramesShift, static_cast<QWidget*>(radOverUnder)})
        splitColumn->addWidget(w);
    outer->addWidget(split);

    auto* play = new QGroupBox(tr("Play options"), this);
    play->setObjectName("idPlay");
    auto* playColumn = new QVBoxLayout(play);
    playColumn->setSpacing(6);
    playColumn->setContentsMargins(11, 11, 11, 11);
    chkRound = new QCheckBox(tr("Round"), play);
    chkRound->setObjectName("chkRound");
    chkHalf = new QCheckBox(tr("Half Time"), play);
    chkHalf->setObjectName("chkHalf");
    chkInfo = new QCheckBox(tr("Show Frame Info"), play);
    chkInfo->setObjectName("chkInfo");
    playColumn->addWidget(chkRound);
    playColumn->addWidget(chkHalf);
    playColumn->addWidget(chkInfo);
    auto* rateRow = new QWidget(play);
    QHBoxLayout* rate = Row(rateRow);
    txtFPS = new QtUtils::TypedSpinBox(rateRow);
    txtFPS->setObjectName("txtFPS");
    auto* fps = ValueLabel(tr("fps"), rateRow);
    fps->setObjectName("labeltxtFPS");
    rate->addWidget(txtFPS);
    rate->addWidget(fps);
    playColumn->addWidget(rateRow);
    outer->addWidget(play);
    outer->addStretch(1);
}

// Call it once: the QPointers hold one set of entries, and removeMenuEntries deletes the set they
// name then. They turn null by themselves if the menu is destroyed first. Without a menu it
// returns a failure and adds nothing.
int SettingsWidgetQT::createMenuEntries()
{
    bool created = false;
    QMenu* menu = CVideoPlugin::GetVideoMenu(&created);
    QVL_RETURN_FAIL_IF_NULL_AT(menu, kFile, __LINE__);
    // Kept just when this call made the menu, so that removeMenuEntries leaves a menu that was
    // there before in place.
    if (created)
        m_videoMenu = menu;
    m_separator = menu->addSeparator();
    splitMenu = menu->addMenu(tr("Split type"));
    auto* group = new QActionGroup(splitMenu);
    group->setExclusive(true);
    // An action whose parent is an action group joins that group, so the four exclude each other.
    // They share the slots of the radio buttons, where the action going off writes nothing and the
    // one going on writes its type.
    auto make = [&](const QString& text, void (SettingsWidgetQT::*slot)(bool)) {
        auto* action = new QAction(text, group);
        action->setCheckable(true);
        connect(action, &QAction::toggled, this, slot);
        return action;
    };
    actMono = make(tr("Mono"), &SettingsWidgetQT::onSplitTypeMonoToggled);
    actSideBySide = make(tr("Side by side (Left first)"), &SettingsWidgetQT::onSplitTypeSideBySideToggled);
    actFramesShift = make(tr("Frames Shift (Left first)"), &SettingsWidgetQT::onSplitTypeFramesShiftToggled);
    actOverUnder = make(tr("Over/Under (Left on top)"), &SettingsWidgetQT::onSplitTypeOverUnderToggled);
    splitMenu->addAction(actMono);
    splitMenu->addSeparator();
    splitMenu->addAction(actSideBySide);
    splitMenu->addAction(actFramesShift);
    splitMenu->addAction(actOverUnder);

    actRound = new QAction(tr("Round"), menu);
    actRound->setCheckable(true);
    // The slot expects a check box state, so the action's bool is translated: true becomes
    // Qt::Checked, the one value the slot reads as on.
    connect(actRound, &QAction::toggled, this, [this](bool on) { onRoundChanged(on ? Qt::Checked : Qt::Unchecked); });
    menu->addAction(actRound);
    actHalfTime = new QAction(tr("Half Time"), menu);
    actHalfTime->setCheckable(true);
    connect(actHalfTime, &QAction::toggled, this, [this](bool on) { onHalfChanged(on ? Qt::Checked : Qt::Unchecked); });
    menu->addAction(actHalfTime);
    return qvl::STATUS_OK;
}

// Can run twice: a deleted entry reads as null through its QPointer, and deleting null does
// nothing. The four split actions go with splitMenu, whose child group owns them. m_updating stays
// on for good, so write and updateFromState return at once from here on.
void SettingsWidgetQT::removeMenuEntries()
{
    delete m_separator.data();
    delete splitMenu.data();
    delete actRound.data();
    delete actHalfTime.data();
    if (m_videoMenu)
        delete m_videoMenu.data();
    m_videoMenu = nullptr;
    m_updating = true;
}

// m_updating is tested before the lock because this QMutex is not recursive: a nested call on the
// same thread would otherwise wait for itself.
void SettingsWidgetQT::updateFromState(vk::IVideoDataViewState* state)
{
    if (m_updating || state == nullptr || chkRound == nullptr)
        return;
    QMutexLocker lock(&m_mutex);
    // Covers the panel's own signals, not those of its child widgets: they still emit and their
    // slots still run. What stops those slots from changing the layer is m_updating, tested in
    // write().
    const bool blocked = blockSignals(true);
    m_updating = true;

    const int type = state->GetSplitType();
    // Both arrays are in split type order, so the type is the index: 2 picks radFrameShift and
    // actFramesShift. The actions may be null, the radio buttons not.
    QRadioButton* radios[] = {radMono, radSideBySide, radFrameShift, radOverUnder};
    QPointer<QAction> actions[] = {actMono, actSideBySide, actFramesShift, actOverUnder};
    const bool known = type >= 0 && type <= 3;
    if (known) {
        radios[type]->setChecked(true);
        if (actions[type])
            actions[type]->setChecked(true);
    } else {
        // Nothing checked: exclusivity would keep one button on.
        for (QRadioButton* radio : radios) {
            radio->setAutoExclusive(false);
            radio->setChecked(false);
            radio->setAutoExclusive(true);
        }
        for (auto& action : actions)
            if (action && action->isChecked()) {
                QActionGroup* group = action->actionGroup();
                group->setExclusive(false);
                action->setChecked(false);
                group->setExclusive(true);
            }
    }
    // A layout that the movie itself names cannot be changed here.
    const bool fixed = type != -1 && state->GetSplitTypeLoadedMeta();
    // With type 1 fixed by the movie, just index 1 stays enabled. A fixed type of 7 matches no
    // index, so all four go grey; with -1 `fixed` is false and all four can be chosen.
    for (int i = 0; i < 4; ++i) {
        radios[i]->setEnabled(!fixed || i == type);
        if (actions[i])
            actions[i]->setEnabled(!fixed || i == type);
    }
    // The toggled slot sets this too, but it does not run when the button already had the right
    // check, so the state decides here.
    widgetFramesShift->setEnabled(type == 2);
    sldFrameShift->setValue(state->GetMonoFramesShift());
    lblFrameShift->setText(QString::number(state->GetMonoFramesShift()));

    chkRound->setChecked(state->GetRound());
    chkRound->setEnabled(!state->GetHalfTime());
    if (actRound) {
        actRound->setChecked(state->GetRound());
        actRound->setEnabled(!state->GetHalfTime());
    }
    chkHalf->setChecked(state->GetHalfTime());
    chkHalf->setEnabled(!state->GetHalfTimeLoadedMeta());
    if (actHalfTime) {
        actHalfTime->setChecked(state->GetHalfTime());
        actHalfTime->setEnabled(!state->GetHalfTimeLoadedMeta());
    }
    // A rate outside 1 to 80 is shown clamped: 120 appears as 80. As m_updating is on, that 80 is
    // not written back and the layer keeps its 120.
    txtFPS->setValue(state->GetFps());
    chkInfo->setChecked(state->GetExtraFlag());

    m_updating = false;
    blockSignals(blocked);
}

void SettingsWidgetQT::onSettingsStateChanged(qvl::NotifyData& data)
{
    qvl::Ref<vk::IVideoDataViewState> state = qvl::QueryRef<vk::IVideoDataViewState>(data.argument);
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(state, kFile, __LINE__);
    updateFromState(state.Get());
}

// The layer is held weakly and locked for this one call; once it is gone, clicks have no effect.
void SettingsWidgetQT::write(const std::function<void(vk::IVideoDataViewState*)>& change)
{
    if (m_updating)
        return;
    qvl::Ref<vk::IDataViewLayer> layer = m_layer.Lock();
    if (!layer)
        return;
    clippanel::ChangeVideoState(layer.Get(), change, kFile, __LINE__);
}

void SettingsWidgetQT::setSplitType(int type)
{
    write([type](vk::IVideoDataViewState* state) { state->SetSplitType(type, false); });
}

void SettingsWidgetQT::onSplitTypeMonoToggled(bool in_bChecked)
{
    if (in_bChecked)
        setSplitType(0);
}

void SettingsWidgetQT::onSplitTypeSideBySideToggled(bool in_bChecked)
{
    if (in_bChecked)
        setSplitType(1);
}

// Unlike the other three split type slots, this one also acts on false: leaving the type greys out
// the slider at once.
void SettingsWidgetQT::onSplitTypeFramesShiftToggled(bool in_bChecked)
{
    widgetFramesShift->setEnabled(in_bChecked);
    if (in_bChecked)
        setSplitType(2);
}

void SettingsWidgetQT::onSplitTypeOverUnderToggled(bool in_bChecked)
{
    if (in_bChecked)
        setSplitType(3);
}

// The label follows the slider first and the write comes second, because the event raised inside
// the write shows what the state kept: if the slider gives 40 and the state keeps 30, the label
// goes to 40 and then to 30.
void SettingsWidgetQT::onFrameShiftValueChanged(int value)
{
    if (!m_updating)
        lblFrameShift->setText(QString::number(value));
    write([value](vk::IVideoDataViewState* state) { state->SetMonoFramesShift(value, false); });
}

// Half time is read from the state just taken from the layer, not from chkHalf, so the rule does
// not depend on what the form shows.
void SettingsWidgetQT::onRoundChanged(int in_iCheckState)
{
    const bool on = in_iCheckState == Qt::Checked;
    // Round and Half Time exclude each other: no looping while half time is on.
    write([on](vk::IVideoDataViewState* state) { state->SetRound(on && !state->GetHalfTime()); });
}

// Both flags change in one hand-over, so the layer is not given an intermediate state with both
// on.
void SettingsWidgetQT::onHalfChanged(int in_iCheckState)
{
    const bool on = in_iCheckState == Qt::Checked;
    // Half time turns Round off; turning it off leaves Round as it is.
    write([on](vk::IVideoDataViewState* state) {
        state->SetHalfTime(on);
        if (on)
            state->SetRound(false);
    });
}

void SettingsWidgetQT::onShowInfoChanged(int in_iCheckState)
{
    const bool on = in_iCheckState == Qt::Checked;
    write([on](vk::IVideoDataViewState* state) { state->SetExtraFlag(on); });
}

void SettingsWidgetQT::onFPSChanged(int in_iFPS)
{
    write([in_iFPS](vk::IVideoDataViewState* state) { state->SetFps(in_iFPS); });
}
