// Stand-ins for a video layer and its controller around the real view
// state: the controller stands on a frame of a movie of a given length and
// announces the states applied to it; the layer hands out copies of that
// state and counts the states applied.
#pragma once

#include <VideoDataState.h>

#include <vk/IVideoDataController.h>
#include <vk/client/IDataViewLayer.h>
#include <vk/client/IVideoDataViewLayer.h>

#include <qvl/helpers/Ref.h>
#include <qvl/ObjectImpl.h>

namespace cliptest {

using qvl::Ref;

// A stubbed call fails with a negative status and leaves its out parameters untouched, so a caller
// has to check the result before reading them. Commas in a signature do no harm because they stand
// inside its parentheses.
#define CLIPTEST_STUB(signature)                                                                                       \
    signature override { return -2; }
// Method name and event name are the same text here. The controller spells its events out instead,
// since its methods end in Event while the names they stand for do not.
#define CLIPTEST_EVENT(Iface, Name) QVL_IMPLEMENT_EVENT(vk::Iface, Name, #Name)

// Stands on a frame of a movie of `frames` frames and keeps the state given.
class CController : public vk::IVideoDataController2, public qvl::ObjectImpl {
public:
    CController(int frames, int index) : frames(frames), index(index) {}
    QVL_IMPLEMENT_OBJECT(CController)
    int QueryInterface(const char* id, void** out) override
    {
        using vk::IVideoDataController2;
        // The ids in this table are all answered with the same interface pointer, so pointers got
        // by different ids compare equal.
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<IVideoDataController2>(IVideoDataController2::IID(), this),
                                    qvl::QueryPart<IVideoDataController2>(vk::IVideoDataController1::IID(), this),
                                    qvl::QueryPart<IVideoDataController2>(vk::IVideoDataController::IID(), this),
                                    qvl::QueryPart<IVideoDataController2>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<IVideoDataController2>(qvl::IObjectBase::IID(), this)});
    }
    CLIPTEST_STUB(int GetCurrentFrame(bool, vk::server::IConstFramePile**))
    int GetFrameNumber() override { return frames; }
    int GetFrameIndex() override { return index; }
    // Stepping is refused and leaves the index alone; applying a state with a base frame is what
    // moves it.
    bool StepForward(bool) override { return false; }
    bool StepBackward(bool) override { return false; }
    // The temporary Ref adds a reference and Detach passes it to the caller, who must release it.
    // It is the kept state itself, not a copy, so a change made to it takes effect here without an
    // event.
    int GetViewState(vk::IVideoDataViewState** out) override
    {
        *out = Ref<vk::IVideoDataViewState>(state).Detach();
        return state ? 0 : -4;
    }
    int SetViewState(vk::IVideoDataViewState* next) override
    {
        // State and index are both replaced before the event fires, so a listener that asks the
        // controller back finds what was just applied.
        state = next;
        // A base frame of 5 moves the index to 5, while a negative one such as -1 leaves it where
        // it was.
        if (next->GetBaseFrame() >= 0)
            index = next->GetBaseFrame();
        m_events.Fire(vk::IVideoDataController::IID(), "SettingsStateChanged", this, next);
        return 0;
    }
    QVL_IMPLEMENT_EVENT(vk::IVideoDataController, SettingsStateChangedEvent, "SettingsStateChanged")
    QVL_IMPLEMENT_EVENT(vk::IVideoDataController, FrameNumberChangedEvent, "FrameNumberChanged")
    QVL_IMPLEMENT_EVENT(vk::IVideoDataController, FrameIndexChangedEvent, "FrameIndexChanged")
    CLIPTEST_STUB(int GetFrame(bool, int, vk::server::IConstFramePile**))
    int GetShiftedFrameIndex() override { return index; }
    int SetManualMode(bool on) override
    {
        // This changes the flag alone and fires no ManualModeChanged.
        manual = on;
        return 0;
    }
    int GetManualMode(bool* out) override
    {
        *out = manual;
        return 0;
    }
    QVL_IMPLEMENT_EVENT(vk::IVideoDataController2, ManualModeChangedEvent, "ManualModeChanged")

    int frames;
    int index;
    bool manual = false;
    Ref<vk::IVideoDataViewState> state;
};

