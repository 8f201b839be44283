/*
 * Shows a data view's stereo, mono, frame distance, scale and frame rate settings in a dock panel
 * and in entries added to the main window's View menu, and writes the user's choices back to the
 * view. A slot locks `m_view`, does nothing if the view is gone, and otherwise calls the view
 * directly or edits its state through `EditState`. The view's notifications then come back through
 * the `On...Event` handlers to the `Refresh...` methods, which set the controls from the view.
 * While a refresh runs, `m_bUpdating` stops the slots it sets off from writing the shown values
 * back. The form has to exist before the menu entries, since both share the same actions.
 */
#include "DataViewControlPanel.h"

#include "CanvasReset.h"
#include "ViewDeckImports.h"

#include <QSliderEx.h>

#include <qvl/Result.h>
#include <qvl/interfaces/IVariant.h>
#include <qvl/utils/Utilities.h>
#include <vk/client/IViewStates.h>

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The source its check lines name, as the readers of those lines know it.
const char* const kFile = "Src/dataviewcontrolpanel";
// Percentages: each becomes a checkable entry of the scale menu, and the view gets the value
// divided by 100, so 75 sets a scale of 0.75.
const int kScalePresets[] = {10, 15, 25, 33, 50, 75, 100, 150, 200};
const char* const kMyScale = "myScale";

// Copies the view's state, lets `change` edit it and hands it back.
template <class F>
void EditState(vk::IDataView2* view, F change)
{
    // If the state can't be read, `change` is not called and nothing is published, so the view
    // keeps its settings.
    qvl::Ref<vk::IDataViewState> state;
    if (view->GetState(state.OutParam()) < 0 || !state)
        return;
    // The whole state goes back, not just the edited field: a lambda that only sets stereo hands
    // back the mono option and the invert mode as they were read.
    change(state.Get());
    view->PublishState(qvl::QueryRef<qvl::ISerializable>(state.Get()).Get());
}

// Takes the text from the same table as the combo box, so the menu and the box name a mode alike.
// A number the table lacks is shown as digits: 7 gives "7".
QString ModeLabel(int mode)
{
    for (const auto& entry : DataViewControlPanel::Modes())
        if (entry.mode == mode)
            return QCoreApplication::translate("DataViewControlPanel", entry.label);
    return QString::number(mode);
}

}  // namespace

// The one table of modes: its order is the order in the combo box, and its numbers are what
// `SetStereoMode` receives. The labels are stored untranslated and pass through the translator
// where they are shown, so the static vector holds no text of one language.
const std::vector<DataViewControlPanel::ModeEntry>& DataViewControlPanel::Modes()
{
    static const std::vector<ModeEntry> modes = {{"Anaglyph (Red/Blue)", 1},
                                                 {"Interlaced (Polarized)", 2},
                                                 {"Horizontal Anamorphic", 4},
                                                 {"Vertical Anamorphic", 5},
                                                 {"Graphics Driver", 3}};
    return modes;
}

