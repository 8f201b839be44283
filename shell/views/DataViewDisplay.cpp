// The display state of a view: stereo mode, view state, scale and canvas
// shift, fitting, lock mode, full screen, coordinate mapping, option panels
// and the cooperative exchange of the view state.
#include "DataView.h"

#include "DataViewContext.h"
#include "DataViewWidget.h"
#include "LockingOverlay.h"
#include "ViewImports.h"
#include "DataViewState.h"
#include "core/StateSupport.h"

#include <qvl/utils/QVLSerializerUtils.h>

#include <QMutexLocker>
#include <QPointer>
#include <QWidget>

#include <cmath>
#include <cstring>

// ---------------------------------------------------------------- option panels

class CDataView::CViewOptionPanelImpl : public vk::IViewOptionPanel, public qvl::ObjectImpl {
public:
    // Takes over the panel: it is deleted together with this object unless something else deletes
    // it first.
    explicit CViewOptionPanelImpl(QWidget* panel) : m_panel(panel) {}
    ~CViewOptionPanelImpl()
    {
        // A Qt parent may have destroyed the panel already. The QPointer is null in that case,
        // which prevents a second delete.
        if (m_panel)
            delete m_panel.data();
    }
    QVL_IMPLEMENT_OBJECT(CViewOptionPanelImpl)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<vk::IViewOptionPanel>(vk::IViewOptionPanel::IID(), this),
                                    qvl::QueryPart<vk::IViewOptionPanel>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<vk::IViewOptionPanel>(qvl::IObjectBase::IID(), this)});
    }
    // Gives null once the panel has been destroyed. The caller does not become its owner.
    int GetWidget(QWidget** out) override
    {
        QVL_CHECK_PRECOND(out != nullptr);
        *out = m_panel.data();
        return qvl::STATUS_OK;
    }

private:
    QPointer<QWidget> m_panel;
};

int CDataView::CreateOptionPanel(const char* name, const char* id, unsigned weight, QWidget* panel,
                                 vk::IViewOptionPanel** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    QVL_CHECK_PRECOND(!m_widget.isNull());
    // The wrapper is made before the panel is registered, so if AddOptionPanel fails, the early
    // return drops the wrapper and the panel goes with it. When the widget check above fails, the
    // panel has not been taken over yet.
    qvl::Ref<CViewOptionPanelImpl> made(new CViewOptionPanelImpl(panel));
    QVL_FORWARD_FAILURE(m_widget->AddOptionPanel(name, id, static_cast<int>(weight), panel));
    *out = qvl::Ref<vk::IViewOptionPanel>(made.Get()).Detach();
    return qvl::STATUS_OK;
}

// ---------------------------------------------------------------- full screen

int CDataView::IsFullScreen(bool* out)
{
    if (!m_widget)
        return qvl::STATUS_OK;
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = m_fullScreen;
    return qvl::STATUS_OK;
}

int CDataView::SetFullScreen(bool fullScreen)
{
    if (!m_widget)
        return qvl::STATUS_OK;
    bool current = false;
    QVL_FORWARD_FAILURE(IsFullScreen(&current));
    m_fullScreen = fullScreen;
    // The widget is called and the event raised only on a real change, which also ends the
    // recursion if a listener sets the same value again.
    if (current == fullScreen)
        return qvl::STATUS_OK;
    QVL_FORWARD_FAILURE(m_widget->SetFullScreen(fullScreen));
    FireBool(vk::IDataView2::IID(), "FullScreenChanged", fullScreen);
    return qvl::STATUS_OK;
}

// ---------------------------------------------------------------- view state

int CDataView::GetState(vk::IDataViewState** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    QVL_RETURN_FAIL_IF_NULL(m_viewState);
    // A clone, so a caller can change what it receives without affecting the view. SetState relies
    // on this to keep the old values for its comparison.
    return m_viewState->Clone(out);
}