// A video layer over a controller (or none), counting the states applied.
class CLayer : public vk::IDataViewLayer, public vk::IVideoDataViewLayer1, public qvl::ObjectImpl {
public:
    // The layer's own Ref keeps the controller alive after the caller's has gone, as in
    // CLayer(Movie(10, 0).Get()), where the temporary ends with the expression.
    explicit CLayer(CController* controller) : controller(controller) {}
    QVL_IMPLEMENT_OBJECT(CLayer)
    int QueryInterface(const char* id, void** out) override
    {
        // The class inherits two interfaces, so both base ids go to IDataViewLayer: the object
        // then has one identity, whichever interface is asked.
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<vk::IDataViewLayer>(vk::IDataViewLayer::IID(), this),
                                    qvl::QueryPart<vk::IVideoDataViewLayer1>(vk::IVideoDataViewLayer1::IID(), this),
                                    qvl::QueryPart<vk::IVideoDataViewLayer1>(vk::IVideoDataViewLayer::IID(), this),
                                    qvl::QueryPart<vk::IDataViewLayer>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<vk::IDataViewLayer>(qvl::IObjectBase::IID(), this)});
    }
    // A layer without a controller still succeeds and hands out null.
    int GetController(qvl::IObject** out) override
    {
        *out = controller ? static_cast<vk::IVideoDataController2*>(Ref<CController>(controller).Detach()) : nullptr;
        return 0;
    }
    CLIPTEST_STUB(int GetFrameText(bool, qvl::IString**))
    int GetState(vk::IDataViewLayerState** out) override
    {
        // A copy, attached to the controller, as the video layer hands out.
        Ref<vk::IDataViewLayerState> copy;
        // This needs a controller that holds a state. Because the caller gets a clone, its edits
        // reach the controller through SetState and not before.
        qvl::QueryRef<vk::IDataViewLayerState>(controller->state.Get())->Clone(copy.OutParam());
        qvl::QueryRef<vk::IVideoDataViewState>(copy.Get())->SetController(controller.Get());
        *out = copy.Detach();
        return 0;
    }
    int SetState(vk::IDataViewLayerState* state) override
    {
        // Counted before the refusal, so applied tells how many writes were tried, including those
        // that were turned down.
        ++applied;
        // A refused state never gets to the controller: the old one stays and no event fires.
        if (refuse)
            return -1;
        return controller->SetViewState(qvl::QueryRef<vk::IVideoDataViewState>(state).Get());
    }
    CLIPTEST_STUB(int OnAttachedToView(qvl::IObject*))
    CLIPTEST_STUB(int OnDetachedFromView(qvl::IObject*))
    CLIPTEST_STUB(int OnViewActivated())
    CLIPTEST_STUB(int OnViewDeactivated())
    CLIPTEST_STUB(int GetData(vk::IData**))
    CLIPTEST_STUB(int GetTitle(qvl::IString**))
    CLIPTEST_STUB(int RenderDefault(vk::IContext*, qvl::IImage**, vk::RectF*))
    CLIPTEST_STUB(int OnMouseEvent(vk::IMouseEvent*, vk::IContext*))
    CLIPTEST_STUB(int OnMouseWheel(vk::IMouseWheelEvent*, vk::IContext*))
    CLIPTEST_STUB(int GetRectShift(float*))
    CLIPTEST_STUB(int SetRectShift(const float*))
    CLIPTEST_STUB(int GetOpacity(uint8_t*))
    CLIPTEST_STUB(int SetOpacity(uint8_t))
    CLIPTEST_EVENT(IDataViewLayer, TitleChanged)
    CLIPTEST_EVENT(IDataViewLayer, Updated)
    CLIPTEST_EVENT(IDataViewLayer, RectShiftChanged)
    CLIPTEST_EVENT(IDataViewLayer, AlphaChanged)

    Ref<CController> controller;
    int applied = 0;
    // Refuses every state handed to it.
    bool refuse = false;
};

// A controller of a movie of `frames` frames on frame `index`, with a
// fresh real view state that plays when asked.
inline Ref<CController> Movie(int frames, int index, bool playing = false)
{
    Ref<CController> controller(new CController(frames, index));
    Ref<vk::IVideoDataViewState> state(static_cast<vk::IVideoDataViewState1*>(new vk::CVideoDataState()));
    // The state knows its controller before Movie hands it out, so a test can use limits that
    // depend on the movie's length at once.
    state->SetController(controller.Get());
    state->SetPlay(playing);
    // Set directly and not through SetViewState: no event fires and the index stays as given,
    // whatever base frame the fresh state has.
    controller->state = state;
    return controller;
}

}  // namespace cliptest