DataViewControlPanel::DataViewControlPanel(qvl::IObject* view, bool showStats, CZooms* zooms, QWidget* parent)
    : QWidget(parent), m_zooms(zooms)
{
    // Comes first because the menu, the connections and the refreshes below all use the widgets
    // and actions made here.
    BuildForm();
    setObjectName("DataViewControl");

    qvl::Ref<vk::IDataView11> typed = qvl::QueryRef<vk::IDataView11>(view);
    // An object without this interface ends the construction here: the form exists, but it has no
    // menu entries, no connections and no items in the mode box.
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(typed, kFile, __LINE__);
    m_view = typed.Get();

    // Needs `m_view` set, because it ends with `RefreshLockState`, which reads the view. Its
    // result is not used: without a main window or View menu the panel still works, and the menu
    // pointers stay null.
    BuildMenuEntries();

    // The button takes its text, icon, tool tip and check state from the action, in place of those
    // given in `BuildForm`. One action thus serves the button, the menu entry and the shortcut,
    // and they can't disagree.
    m_stereoButton->setDefaultAction(m_actionStereo);
    connect(m_actionStereo, &QAction::triggered, this, &DataViewControlPanel::onStereoToggled);

    const int posted = qvl::DELIVERY_OWNER_THREAD;
    // All of these lead to one full refresh of the stereo controls, so the handler need not know
    // which setting changed.
    for (auto operation : {&vk::IDataView2::StereoChanged, &vk::IDataView2::StereoModeChanged,
                           &vk::IDataView2::MonoFrameChanged, &vk::IDataView2::InvertModeChanged})
        m_view.Connect<vk::IDataView2>(operation, this, &DataViewControlPanel::OnStereoEvent, posted);
    m_view.Connect<vk::IDataView11>(&vk::IDataView11::StereoHorizontalShiftChanged, this,
                                    &DataViewControlPanel::OnStereoEvent, posted);
    m_view.Connect<vk::IDataView2>(&vk::IDataView2::ScaleChanged, this, &DataViewControlPanel::OnScaleEvent, posted);
    m_view.Connect<vk::IDataView2>(&vk::IDataView2::LayersLockedChanged, this, &DataViewControlPanel::OnLockEvent,
                                   posted);
    m_view.Connect<vk::IDataView3>(&vk::IDataView3::FPSChanged, this, &DataViewControlPanel::OnFpsEvent,
                                   qvl::DELIVERY_DIRECT);

    // The box is filled before its signal is connected. The first item added makes index 0
    // current, and with the connection in place that would switch the view to mode 1 as soon as
    // the panel opens.
    for (const auto& entry : Modes())
        m_comboModes->addItem(tr(entry.label), entry.mode);
    connect(m_comboModes, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &DataViewControlPanel::OnStereoModeChangedHere);

    // Lets the Escape key that `onToggleFullScreenStereo` adds work wherever the focus is in the
    // program, not just inside this panel.
    m_actionFullScreen->setShortcutContext(Qt::ApplicationShortcut);
    m_fullScreenButton->setDefaultAction(m_actionFullScreen);
    connect(m_actionFullScreen, &QAction::triggered, this, &DataViewControlPanel::onToggleFullScreenStereo);

    m_warning->hide();
    // Asked once and kept; `RefreshFullScreenState` reads it, so it must be set before the first
    // refresh below.
    m_bGeForce = Utilities::IsNvidiaGeForceGpu();

    m_swapButton->setDefaultAction(m_actionSwap);
    connect(m_actionSwap, &QAction::triggered, this, &DataViewControlPanel::onSwapFramesChanged);
    // `toggled` also fires when a refresh checks a button, unlike `triggered`, so these slots
    // depend on the `m_bUpdating` test in `ChooseMono`.
    connect(m_mono[0], &QRadioButton::toggled, this, &DataViewControlPanel::onMonoLeftToggle);
    connect(m_mono[1], &QRadioButton::toggled, this, &DataViewControlPanel::onMonoRightToggle);
    connect(m_mono[2], &QRadioButton::toggled, this, &DataViewControlPanel::onMonoBothToggle);

    m_statsBox->setVisible(showStats);

    connect(m_actionDecrease, &QAction::triggered, this, &DataViewControlPanel::onDecreaseStereoHorShift);
    connect(m_actionIncrease, &QAction::triggered, this, &DataViewControlPanel::onIncreaseStereoHorShift);
    // A shortcut works only while its action belongs to a widget. Adding both to the panel keeps
    // Alt+Left and Alt+Right alive even if `BuildMenuEntries` gave up early.
    addAction(m_actionDecrease);
    addAction(m_actionIncrease);
    m_shiftSlider->setOrientation(Qt::Horizontal);
    connect(m_shiftSlider, &QSlider::sliderMoved, this, &DataViewControlPanel::onStereoHorShiftSliderChanged);
    // `sliderMoved` reports only drags; `valueChanged` also covers the keys and the wheel. A
    // refresh sets it off too, which the slot has to ignore.
    connect(m_shiftSlider, &QSlider::valueChanged, this, &DataViewControlPanel::onStereoHorShiftSliderChanged);

    // Notifications tell only of changes, so the first values are fetched here, once the widgets,
    // the menus and the mode box are complete.
    RefreshStereoControls();
    RefreshScaleChecks();
}

// Takes the panel's entries out of a menu that belongs to the main window and may outlive the
// panel, or may already be gone. The guarded pointers are null in the second case, and deleting
// null does nothing.
DataViewControlPanel::~DataViewControlPanel()
{
    m_view = nullptr;
    // Deleting a menu also deletes the actions created in it, such as the modes and scale presets.
    // The stereo, swap and distance actions are children of the panel: they go with it and leave
    // the View menu then.
    for (QPointer<QMenu>* menu : {&m_stereoModeMenu, &m_shiftMenu, &m_monoMenu, &m_scaleMenu})
        delete menu->data();
    delete m_resetShift.data();
    for (auto& action : m_ownMenuActions)
        delete action.data();
}