int CDataView::PublishState(qvl::ISerializable* state)
{
    QVL_RETURN_EPOINTER_IF_NULL(state);
    qvl::Ref<qvl::IObject> object = qvl::QueryRef<qvl::IObject>(state);
    QVL_RETURN_FAIL_IF_NULL(object);
    qvl::Ref<qvl::IString> text;
    QVL_FORWARD_FAILURE(
        QVLSerializerUtils::SerializeToString(object.Get(), viewimports::Serializers().Get(), text.OutParam()));
    // The cast chooses one of the interface bases as the sender. The argument is the serialized
    // text, the form that SetCooperativeState reads back.
    m_events.Fire(coop::ICooperable::IID(), "StateChanged", static_cast<coop::ICooperable*>(this), text.Get());
    return qvl::STATUS_OK;
}

void CDataView::OnOwnStateChanged(qvl::NotifyData& data) { SetCooperativeState(data); }

void CDataView::SetCooperativeState(const qvl::NotifyData& data)
{
    // Locked until the state is applied, so two states arriving on different threads are not
    // mixed. Listeners called by SetState run under this lock and must not come back here on the
    // same thread.
    QMutexLocker guard(&m_cooperativeMutex);
    qvl::Ref<qvl::IString> text = qvl::QueryRef<qvl::IString>(data.argument);
    QVL_ASSERT_AND_RETURN_IF_NULL(text);
    // An empty text carries no state and is ignored without an assertion.
    if (text->GetString() == nullptr || text->GetString()[0] == '\0')
        return;
    qvl::Ref<CDataViewStateFactory> factory;
    CDataViewStateFactory::GetInstance(&factory);
    qvl::Ref<qvl::IObject> object;
    // The text is read through the factory for the data view state id only. If reading fails, the
    // view keeps its current state.
    QVL_ASSERT_AND_RETURN_IF_FAILED(statesupport::ReadStateText(
        text.Get(), vk::kDataViewStateSerId, static_cast<qvl::IDeserializable*>(factory.Get()), object.OutParam()));
    qvl::Ref<vk::IDataViewState1> state = qvl::QueryRef<vk::IDataViewState1>(object.Get());
    QVL_ASSERT_AND_RETURN_IF_NULL(state);
    // The factory above made it: values out of a view's range are refused.
    QVL_ASSERT_AND_RETURN_IF(!static_cast<CDataViewState*>(state.Get())->HasDisplayableValues());
    // SetState raises the single change events but does not call PublishState itself, so a
    // received state is not sent out again from here.
    SetState(state.Get());
}

// Replaces the live state and then raises one event for each value that differs. The object is
// adopted, not copied, so a caller that goes on changing it changes the view without any event.
int CDataView::SetState(vk::IDataViewState* state)
{
    QVL_RETURN_EPOINTER_IF_NULL(state);
    qvl::Ref<vk::IDataViewState1> adopted = qvl::QueryRef<vk::IDataViewState1>(state);
    QVL_CHECK_PRECOND(adopted);
    qvl::Ref<vk::IDataViewState> copy;
    // The clone has to be taken before m_viewState is replaced. If it cannot be made, the null
    // check below returns with the old state still in place.
    GetState(copy.OutParam());
    qvl::Ref<vk::IDataViewState1> old = qvl::QueryRef<vk::IDataViewState1>(copy.Get());
    QVL_RETURN_FAIL_IF_NULL(old);
    // Replaced before the first event, so listeners that ask the view during an event already read
    // the new values.
    m_viewState = adopted;

    bool oldStereo = false, newStereo = false;
    QVL_FORWARD_FAILURE(old->GetStereo(&oldStereo));
    QVL_FORWARD_FAILURE(adopted->GetStereo(&newStereo));
    if (oldStereo != newStereo) {
        // The output is switched before StereoChanged is raised, so listeners find the new mode in
        // effect. The remembered mode is used, as the state holds only whether the view is stereo.
        ApplyStereoMode(newStereo, m_stereoMode);
        FireBool(vk::IDataView2::IID(), "StereoChanged", newStereo);
    }
    bool oldInvert = false, newInvert = false;
    QVL_FORWARD_FAILURE(old->GetInvertMode(&oldInvert));
    QVL_FORWARD_FAILURE(adopted->GetInvertMode(&newInvert));
    if (oldInvert != newInvert)
        FireBool(vk::IDataView2::IID(), "InvertModeChanged", newInvert);
    // MonoFrameChanged carries the state's mono option.
    int oldMono = 0, newMono = 0;
    QVL_FORWARD_FAILURE(old->GetMonoOption(&oldMono));
    QVL_FORWARD_FAILURE(adopted->GetMonoOption(&newMono));
    if (oldMono != newMono)
        FireInt(vk::IDataView2::IID(), "MonoFrameChanged", newMono);
    float oldScale = 1.0f, newScale = 1.0f;
    QVL_FORWARD_FAILURE(old->GetScale(&oldScale));
    QVL_FORWARD_FAILURE(adopted->GetScale(&newScale));
    // Differences up to 0.0001 count as equal, which absorbs rounding from the trip through text:
    // 1.0 to 1.00005 raises nothing, 1.0 to 1.25 does. The new state is adopted either way.
    if (std::fabs(double(oldScale) - newScale) > 1e-4)
        FireFloat(vk::IDataView2::IID(), "ScaleChanged", newScale);
    float oldShift[2] = {0.0f, 0.0f}, newShift[2] = {0.0f, 0.0f};
    QVL_FORWARD_FAILURE(old->GetCanvasShift(oldShift));
    QVL_FORWARD_FAILURE(adopted->GetCanvasShift(newShift));
    // One axis beyond the tolerance is enough, and the event then carries both.
    if (std::fabs(double(oldShift[0]) - newShift[0]) > 1e-4 || std::fabs(double(oldShift[1]) - newShift[1]) > 1e-4)
        FireCanvasShift(newShift);
    UpdateView(true);
    return qvl::STATUS_OK;
}

