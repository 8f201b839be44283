/*
 * Joins a set of play and frame step actions to a video layer, its controller and its view. Attach
 * has to succeed before Connect, and MakeActions has to run before ConnectActions. A user's action
 * goes through ChangeState into the layer's video state; notifications from the controller and the
 * view come back through the On... handlers, which refresh the check mark and the frame text. The
 * m_updating flag keeps the two directions apart, so that showing a state does not write it back.
 */
#include "PlayControls.h"

#include "VideoLayers.h"

#include <qvl/interfaces/IString.h>
#include <qvl/interfaces/IVariant.h>
#include <vk/client/IViewStates.h>

#include <QAction>
#include <QCoreApplication>
#include <QIcon>
#include <QMutexLocker>

namespace clippanel {

namespace {

// The construction checks of the tool bar and of the panel stand at the same
// lines of their sources.
constexpr int kNoLayerLine = 18;
// Passed to the checks together with m_lines.file, so a failed check names a place in the
// control's own source instead of this shared one.
constexpr int kNoViewLine = 19;
constexpr int kNoBaseLayerLine = 22;
constexpr int kControllerFailedLine = 27;
constexpr int kNoControllerLine = 28;
// Only the panel follows the frame count.
constexpr int kFrameCountVariantLine = 164;
constexpr int kFrameCountIntLine = 167;

}  // namespace

CPlayControls::CPlayControls(const CheckLines& lines, QWidget* parent) : QWidget(parent), m_lines(lines) {}

// The references are dropped in the body, while all other members, the mutex included, still
// exist.
CPlayControls::~CPlayControls()
{
    m_controller = nullptr;
    m_layer = nullptr;
    m_view = nullptr;
}

// True only when layer, view and controller were all found. A failure may leave m_view or m_layer
// already set, so callers must go by the result and not by the members.
bool CPlayControls::Attach(vk::IDataView2* view, vk::IVideoDataViewLayer* layer)
{
    bool attached = false;
    // The check macros return without a value. Inside this lambda they leave only the lambda, and
    // the function can still report its bool.
    [&] {
        const char* const file = m_lines.file;
        QVL_ASSERT_AND_RETURN_IF_NULL_AT(layer, file, kNoLayerLine);
        QVL_ASSERT_AND_RETURN_IF_NULL_AT(view, file, kNoViewLine);
        m_view = view;
        qvl::Ref<vk::IDataViewLayer> base = qvl::QueryRef<vk::IDataViewLayer>(layer);
        QVL_ASSERT_AND_RETURN_IF_NULL_AT(base, file, kNoBaseLayerLine);
        m_layer = base.Get();
        qvl::Ref<qvl::IObject> object;
        qvl::Ref<vk::IVideoDataViewLayer1> video = qvl::QueryRef<vk::IVideoDataViewLayer1>(layer);
        // A layer without the newer interface is given STATUS_NO_INTERFACE, so it ends in the same
        // check as a GetController that fails.
        QVL_ASSERT_AND_RETURN_IF_FAILED_AT(video ? video->GetController(object.OutParam()) : qvl::STATUS_NO_INTERFACE,
                                           file, kControllerFailedLine);
        qvl::Ref<vk::IVideoDataController> controller = qvl::QueryRef<vk::IVideoDataController>(object.Get());
        QVL_ASSERT_AND_RETURN_IF_NULL_AT(controller, file, kNoControllerLine);
        m_controller = controller.Get();
        attached = true;
    }();
    return attached;
}

// The actions are children of this widget, and Qt deletes them with it. Call this no earlier than
// the derived class's constructor: metaObject() is virtual, and during the base constructor it
// would give the base's name and so the wrong translation context.
void CPlayControls::MakeActions(bool withKeys)
{
    // The texts belong to the control's own class: the tool bar or the panel.
    auto tr = [this](const char* text) { return QCoreApplication::translate(metaObject()->className(), text); };
    m_frameBackward = new QAction(QIcon(":/Video/Resources/Video/backward.png"), tr("Frame &Backward"), this);
    m_frameBackward->setObjectName("actionFrame_Backward");
    m_playPause = new QAction(tr("&Play/Pause"), this);
    m_playPause->setObjectName("action_Play_Pause");
    // Checked means playing: the icon's Off picture is play and its On picture is pause.
    m_playPause->setCheckable(true);
    QIcon playPause;
    playPause.addFile(":/Video/Resources/Video/play.png", QSize(), QIcon::Normal, QIcon::Off);
    playPause.addFile(":/Video/Resources/Video/pause.png", QSize(), QIcon::Normal, QIcon::On);
    m_playPause->setIcon(playPause);
    m_frameForward = new QAction(QIcon(":/Video/Resources/Video/forward.png"), tr("Frame &Forward"), this);
    m_frameForward->setObjectName("actionFrame_Forward");
    for (QAction* action : {m_frameBackward, m_playPause, m_frameForward})
        action->setShortcutContext(Qt::ApplicationShortcut);
    // The shortcuts reach across the application, and Qt triggers neither action when two enabled
    // ones share a key. A second control on show should therefore be made without keys.
    if (withKeys) {
        m_frameBackward->setShortcut(QKeySequence(tr("Ctrl+Left")));
        m_playPause->setShortcut(QKeySequence(tr("Space")));
        m_frameForward->setShortcut(QKeySequence(tr("Ctrl+Right")));
    }
}

// The signal is triggered, not toggled: setChecked emits only the latter, so showing a state does
// not start a play command.
void CPlayControls::ConnectActions()
{
    connect(m_frameBackward, &QAction::triggered, this, &CPlayControls::onFrameBackwardTriggered);
    connect(m_playPause, &QAction::triggered, this, &CPlayControls::onPlayPauseTriggered);
    connect(m_frameForward, &QAction::triggered, this, &CPlayControls::onFrameForwardTriggered);
}

// Subscribes through m_controller and m_view, which Attach must have filled.
void CPlayControls::Connect(bool followFrameCount)
{
    using vk::IVideoDataController;
    m_controller.Connect<IVideoDataController>(&IVideoDataController::FrameIndexChangedEvent, this,
                                               &CPlayControls::OnFrameIndexChanged, qvl::DELIVERY_DIRECT);
    if (followFrameCount)
        m_controller.Connect<IVideoDataController>(&IVideoDataController::FrameNumberChangedEvent, this,
                                                   &CPlayControls::OnFrameNumberChanged, qvl::DELIVERY_DIRECT);
    m_controller.Connect<IVideoDataController>(&IVideoDataController::SettingsStateChangedEvent, this,
                                               &CPlayControls::OnSettingsStateChanged, qvl::DELIVERY_DIRECT);
    m_view.Connect<vk::IDataView2>(&vk::IDataView2::InvertModeChanged, this, &CPlayControls::OnInvertModeChanged,
                                   qvl::DELIVERY_OWNER_THREAD);
    m_wired = true;
}

// When called from UpdateFromState, this runs with the mutex held and m_updating set.
void CPlayControls::WriteFromState(vk::IVideoDataViewState* state) { m_playPause->setChecked(state->GetPlay()); }

void CPlayControls::UpdateFromState(vk::IVideoDataViewState* state)
{
    // The action is null until MakeActions has run; a state arriving earlier is ignored.
    if (state == nullptr || m_playPause == nullptr)
        return;
    QMutexLocker lock(&m_mutex);
    // This silences the widget's own signals only, not those of its actions or children. The
    // former setting is put back afterwards, so a block set by a caller survives.
    const bool blocked = blockSignals(true);
    // Child controls that react to being written end up in ChangeState, which returns while this
    // is set. Without it the state being shown would be sent back to the layer.
    m_updating = true;
    WriteFromState(state);
    m_updating = false;
    blockSignals(blocked);
}

void CPlayControls::UpdateFrameText()
{
    // Either object may be gone by now; then the text already shown stays.
    qvl::Ref<vk::IDataViewLayer> layer = m_layer.Lock();
    qvl::Ref<vk::IDataView2> view = m_view.Lock();
    if (!layer || !view)
        return;
    qvl::Ref<vk::IVideoDataViewLayer> video = qvl::QueryRef<vk::IVideoDataViewLayer>(layer.Get());
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(video, m_lines.file, m_lines.frameTextLayer);
    bool invert = false;
    qvl::Ref<vk::IDataViewState> viewState;
    if (view->GetState(viewState.OutParam()) >= 0 && viewState)
        viewState->GetInvertMode(&invert);
    // The layer's text: "17", or "17:29" when the eyes show different frames,
    // in the order the invert mode asks for. Without one the shown text stays.
    qvl::Ref<qvl::IString> text;
    QVL_ASSERT_AND_RETURN_IF_FAILED_AT(video->GetFrameText(invert, text.OutParam()), m_lines.file,
                                       m_lines.frameTextFailed);
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(text, m_lines.file, m_lines.frameTextNull);
    // A text object without characters clears the display, unlike a missing object, which leaves
    // it alone.
    ShowFrameText(QString::fromUtf8(text->GetString() != nullptr ? text->GetString() : ""));
}

// Drops the change silently while a state is being shown or once the layer is gone. The line
// number is handed on, so each command reports a failure at its own place.
void CPlayControls::ChangeState(const std::function<void(vk::IVideoDataViewState*)>& change, int checkLine)
{
    if (m_updating)
        return;
    qvl::Ref<vk::IDataViewLayer> layer = m_layer.Lock();
    if (!layer)
        return;
    ChangeVideoState(layer.Get(), change, m_lines.file, checkLine);
}

void CPlayControls::StepFrame(int direction)
{
    ChangeState(
        [direction](vk::IVideoDataViewState* state) {
            // For a backward step SetBack gets true, for a forward step false, so later playing
            // continues the way the user last stepped.
            state->StepBaseFrame(direction);
            // A step also turns the playing direction its way.
            state->SetBack(direction == STEP_BACKWARD);
        },
        m_lines.step);
}

void CPlayControls::onFrameBackwardTriggered(bool) { StepFrame(STEP_BACKWARD); }

void CPlayControls::onFrameForwardTriggered(bool) { StepFrame(STEP_FORWARD); }

// The click has already flipped the action's check, but that value is ignored: the state toggles
// from its own play value.
void CPlayControls::onPlayPauseTriggered(bool)
{
    // The check follows the state when the layer reports it back.
    ChangeState([](vk::IVideoDataViewState* state) { state->TogglePlay(); }, m_lines.play);
}

// On false the value must not be used. The two line numbers tell a wrong argument type from a
// failed read.
bool CPlayControls::IntArgument(qvl::NotifyData& data, int* value, int variantLine, int intLine) const
{
    bool read = false;
    [&] {
        qvl::Ref<qvl::IVariant> variant = qvl::QueryRef<qvl::IVariant>(data.argument);
        QVL_ASSERT_AND_RETURN_IF_NULL_AT(variant, m_lines.file, variantLine);
        QVL_ASSERT_AND_RETURN_IF_FAILED_AT(variant->GetInt(value), m_lines.file, intLine);
        read = true;
    }();
    return read;
}

void CPlayControls::OnFrameIndexChanged(qvl::NotifyData& data)
{
    int index = 0;
    if (!IntArgument(data, &index, m_lines.indexVariant, m_lines.indexInt))
        return;
    OnFrameIndex(index);
    // The text is asked of the layer again, because a single index cannot express a pair such as
    // "17:29".
    UpdateFrameText();
}

void CPlayControls::OnFrameNumberChanged(qvl::NotifyData& data)
{
    int count = 0;
    if (IntArgument(data, &count, kFrameCountVariantLine, kFrameCountIntLine))
        OnFrameNumber(count);
}

void CPlayControls::OnSettingsStateChanged(qvl::NotifyData& data)
{
    qvl::Ref<vk::IVideoDataViewState> state = qvl::QueryRef<vk::IVideoDataViewState>(data.argument);
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(state, m_lines.file, m_lines.settings);
    UpdateFromState(state.Get());
    // UpdateFromState has released the mutex by now, so the text is fetched and shown outside it.
    UpdateFrameText();
}

// The argument is not needed, as UpdateFrameText reads the mode from the view; "17:29" may turn
// into "29:17" with no frame change.
void CPlayControls::OnInvertModeChanged(qvl::NotifyData&) { UpdateFrameText(); }

}  // namespace clippanel