// Only creates and lays out the actions and widgets; the constructor connects them and fills in
// their values. The actions are children of the panel, so they live as long as it does even while
// they stand in the main window's menu.
void DataViewControlPanel::BuildForm()
{
    setWindowTitle(tr("DataViewControlPanel"));
    resize(258, 307);

    m_actionStereo = new QAction(QIcon(":/Resources/Stereo_24.png"), tr("Stereo"), this);
    m_actionStereo->setObjectName("actionStereo");
    m_actionStereo->setCheckable(true);
    m_actionStereo->setToolTip(tr("Toggle stereo"));
    m_actionStereo->setShortcut(QKeySequence(tr("Alt+S")));
    m_actionStereo->setShortcutContext(Qt::ApplicationShortcut);
    m_actionFullScreen = new QAction(QIcon(":/Resources/Fullscreen_24.png"), tr("Full screen"), this);
    m_actionFullScreen->setObjectName("actionFull_screen");
    m_actionFullScreen->setCheckable(true);
    m_actionFullScreen->setToolTip(tr("Toggle full screen"));
    m_actionSwap = new QAction(QIcon(":/Resources/SwapFrames_24.png"), tr("Swap Left/Right Frames"), this);
    m_actionSwap->setObjectName("actionSwap_Left_Right_Frames");
    m_actionSwap->setCheckable(true);
    m_actionIncrease = new QAction(tr("Increase stereo frame distance"), this);
    m_actionIncrease->setObjectName("actionIncreaseStereoHorShift");
    m_actionIncrease->setToolTip(tr("Increase stereo frame distance"));
    m_actionIncrease->setShortcut(QKeySequence(tr("Alt+Right")));
    m_actionIncrease->setShortcutContext(Qt::ApplicationShortcut);
    m_actionDecrease = new QAction(tr("Decrease stereo frame distance"), this);
    m_actionDecrease->setObjectName("actionDecreaseStereoHorShift");
    m_actionDecrease->setToolTip(tr("Decrease stereo frame distance"));
    m_actionDecrease->setShortcut(QKeySequence(tr("Alt+Left")));
    m_actionDecrease->setShortcutContext(Qt::ApplicationShortcut);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);

    m_stereoBox = new QGroupBox(tr("Stereo"), this);
    m_stereoBox->setObjectName("groupBoxStereo");
    m_stereoBox->setMinimumHeight(120);
    auto* stereoLayout = new QVBoxLayout(m_stereoBox);
    m_comboModes = new QComboBox(m_stereoBox);
    m_comboModes->setObjectName("comboBoxStereoModes");
    stereoLayout->addWidget(m_comboModes);
    auto* buttons = new QHBoxLayout();
    m_stereoButton = new QToolButton(m_stereoBox);
    m_stereoButton->setObjectName("idStereoToolButton");
    m_stereoButton->setMinimumWidth(100);
    m_stereoButton->setIconSize(QSize(24, 24));
    m_stereoButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_stereoButton->setCheckable(true);
    m_stereoButton->setText(tr("Stereo"));
    m_fullScreenButton = new QToolButton(m_stereoBox);
    m_fullScreenButton->setObjectName("toolButtonFullScreen");
    m_fullScreenButton->setMinimumWidth(100);
    m_fullScreenButton->setIconSize(QSize(24, 24));
    m_fullScreenButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_fullScreenButton->setCheckable(true);
    m_fullScreenButton->setText(tr("Full Screen Stereo"));
    m_fullScreenButton->setToolTip(tr("Toggle Full Screen Stereo"));
    buttons->addWidget(m_stereoButton);
    buttons->addWidget(m_fullScreenButton);
    stereoLayout->addLayout(buttons);
    m_swapButton = new QToolButton(m_stereoBox);
    m_swapButton->setObjectName("toolButtonSwapLeftRightFrames");
    m_swapButton->setCheckable(true);
    m_swapButton->setText(tr("Swap Frames"));
    stereoLayout->addWidget(m_swapButton);
    m_warning = new QLabel(tr("Your graphics card supports this stereo mode only in full-screen mode"), m_stereoBox);
    m_warning->setObjectName("labelStereoWarning");
    m_warning->setStyleSheet("QLabel { color: yellow; }");
    m_warning->setAlignment(Qt::AlignCenter);
    m_warning->setWordWrap(true);
    m_warning->hide();
    stereoLayout->addWidget(m_warning);
    layout->addWidget(m_stereoBox);

    auto* shiftBox = new QGroupBox(tr("Stereo frame distance"), this);
    shiftBox->setObjectName("groupBox");
    auto* shiftLayout = new QHBoxLayout(shiftBox);
    m_shiftSlider = new QSliderEx(shiftBox);
    m_shiftSlider->setObjectName("horizontalSliderStereoHorShift");
    // Whole pixels. The two distance actions are not bound by this range: a view at 1001 shows
    // 1001 in the label while the slider rests at 1000.
    m_shiftSlider->setRange(-1000, 1000);
    m_shiftLabel = new QLabel(shiftBox);
    m_shiftLabel->setObjectName("labelStereoHorShift");
    m_shiftLabel->setMinimumWidth(25);
    m_shiftLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* unit = new QLabel(tr("px"), shiftBox);
    unit->setObjectName("label");
    shiftLayout->addWidget(m_shiftSlider);
    shiftLayout->addWidget(m_shiftLabel);
    shiftLayout->addWidget(unit);
    layout->addWidget(shiftBox);

    m_monoBox = new QGroupBox(tr("Mono mode"), this);
    m_monoBox->setObjectName("idMono");
    auto* monoLayout = new QHBoxLayout(m_monoBox);
    const char* names[] = {"radLeft", "radRight", "radBoth"};
    const char* texts[] = {"Left", "Right", "Both"};
    // The index is the view's mono option: 0 left, 1 right, 2 both. `RefreshStereoControls` uses
    // the option as an index into `m_mono`, so the order must stay.
    for (int i = 0; i < 3; ++i) {
        m_mono[i] = new QRadioButton(tr(texts[i]), m_monoBox);
        m_mono[i]->setObjectName(names[i]);
        monoLayout->addWidget(m_mono[i]);
    }
    layout->addWidget(m_monoBox);

    m_statsBox = new QGroupBox(tr("Statistics"), this);
    m_statsBox->setObjectName("groupBoxStats");
    auto* statsLayout = new QHBoxLayout(m_statsBox);
    auto* fps = new QLabel(tr("FPS: "), m_statsBox);
    fps->setObjectName("labelFPS");
    m_fpsValue = new QLabel(m_statsBox);
    m_fpsValue->setObjectName("labelFPSValue");
    statsLayout->addWidget(fps);
    statsLayout->addWidget(m_fpsValue);
    layout->addWidget(m_statsBox);
    layout->addStretch(1);
}