// ---------------------------------------------------------------- stereo mode

int CDataView::GetStereoMode(int* out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = m_stereoMode;
    return qvl::STATUS_OK;
}

// Fails when there is no application configuration. Callers forward that failure, so SetStereoMode
// then stops before it touches the output.
int CDataView::StoreStereoModeSetting(int mode)
{
    qvl::Ref<config::IConfig1> config = viewimports::AppConfig();
    QVL_RETURN_EPOINTER_IF_NULL(config);
    return config->SetInt("VideoSettings\\StereoMode", mode);
}

int CDataView::SetStereoMode(int mode)
{
    m_stereoMode = mode;
    QVL_FORWARD_FAILURE(StoreStereoModeSetting(mode));
    bool stereo = false;
    qvl::Ref<vk::IDataViewState> copy;
    // If the state cannot be read, the view is treated as mono.
    if (GetState(copy.OutParam()) >= 0 && copy)
        copy->GetStereo(&stereo);
    QVL_FORWARD_FAILURE(ApplyStereoMode(stereo, mode));
    // The mode asked for; a stereo view has already named the mode the output
    // took, when that was another.
    FireInt(vk::IDataView2::IID(), "StereoModeChanged", mode);
    return qvl::STATUS_OK;
}

bool CDataView::IsOnSecondaryDisplay()
{
    qvl::Ref<vk::ISecondaryDisplay> display = shellcore::Import<vk::ISecondaryDisplay>("SecondaryDisplay");
    if (!display)
        return false;
    qvl::Ref<qvl::IObject> shown;
    display->GetDataView(shown.OutParam());
    qvl::Ref<vk::IInternalDataView> view = qvl::QueryRef<vk::IInternalDataView>(shown.Get());
    // Both sides are compared as IInternalDataView pointers, because the bases of one object can
    // have different addresses. A null view never equals this.
    return view.Get() == static_cast<vk::IInternalDataView*>(this);
}

