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

CPlayControls::CPlayControls(QWidget* parent) : QWidget(parent) {}

CPlayControls::~CPlayControls()
{
    m_controller = nullptr;
    m_layer = nullptr;
    m_view = nullptr;
}

bool CPlayControls::Attach(vk::IDataView2* view, vk::IVideoDataViewLayer* layer)
{
    bool attached = false;
    [&] {
        QVL_ASSERT_AND_RETURN_IF_NULL(layer);
        QVL_ASSERT_AND_RETURN_IF_NULL(view);
        m_view = view;
        qvl::Ref<vk::IDataViewLayer> base = qvl::QueryRef<vk::IDataViewLayer>(layer);
        QVL_ASSERT_AND_RETURN_IF_NULL(base);
        m_layer = base.Get();
        qvl::Ref<qvl::IObject> object;
        qvl::Ref<vk::IVideoDataViewLayer1> video = qvl::QueryRef<vk::IVideoDataViewLayer1>(layer);
        QVL_ASSERT_AND_RETURN_IF_FAILED(video ? video->GetController(object.OutParam()) : qvl::STATUS_NO_INTERFACE);
        qvl::Ref<vk::IVideoDataController> controller = qvl::QueryRef<vk::IVideoDataController>(object.Get());
        QVL_ASSERT_AND_RETURN_IF_NULL(controller);
        m_controller = controller.Get();
        attached = true;
    }();
    return attached;
}

void CPlayControls::MakeActions(bool withKeys)
{
    // The texts belong to the control's own class: the tool bar or the panel.
    auto tr = [this](const char* text) { return QCoreApplication::translate(metaObject()->className(), text); };
    m_frameBackward = new QAction(QIcon(":/Video/Resources/Video/backward.png"), tr("Frame &Backward"), this);
    m_frameBackward->setObjectName("actionFrame_Backward");
    m_playPause = new QAction(tr("&Play/Pause"), this);
    m_playPause->setObjectName("action_Play_Pause");
    m_playPause->setCheckable(true);
    QIcon playPause;
    playPause.addFile(":/Video/Resources/Video/play.png", QSize(), QIcon::Normal, QIcon::Off);
    playPause.addFile(":/Video/Resources/Video/pause.png", QSize(), QIcon::Normal, QIcon::On);
    m_playPause->setIcon(playPause);
    m_frameForward = new QAction(QIcon(":/Video/Resources/Video/forward.png"), tr("Frame &Forward"), this);
    m_frameForward->setObjectName("actionFrame_Forward");
    for (QAction* action : {m_frameBackward, m_playPause, m_frameForward})
        action->setShortcutContext(Qt::ApplicationShortcut);
    if (withKeys) {
        m_frameBackward->setShortcut(QKeySequence(tr("Ctrl+Left")));
        m_playPause->setShortcut(QKeySequence(tr("Space")));
        m_frameForward->setShortcut(QKeySequence(tr("Ctrl+Right")));
    }
}

void CPlayControls::ConnectActions()
{
    connect(m_frameBackward, &QAction::triggered, this, &CPlayControls::onFrameBackwardTriggered);
    connect(m_playPause, &QAction::triggered, this, &CPlayControls::onPlayPauseTriggered);
    connect(m_frameForward, &QAction::triggered, this, &CPlayControls::onFrameForwardTriggered);
}

void CPlayControls::Connect()
{
    using vk::IVideoDataController;
    m_controller.Connect<IVideoDataController>(&IVideoDataController::FrameIndexChangedEvent, this,
                                               &CPlayControls::OnFrameIndexChanged, qvl::DELIVERY_DIRECT);
    m_controller.Connect<IVideoDataController>(&IVideoDataController::FrameNumberChangedEvent, this,
                                               &CPlayControls::OnFrameNumberChanged, qvl::DELIVERY_DIRECT);
    m_controller.Connect<IVideoDataController>(&IVideoDataController::SettingsStateChangedEvent, this,
                                               &CPlayControls::OnSettingsStateChanged, qvl::DELIVERY_DIRECT);
    m_view.Connect<vk::IDataView2>(&vk::IDataView2::InvertModeChanged, this, &CPlayControls::OnInvertModeChanged,
                                   qvl::DELIVERY_OWNER_THREAD);
    m_wired = true;
}