// Appends the panel's entries to the View menu in the order they are to appear. Everything that
// can fail is checked before the first entry is added, so a failure leaves the menu untouched.
int DataViewControlPanel::BuildMenuEntries()
{
    qvl::Ref<vk::IApplication> application = viewdeck::Application();
    QMainWindow* window = nullptr;
    if (application)
        application->GetMainWindow(&window);
    QVL_RETURN_FAIL_IF_NULL_AT(window, kFile, __LINE__);
    QMenuBar* bar = window->menuBar();
    QVL_RETURN_FAIL_IF_AT(bar == nullptr, kFile, __LINE__);
    // The menu is found by its object name, not its title, so translation doesn't matter, but
    // renaming the object would leave the panel without menu entries.
    QMenu* viewMenu = bar->findChild<QMenu*>("menuView");
    QVL_RETURN_FAIL_IF_AT(viewMenu == nullptr, kFile, __LINE__);

    // Kept so that the destructor can remove it; the separator belongs to the View menu and would
    // otherwise stay behind.
    m_ownMenuActions.emplace_back(viewMenu->addSeparator());
    viewMenu->addAction(m_actionStereo);

    m_stereoModeMenu = viewMenu->addMenu(tr("Stereo mode"));
    auto* modeGroup = new QActionGroup(m_stereoModeMenu);
    using ModeSlot = void (DataViewControlPanel::*)(bool);
    // Listed in the order of `Modes()`, so that the menu and the combo box read the same.
    const std::vector<std::pair<int, ModeSlot>> modeSlots = {{1, &DataViewControlPanel::onAnaglyphToggle},
                                                             {2, &DataViewControlPanel::onPassiveToggle},
                                                             {4, &DataViewControlPanel::onHorAnamorphicToggle},
                                                             {5, &DataViewControlPanel::onVertAnamorphicToggle},
                                                             {3, &DataViewControlPanel::onActiveToggle}};
    for (const auto& slot : modeSlots) {
        QAction* action = m_stereoModeMenu->addAction(ModeLabel(slot.first));
        action->setCheckable(true);
        // `RefreshStereoControls` finds the entry to check by this number, not by its position.
        action->setData(slot.first);
        // The group is exclusive: checking one entry unchecks the other, and both send `toggled`.
        // Going from mode 1 to mode 2 calls `onAnaglyphToggle(false)` and `onPassiveToggle(true)`,
        // and only the call with true acts.
        modeGroup->addAction(action);
        connect(action, &QAction::toggled, this, slot.second);
        m_modeActions.emplace_back(action);
    }

    m_shiftMenu = viewMenu->addMenu(tr("Stereo frame distance"));
    m_shiftMenu->addAction(m_actionDecrease);
    m_shiftMenu->addAction(m_actionIncrease);

    viewMenu->addAction(m_actionSwap);

    m_monoMenu = viewMenu->addMenu(tr("Mono mode"));
    auto* monoGroup = new QActionGroup(m_monoMenu);
    const char* monoTexts[] = {"Left frame", "Right frame", "Both frames"};
    for (int i = 0; i < 3; ++i) {
        QAction* action = m_monoMenu->addAction(tr(monoTexts[i]));
        action->setCheckable(true);
        monoGroup->addAction(action);
        connect(action, &QAction::toggled, this, [this, i](bool checked) {
            if (i == 0)
                onMonoLeftToggle(checked);
            else if (i == 1)
                onMonoRightToggle(checked);
            else
                onMonoBothToggle(checked);
        });
        // Stored in option order, since the refresh looks the action up as `m_monoActions[mono]`.
        m_monoActions.emplace_back(action);
    }

    m_scaleMenu = viewMenu->addMenu(tr("Canvas scale"));
    QAction* zoomIn = m_scaleMenu->addAction(tr("Zoom in"));
    // Where plus shares a key with the equals sign, Ctrl+= zooms in without Shift.
    zoomIn->setShortcuts({QKeySequence(tr("Ctrl++")), QKeySequence(tr("Ctrl+="))});
    zoomIn->setShortcutContext(Qt::ApplicationShortcut);
    connect(zoomIn, &QAction::triggered, this, [this] { ZoomStep(1); });
    QAction* zoomOut = m_scaleMenu->addAction(tr("Zoom out"));
    zoomOut->setShortcut(QKeySequence(tr("Ctrl+-")));
    zoomOut->setShortcutContext(Qt::ApplicationShortcut);
    connect(zoomOut, &QAction::triggered, this, [this] { ZoomStep(-1); });
    m_scaleMenu->addSeparator();
    connect(m_scaleMenu->addAction(tr("Fit to window")), &QAction::triggered, this,
            &DataViewControlPanel::onScaleFitPressed);
    connect(m_scaleMenu->addAction(tr("Fill window")), &QAction::triggered, this,
            &DataViewControlPanel::onScaleFillPressed);
    m_scaleMenu->addSeparator();
    auto* presets = new QActionGroup(m_scaleMenu);
    for (int percent : kScalePresets) {
        QAction* action = m_scaleMenu->addAction(tr("Scale %1%").arg(percent, 0, 10));
        action->setCheckable(true);
        // Marks the entry as a preset. `RefreshScaleChecks` goes through the whole menu and skips
        // entries without this property, such as the zoom steps and separators.
        action->setProperty(kMyScale, percent);
        presets->addAction(action);
        if (percent == 100) {
            action->setShortcut(QKeySequence(tr("Ctrl+0")));
            action->setShortcutContext(Qt::ApplicationShortcut);
        }
        connect(action, &QAction::triggered, this, [this, percent] { onScalePresetPressed(percent / 100.0f); });
    }

    m_resetShift = viewMenu->addAction(tr("Reset canvas shift"));
    m_resetShift->setShortcut(QKeySequence(tr("Ctrl+Shift+0")));
    m_resetShift->setShortcutContext(Qt::ApplicationShortcut);
    connect(m_resetShift.data(), &QAction::triggered, this, &DataViewControlPanel::onShiftResetPressed);

    m_ownMenuActions.emplace_back(viewMenu->addSeparator());
    RefreshLockState();
    return qvl::STATUS_OK;
}