int CDataView::ApplyStereoMode(bool stereo, int mode)
{
    if (!m_widget)
        return qvl::STATUS_OK;
    // A mono view sends mode 0 but leaves m_stereoMode alone. With mode 3 remembered, turning
    // stereo off sends 0 and turning it on again sends 3.
    const int outputMode = stereo ? mode : 0;
    // Starts as the requested mode, so that value stands if the widget does not write another.
    int accepted = outputMode;
    QVL_FORWARD_FAILURE(m_widget->SetStereoOutMode(outputMode, &accepted));
    if (!stereo)
        return qvl::STATUS_OK;
    // Modes 1 and 2 end full screen for a view in the main window, while a view shown on the
    // secondary display keeps it.
    if ((outputMode == 1 || outputMode == 2) && !IsOnSecondaryDisplay())
        SetFullScreen(false);
    // The accepted mode replaces the requested one in the member and in the settings. If 2 was
    // asked for and the output took 3, then 3 is kept, stored and reported.
    m_stereoMode = accepted;
    QVL_FORWARD_FAILURE(StoreStereoModeSetting(accepted));
    FireInt(vk::IDataView2::IID(), "StereoModeChanged", accepted);
    return qvl::STATUS_OK;
}

// ---------------------------------------------------------------- scale and shift

int CDataView::GetScale(float* out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    QVL_RETURN_FAIL_IF_NULL(m_viewState);
    return m_viewState->GetScale(out);
}

int CDataView::GetCanvasShift(float out[2])
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    QVL_RETURN_FAIL_IF_NULL(m_viewState);
    return m_viewState->GetCanvasShift(out);
}

// The state is written first, so listeners and the repaint see the new scale. The result is that
// of the publishing step, so a failure can be returned although the scale has already changed.
int CDataView::StoreScale(float scale)
{
    QVL_FORWARD_FAILURE(m_viewState->SetScale(scale));
    FireFloat(vk::IDataView2::IID(), "ScaleChanged", scale);
    UpdateView(true);
    qvl::Ref<qvl::ISerializable> state = qvl::QueryRef<qvl::ISerializable>(m_viewState.Get());
    return PublishState(state.Get());
}

// Follows the same order as StoreScale: write, raise the event, ask for a repaint, publish.
int CDataView::StoreCanvasShift(const float shift[2])
{
    QVL_FORWARD_FAILURE(m_viewState->SetCanvasShift(shift));
    FireCanvasShift(shift);
    UpdateView(true);
    qvl::Ref<qvl::ISerializable> state = qvl::QueryRef<qvl::ISerializable>(m_viewState.Get());
    return PublishState(state.Get());
}

int CDataView::SetScale(float scale)
{
    // The canvas mappings divide by the scale.
    QVL_CHECK_PRECOND(std::isfinite(scale) && scale > 0.0f);
    // Starts at zero, so a count that cannot be read is treated as a view without layers, and
    // nothing is stored, raised or published.
    int count = 0;
    GetLayersCount(&count);
    if (count == 0)
        return qvl::STATUS_OK;
    return StoreScale(scale);
}

int CDataView::SetCanvasShift(const float shift[2])
{
    QVL_RETURN_EPOINTER_IF_NULL(shift);
    // A value that is not finite would spread through the mapping into each coordinate computed
    // from it.
    QVL_CHECK_PRECOND(std::isfinite(shift[0]) && std::isfinite(shift[1]));
    int count = 0;
    GetLayersCount(&count);
    if (count == 0)
        return qvl::STATUS_OK;
    return StoreCanvasShift(shift);
}

int CDataView::FitToWindow()
{
    if (!m_widget)
        return qvl::STATUS_OK;
    // Both fitting calls share one widget method; true selects fitting and false filling.
    return m_widget->FitContent(true);
}

int CDataView::FillWindow()
{
    if (!m_widget)
        return qvl::STATUS_OK;
    return m_widget->FitContent(false);
}

int CDataView::SetFitRect(const float rect[4])
{
    QVL_CHECK_PRECOND(!m_widget.isNull());
    return m_widget->SetFitRect(rect);
}

int CDataView::GetFitRect(float out[4])
{
    QVL_CHECK_PRECOND(!m_widget.isNull());
    return m_widget->GetFitRect(out);
}

// ---------------------------------------------------------------- mapping