void CPlayControls::WriteFromState(vk::IVideoDataViewState* state) { m_playPause->setChecked(state->GetPlay()); }

void CPlayControls::UpdateFromState(vk::IVideoDataViewState* state)
{
    if (state == nullptr || m_playPause == nullptr)
        return;
    QMutexLocker lock(&m_mutex);
    const bool blocked = blockSignals(true);
    m_updating = true;
    WriteFromState(state);
    m_updating = false;
    blockSignals(blocked);
}

void CPlayControls::UpdateFrameText()
{
    qvl::Ref<vk::IDataViewLayer> layer = m_layer.Lock();
    qvl::Ref<vk::IDataView2> view = m_view.Lock();
    if (!layer || !view)
        return;
    qvl::Ref<vk::IVideoDataViewLayer> video = qvl::QueryRef<vk::IVideoDataViewLayer>(layer.Get());
    QVL_ASSERT_AND_RETURN_IF_NULL(video);
    bool invert = false;
    qvl::Ref<vk::IDataViewState> viewState;
    if (view->GetState(viewState.OutParam()) >= 0 && viewState)
        viewState->GetInvertMode(&invert);
    // The layer's text: "17", or "17:29" when the eyes show different frames,
    // in the order the invert mode asks for. Without one the shown text stays.
    qvl::Ref<qvl::IString> text;
    QVL_ASSERT_AND_RETURN_IF_FAILED(video->GetFrameText(invert, text.OutParam()));
    QVL_ASSERT_AND_RETURN_IF_NULL(text);
    ShowFrameText(QString::fromUtf8(text->GetString() != nullptr ? text->GetString() : ""));
}

void CPlayControls::ChangeState(const std::function<void(vk::IVideoDataViewState*)>& change)
{
    if (m_updating)
        return;
    qvl::Ref<vk::IDataViewLayer> layer = m_layer.Lock();
    if (!layer)
        return;
    ChangeVideoState(layer.Get(), change);
}

void CPlayControls::StepFrame(int direction)
{
    ChangeState([direction](vk::IVideoDataViewState* state) {
        state->StepBaseFrame(direction);
        // A step also turns the playing direction its way.
        state->SetBack(direction == STEP_BACKWARD);
    });
}

void CPlayControls::onFrameBackwardTriggered(bool) { StepFrame(STEP_BACKWARD); }

void CPlayControls::onFrameForwardTriggered(bool) { StepFrame(STEP_FORWARD); }

void CPlayControls::onPlayPauseTriggered(bool)
{
    // The check follows the state when the layer reports it back.
    ChangeState([](vk::IVideoDataViewState* state) { state->TogglePlay(); });
}

namespace {

bool IntArgument(qvl::NotifyData& data, int* value)
{
    bool read = false;
    [&] {
        qvl::Ref<qvl::IVariant> variant = qvl::QueryRef<qvl::IVariant>(data.argument);
        QVL_ASSERT_AND_RETURN_IF_NULL(variant);
        QVL_ASSERT_AND_RETURN_IF_FAILED(variant->GetInt(value));
        read = true;
    }();
    return read;
}

}  // namespace

void CPlayControls::OnFrameIndexChanged(qvl::NotifyData& data)
{
    int index = 0;
    if (!IntArgument(data, &index))
        return;
    OnFrameIndex(index);
    UpdateFrameText();
}

void CPlayControls::OnFrameNumberChanged(qvl::NotifyData& data)
{
    int count = 0;
    if (IntArgument(data, &count))
        OnFrameNumber(count);
}

void CPlayControls::OnSettingsStateChanged(qvl::NotifyData& data)
{
    qvl::Ref<vk::IVideoDataViewState> state = qvl::QueryRef<vk::IVideoDataViewState>(data.argument);
    QVL_ASSERT_AND_RETURN_IF_NULL(state);
    UpdateFromState(state.Get());
    UpdateFrameText();
}

void CPlayControls::OnInvertModeChanged(qvl::NotifyData&) { UpdateFrameText(); }

}  // namespace clippanel