// Hides or shows the stereo, swap, mode and mono entries; the distance, scale and shift entries
// stay. The menus are tested because they are null if `BuildMenuEntries` failed.
void DataViewControlPanel::SetControlsVisible(bool visible)
{
    m_actionStereo->setVisible(visible);
    m_actionSwap->setVisible(visible);
    if (m_stereoModeMenu)
        m_stereoModeMenu->menuAction()->setVisible(visible);
    if (m_monoMenu)
        m_monoMenu->menuAction()->setVisible(visible);
}

// Positive steps zoom in, negative ones out. It starts from the view's present scale, so a step
// also works from a scale that is no preset. Without a `CZooms` object the zoom entries do
// nothing.
void DataViewControlPanel::ZoomStep(int steps)
{
    qvl::Ref<vk::IDataView11> view = m_view.Lock();
    if (!view || !m_zooms)
        return;
    float scale = 1.0f;
    view->GetScale(&scale);
    view->SetScale(m_zooms->Step(scale, steps));
}

// ---------------------------------------------------------------- slots

void DataViewControlPanel::onStereoToggled(bool isEnabled)
{
    // No `m_bUpdating` test is needed: the slot hangs on `triggered`, which a refresh calling
    // `setChecked` does not send.
    qvl::Ref<vk::IDataView11> view = m_view.Lock();
    if (!view)
        return;
    EditState(view.Get(), [&](vk::IDataViewState* state) { state->SetStereo(isEnabled); });
}