int CDataView::GetViewport(qvl::IObject*, int out[4])
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    QVL_CHECK_PRECOND(!m_widget.isNull());
    qvl::Ref<CDataViewContext> context = m_widget->CreateDefaultContext(0, 0);
    QVL_RETURN_FAIL_IF_NULL(context);
    const vk::RectF& rect = context->Rect();
    // The casts drop the fraction towards zero, so a width of 799.6 is reported as 799.
    out[0] = static_cast<int>(rect.x);
    out[1] = static_cast<int>(rect.y);
    out[2] = static_cast<int>(rect.width);
    out[3] = static_cast<int>(rect.height);
    return qvl::STATUS_OK;
}

int CDataView::GetVisibleCanvasRect(qvl::IObject*, float out[4])
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    QVL_CHECK_PRECOND(!m_widget.isNull());
    qvl::Ref<CDataViewContext> context = m_widget->CreateDefaultContext(0, 0);
    QVL_RETURN_FAIL_IF_NULL(context);
    vk::RectF rect{};
    // The context works with a RectF and this interface with four floats, so the fields are copied
    // out in the order x, y, width, height.
    QVL_FORWARD_FAILURE(context->GetVisibleCanvasRect(&rect));
    out[0] = rect.x;
    out[1] = rect.y;
    out[2] = rect.width;
    out[3] = rect.height;
    return qvl::STATUS_OK;
}

int CDataView::ScreenToCanvas(qvl::IObject*, vk::PointF point, float out[2])
{
    QVL_CHECK_PRECOND(out != nullptr && !m_widget.isNull());
    // The context made here does the arithmetic, so the result matches what code holding such a
    // context computes itself.
    qvl::Ref<CDataViewContext> context = m_widget->CreateDefaultContext(0, 0);
    QVL_RETURN_FAIL_IF_NULL(context);
    return context->ScreenToCanvas(point, out);
}

int CDataView::CanvasToScreen(qvl::IObject*, vk::PointF point, float out[2])
{
    QVL_CHECK_PRECOND(out != nullptr && !m_widget.isNull());
    qvl::Ref<CDataViewContext> context = m_widget->CreateDefaultContext(0, 0);
    QVL_RETURN_FAIL_IF_NULL(context);
    return context->CanvasToScreen(point, out);
}

// ---------------------------------------------------------------- lock mode and shift

int CDataView::SetLockMode(bool locked)
{
    // Without this return, a second lock would add another overlay and lose the reference needed
    // to remove the first.
    if (locked == m_lockMode)
        return qvl::STATUS_OK;
    m_lockMode = locked;
    if (locked) {
        m_lockingOverlay = qvl::Ref<CLockingOverlay>(new CLockingOverlay());
        // The second argument is the order value that places this overlay among the others.
        AddOverlay(m_lockingOverlay.Get(), -100);
    } else if (m_lockingOverlay) {
        // Removal needs the pointer, so it comes before the reference is dropped.
        RemoveOverlay(m_lockingOverlay.Get());
        m_lockingOverlay.Reset();
    }
    UpdateView(true);
    // No value is sent along; listeners call GetLockMode, which already returns the new one.
    Fire(vk::IDataView10::IID(), "LockModeChanged", nullptr);
    return qvl::STATUS_OK;
}

int CDataView::GetLockMode(bool* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = m_lockMode;
    return qvl::STATUS_OK;
}

// Returns the shift by value for callers that do not need a status.
float CDataView::StereoHorizontalShift()
{
    float shift = 0.0f;
    GetStereoHorizontalShift(&shift);
    return shift;
}

int CDataView::GetStereoHorizontalShift(float* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = m_stereoHorizontalShift;
    return qvl::STATUS_OK;
}

int CDataView::SetStereoHorizontalShift(float shift)
{
    m_stereoHorizontalShift = shift;
    // Schedules a repaint through Qt instead of drawing at once, so several changes in a row can
    // end in one paint.
    if (m_widget)
        m_widget->update();
    FireFloat(vk::IDataView11::IID(), "StereoHorizontalShiftChanged", shift);
    return qvl::STATUS_OK;
}

int CDataView::SetLogFrameTimestamps(bool on)
{
    if (m_widget)
        m_widget->SetLogFrameTimestamps(on);
    return qvl::STATUS_OK;
}