void DataViewControlPanel::OnStereoModeChangedHere(int in_iComboboxIndex)
{
    // A refresh selects the mode the view already has; without this test that would be sent back
    // as a new choice.
    if (m_bUpdating)
        return;
    // A combo box reports index -1 when nothing is selected, which must not be taken for a mode.
    if (in_iComboboxIndex < 0 || in_iComboboxIndex >= m_comboModes->count())
        return;
    bool converted = false;
    const int mode = m_comboModes->itemData(in_iComboboxIndex).toInt(&converted);
    QVL_ASSERT_AND_RETURN_IF_AT(!converted, kFile, __LINE__);
    ChooseMode(mode);
}

void DataViewControlPanel::onAnaglyphToggle(bool in_bChecked)
{
    if (in_bChecked && !m_bUpdating)
        ChooseMode(1);
}

void DataViewControlPanel::onPassiveToggle(bool in_bChecked)
{
    if (in_bChecked && !m_bUpdating)
        ChooseMode(2);
}

void DataViewControlPanel::onActiveToggle(bool in_bChecked)
{
    if (in_bChecked && !m_bUpdating)
        ChooseMode(3);
}

void DataViewControlPanel::onHorAnamorphicToggle(bool in_bChecked)
{
    if (in_bChecked && !m_bUpdating)
        ChooseMode(4);
}

void DataViewControlPanel::onVertAnamorphicToggle(bool in_bChecked)
{
    if (in_bChecked && !m_bUpdating)
        ChooseMode(5);
}

void DataViewControlPanel::ChooseMode(int mode)
{
    qvl::Ref<vk::IDataView11> view = m_view.Lock();
    if (!view)
        return;
    // The controls follow the mode in force through the view's
    // "StereoModeChanged".
    view->SetStereoMode(mode);
}

void DataViewControlPanel::onSwapFramesChanged(bool checked)
{
    if (m_bUpdating)
        return;
    qvl::Ref<vk::IDataView11> view = m_view.Lock();
    if (!view)
        return;
    EditState(view.Get(), [&](vk::IDataViewState* state) { state->SetInvertMode(checked); });
}

// The radio buttons and the menu entries both end here, so one test of `m_bUpdating` covers the
// two. Choosing "Left" in the panel publishes option 0; the refresh that follows checks the menu's
// entry without publishing again.
void DataViewControlPanel::ChooseMono(int option)
{
    if (m_bUpdating)
        return;
    qvl::Ref<vk::IDataView11> view = m_view.Lock();
    if (!view)
        return;
    EditState(view.Get(), [&](vk::IDataViewState* state) { state->SetMonoOption(option); });
}

void DataViewControlPanel::onMonoLeftToggle(bool in_bChecked)
{
    // The button that loses its check also sends `toggled`, with false; acting on it would publish
    // the option just left.
    if (in_bChecked)
        ChooseMono(0);
}

void DataViewControlPanel::onMonoRightToggle(bool in_bChecked)
{
    if (in_bChecked)
        ChooseMono(1);
}

void DataViewControlPanel::onMonoBothToggle(bool in_bChecked)
{
    if (in_bChecked)
        ChooseMono(2);
}

// Called by the user's click and by `RefreshFullScreenState`, so it must bear being repeated with
// the same value. Escape is a shortcut of the action only while full screen is on; if it stayed
// afterwards, the key would switch full screen on again.
void DataViewControlPanel::onToggleFullScreenStereo(bool checked)
{
    qvl::Ref<vk::IDataView11> view = m_view.Lock();
    if (!view)
        return;
    QList<QKeySequence> shortcuts = m_actionFullScreen->shortcuts();
    const QKeySequence escape(Qt::Key_Escape);
    if (checked) {
        // Repeated refreshes in full screen would otherwise add Escape again each time.
        if (!shortcuts.contains(escape))
            shortcuts.append(escape);
    } else {
        shortcuts.removeAll(escape);
    }
    m_actionFullScreen->setShortcuts(shortcuts);
    view->SetFullScreen(checked);
}

void DataViewControlPanel::onDecreaseStereoHorShift(bool)
{
    // Reads the distance from the view rather than the slider, which holds whole pixels only: 12.5
    // goes to 11.5, not to 11.
    if (qvl::Ref<vk::IDataView11> view = m_view.Lock())
        view->SetStereoHorizontalShift(view->StereoHorizontalShift() - 1.0f);
}

void DataViewControlPanel::onIncreaseStereoHorShift(bool)
{
    if (qvl::Ref<vk::IDataView11> view = m_view.Lock())
        view->SetStereoHorizontalShift(view->StereoHorizontalShift() + 1.0f);
}

void DataViewControlPanel::onStereoHorShiftSliderChanged(int in_iValue)
{
    // A refresh moves the slider to the view's distance truncated to whole
    // pixels; writing that back would lose the fraction (12.5 px to 12).
    if (m_bUpdating)
        return;
    if (qvl::Ref<vk::IDataView11> view = m_view.Lock())
        view->SetStereoHorizontalShift(float(in_iValue));
}

void DataViewControlPanel::onScaleFitPressed()
{
    if (qvl::Ref<vk::IDataView11> view = m_view.Lock())
        view->FitToWindow();
}

void DataViewControlPanel::onScaleFillPressed()
{
    if (qvl::Ref<vk::IDataView11> view = m_view.Lock())
        view->FillWindow();
}

void DataViewControlPanel::onScalePresetPressed(float value)
{
    if (m_bUpdating)
        return;
    if (qvl::Ref<vk::IDataView11> view = m_view.Lock())
        view->SetScale(value);
}

void DataViewControlPanel::onShiftResetPressed()
{
    // `false` leaves the scale alone, so only the shift returns to zero.
    if (qvl::Ref<vk::IDataView11> view = m_view.Lock())
        viewdeck::ResetCanvas(view.Get(), false);
}

// ---------------------------------------------------------------- refreshes

void DataViewControlPanel::OnStereoEvent(qvl::NotifyData&) { RefreshStereoControls(); }

void DataViewControlPanel::OnScaleEvent(qvl::NotifyData&) { RefreshScaleChecks(); }

void DataViewControlPanel::OnLockEvent(qvl::NotifyData&) { RefreshLockState(); }

void DataViewControlPanel::OnFpsEvent(qvl::NotifyData& data)
{
    qvl::Ref<qvl::IVariant> value = qvl::QueryRef<qvl::IVariant>(data.argument);
    int fps = 0;
    // A missing argument, or one that is no integer, leaves the last number standing.
    QVL_ASSERT_AND_RETURN_IF_FAILED_AT(value ? value->GetInt(&fps) : qvl::STATUS_NULL_POINTER, kFile, __LINE__);
    m_fpsValue->setText(QString::number(fps));
}

// Sets the stereo controls from the view in one pass under `m_bUpdating`, which is what keeps the
// connected slots quiet. `blockSignals` here silences the panel's own signals, not those of its
// child widgets and actions.
void DataViewControlPanel::RefreshStereoControls()
{
    qvl::Ref<vk::IDataView11> view = m_view.Lock();
    if (!view)
        return;
    bool complete = false;
    {
        QMutexLocker guard(&m_mutex);
        m_bUpdating = true;
        const bool blocked = blockSignals(true);
        // The steps run in a lambda so that an early return leaves only the lambda: the flag and
        // the signal block below are still put back. Otherwise the slots would ignore the user
        // from then on.
        [&] {
            qvl::Ref<vk::IDataViewState> state;
            view->GetState(state.OutParam());
            bool stereo = false;
            if (state)
                state->GetStereo(&stereo);
            m_actionStereo->setChecked(stereo);
            // The mono choice can be made only while stereo is off.
            m_monoBox->setEnabled(!stereo);
            if (m_monoMenu)
                m_monoMenu->setEnabled(!stereo);

            int mode = 0;
            view->GetStereoMode(&mode);
            for (auto& action : m_modeActions)
                if (action && action->data().toInt() == mode)
                    action->setChecked(true);
            const int item = m_comboModes->findData(mode);
            // A mode that is not in the box ends the pass here: mono, swap and distance keep what
            // they show, and `complete` stays false, so the full-screen refresh is skipped too.
            QVL_ASSERT_AND_RETURN_IF_AT(item < 0, kFile, __LINE__);
            m_comboModes->setCurrentIndex(item);

            int mono = 0;
            if (state)
                state->GetMonoOption(&mono);
            // Guards the three-element array against an option outside 0 to 2; the checks then
            // stay as they are.
            if (mono >= 0 && mono < 3) {
                m_mono[mono]->setChecked(true);
                if (mono < int(m_monoActions.size()) && m_monoActions[mono])
                    m_monoActions[mono]->setChecked(true);
            }
            bool invert = false;
            if (state)
                state->GetInvertMode(&invert);
            m_actionSwap->setChecked(invert);

            const float distance = view->StereoHorizontalShift();
            // The label keeps the fraction the slider drops, and also shows distances beyond its
            // range: at 1500 the label reads 1500 and the slider stops at 1000.
            m_shiftLabel->setText(QVariant(distance).toString());
            m_shiftSlider->setValue(static_cast<int>(distance));
            complete = true;
        }();
        m_bUpdating = false;
        blockSignals(blocked);
    }
    // Runs after the block above has released `m_mutex`, because `RefreshFullScreenState` locks it
    // itself.
    if (complete)
        RefreshFullScreenState();
}

// Works out whether the mode in force calls for full screen, then brings the action, its Escape
// shortcut and the warning in line. The three reads come before the lock, so a failed one returns
// with the controls unchanged.
void DataViewControlPanel::RefreshFullScreenState()
{
    qvl::Ref<vk::IDataView11> view = m_view.Lock();
    if (!view)
        return;
    qvl::Ref<vk::IDataViewState> state;
    QVL_ASSERT_AND_RETURN_IF_FAILED_AT(view->GetState(state.OutParam()), kFile, __LINE__);
    bool stereo = false;
    QVL_ASSERT_AND_RETURN_IF_FAILED_AT(state ? state->GetStereo(&stereo) : qvl::STATUS_NULL_POINTER, kFile, __LINE__);
    int mode = 0;
    QVL_ASSERT_AND_RETURN_IF_FAILED_AT(view->GetStereoMode(&mode), kFile, __LINE__);

    QMutexLocker guard(&m_mutex);
    const bool blocked = blockSignals(true);
    // Mode 3, "Graphics Driver", counts only on a GeForce card; the two anamorphic modes, 4 and 5,
    // count on any card.
    const bool driverNeedsFullScreen = m_bGeForce && mode == 3;
    const bool anamorphicNeedsFullScreen = !driverNeedsFullScreen && (mode == 4 || mode == 5);
    bool full = false;
    view->IsFullScreen(&full);
    m_actionFullScreen->setChecked(full);
    const bool needsFullScreen = driverNeedsFullScreen || anamorphicNeedsFullScreen;
    // Called directly because `setChecked` does not send the `triggered` signal the slot is
    // connected to. It never switches full screen on by itself, but can end it: in mode 4 with
    // stereo off it passes false, while with stereo on, or in mode 1, it passes what the view
    // reports.
    onToggleFullScreenStereo(stereo || !needsFullScreen ? full : false);
    m_warning->setVisible(stereo && needsFullScreen);
    if (needsFullScreen) {
        // Mode 5 gives "You should use this stereo mode only in full-screen mode"; mode 3 on a
        // GeForce card starts with "Your graphics card supports" instead.
        const QString who = anamorphicNeedsFullScreen ? tr("You should use") : tr("Your graphics card supports");
        m_warning->setText(tr("%1 this stereo mode only in full-screen mode").arg(who));
    } else {
        m_warning->setText(QString());
    }
    blockSignals(blocked);
}

void DataViewControlPanel::RefreshScaleChecks()
{
    qvl::Ref<vk::IDataView11> view = m_view.Lock();
    if (!view || !m_scaleMenu)
        return;
    float scale = 1.0f;
    view->GetScale(&scale);
    m_bUpdating = true;
    for (QAction* action : m_scaleMenu->actions()) {
        bool valid = false;
        const int percent = action->property(kMyScale).toInt(&valid);
        // An entry without the property gives an invalid variant, whose conversion fails.
        if (!valid)
            continue;
        // The tolerance absorbs float rounding: 0.33 stored as a float differs slightly from 33 /
        // 100.0 but still checks "Scale 33%". At a scale between presets, such as 0.6, no entry is
        // checked.
        action->setChecked(std::fabs(double(scale) - percent / 100.0) <= 0.00001);
    }
    m_bUpdating = false;
}

// While the layers are locked, stereo, swap and the mono choice are greyed out; the mode box,
// distance and scale remain usable. If the lock can't be read, the controls stay as they are.
void DataViewControlPanel::RefreshLockState()
{
    qvl::Ref<vk::IDataView11> view = m_view.Lock();
    if (!view)
        return;
    bool locked = false;
    QVL_ASSERT_AND_RETURN_IF_FAILED_AT(view->GetLayersLocked(&locked), kFile, __LINE__);
    m_actionStereo->setEnabled(!locked);
    m_actionSwap->setEnabled(!locked);
    // The buttons are switched apart from their box, which `RefreshStereoControls` disables while
    // stereo is on. Unlocking therefore does not make them usable in stereo, as a disabled box
    // keeps its children disabled.
    for (QRadioButton* button : m_mono)
        button->setEnabled(!locked);
    for (auto& action : m_monoActions)
        if (action)
            action->setEnabled(!locked);
    if (m_monoMenu)
        m_monoMenu->setEnabled(!locked);
}
