/*
 * Holds the play and layer settings of a view and moves them between callers, copies and saved
 * files. Setters store a value, some after fitting it to a range, and most return the state so
 * that calls can be chained. Steps, relative moves and the limit on the frames shift need the
 * controller, which is held weakly and locked for each use, so they depend on SetController having
 * been called and the controller still living. Serialize and Load use the same keys, and the
 * factory at the end makes empty states or loaded ones.
 */
#include "VideoDataState.h"

#include "VideoDataLoader.h"

#include <vk/helpers/LayerShift.h>

#include <algorithm>
#include <cstdlib>

namespace vk {

// IObject and IObjectBase are bases of more than one part; both ids answer with the
// IDataViewLayerState1 part, so a caller gets the same address for either.
int CVideoDataState::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<IDataViewLayerState1>(IDataViewLayerState1::IID(), this),
                                qvl::QueryPart<IDataViewLayerState1>(IDataViewLayerState::IID(), this),
                                qvl::QueryPart<IVideoDataViewState1>(IVideoDataViewState1::IID(), this),
                                qvl::QueryPart<IVideoDataViewState1>(IVideoDataViewState::IID(), this),
                                qvl::QueryPart<qvl::ISerializable>(qvl::ISerializable::IID(), this),
                                qvl::QueryPart<IDataViewLayerState1>(qvl::IObject::IID(), this),
                                qvl::QueryPart<IDataViewLayerState1>(qvl::IObjectBase::IID(), this)});
}

int CVideoDataState::Load(qvl::IDeserializer* in)
{
    QVL_RETURN_EPOINTER_IF_NULL(in);
    int opacity = 0;
    QVL_FORWARD_FAILURE(in->ReadInt("base_opacity", &opacity));
    // Saved as whole pixels: a shift that no 32-bit integer holds refuses
    // the state, which then changes nothing, so both are checked before
    // anything is stored. A member that cannot be read ends the load with
    // what was read before it kept.
    double x = 0.0, y = 0.0;
    const int readX = in->ReadDouble("base_rectshift_x", &x);
    // A failed read of x also stands for y, which is then not read.
    const int readY = readX < 0 ? readX : in->ReadDouble("base_rectshift_y", &y);
    // Starts from the current values, so a coordinate that was not read is stored back unchanged
    // below.
    float shift[2] = {m_rectShift[0], m_rectShift[1]};
    QVL_RETURN_FAIL_IF((readX >= 0 && !ToLayerShift(x, &shift[0])) || (readY >= 0 && !ToLayerShift(y, &shift[1])));
    // Keeps the low byte: a stored 300 becomes 44.
    m_opacity = uint8_t(opacity & 0xFF);
    m_rectShift[0] = shift[0];
    QVL_FORWARD_FAILURE(readX);
    m_rectShift[1] = shift[1];
    QVL_FORWARD_FAILURE(readY);
    bool visible = true;
    QVL_FORWARD_FAILURE(in->ReadBool("base_visible", &visible));
    m_visible = visible;

    // Everything after the layer members is best effort: an older file that
    // lacks a key keeps its default.
    in->ReadBool("play", &m_play);
    in->ReadBool("back", &m_back);
    in->ReadInt("baseFrame", &m_baseFrame);
    in->ReadBool("sync_play", &m_syncPlay);
    in->ReadInt("sync_frames_count", &m_syncFramesCount);
    in->ReadInt("splitType", &m_splitType);
    in->ReadBool("splitTypeLoadedMeta", &m_splitTypeLoadedMeta);
    in->ReadInt("fps", &m_fps);
    in->ReadInt("monoFramesShift", &m_monoFramesShift);
    in->ReadBool("round", &m_round);
    in->ReadBool("halfTime", &m_halfTime);
    in->ReadBool("halfTimeLoadedMeta", &m_halfTimeLoadedMeta);
    return qvl::STATUS_OK;
}

// Copies member by member: a new member needs its own line here, or copies start with its default.
int CVideoDataState::Clone(IDataViewLayerState** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    qvl::Ref<CVideoDataState> copy(new CVideoDataState());
    copy->m_opacity = m_opacity;
    copy->m_rectShift[0] = m_rectShift[0];
    copy->m_rectShift[1] = m_rectShift[1];
    copy->m_visible = m_visible;
    copy->m_play = m_play;
    copy->m_back = m_back;
    copy->m_splitType = m_splitType;
    copy->m_splitTypeLoadedMeta = m_splitTypeLoadedMeta;
    copy->m_fps = m_fps;
    copy->m_monoFramesShift = m_monoFramesShift;
    copy->m_round = m_round;
    copy->m_halfTime = m_halfTime;
    copy->m_halfTimeLoadedMeta = m_halfTimeLoadedMeta;
    copy->m_syncPlay = m_syncPlay;
    copy->m_syncFramesCount = m_syncFramesCount;
    copy->m_extraValue = m_extraValue;
    copy->m_extraFlag = m_extraFlag;
    // A copy follows its controller's current frame.
    copy->m_baseFrame = -1;
    copy->m_controller = m_controller;
    IDataViewLayerState1* part = copy.Get();
    // This reference is the caller's; the local Ref drops its own on return.
    part->AddRef();
    *out = part;
    return qvl::STATUS_OK;
}

int CVideoDataState::GetRectShift(float out[2])
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    out[0] = m_rectShift[0];
    out[1] = m_rectShift[1];
    return qvl::STATUS_OK;
}

// Both coordinates are converted before either is stored, so a refused shift leaves the old pair
// whole and gives null instead of the state.
IDataViewLayerState* CVideoDataState::SetRectShift(const float in[2])
{
    if (in == nullptr)
        return nullptr;
    float shiftX = 0, shiftY = 0;
    QVL_RETURN_NULL_IF(!ToLayerShift(in[0], &shiftX) || !ToLayerShift(in[1], &shiftY));
    m_rectShift[0] = shiftX;
    m_rectShift[1] = shiftY;
    return static_cast<IDataViewLayerState1*>(this);
}

int CVideoDataState::GetOpacity(uint8_t* out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = m_opacity;
    return qvl::STATUS_OK;
}

IDataViewLayerState* CVideoDataState::SetOpacity(uint8_t opacity)
{
    m_opacity = opacity;
    return static_cast<IDataViewLayerState1*>(this);
}

int CVideoDataState::GetVisible(bool* out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = m_visible;
    return qvl::STATUS_OK;
}

int CVideoDataState::SetVisible(bool visible)
{
    m_visible = visible;
    return qvl::STATUS_OK;
}

// Stores the shift, held within one less than the frame count and at most kMaxFramesShift either
// way: with 30 frames 40 becomes 29, with 200 frames -70 becomes -50. With a split type other than
// 2, or fewer than two frames, nothing is stored and the old shift stays.
void CVideoDataState::ClampFramesShift(IVideoDataController* controller, int shift)
{
    if (m_splitType != 2)
        return;
    const int n = controller->GetFrameNumber();
    if (n < 2)
        return;
    const int limit = std::min(n - 1, kMaxFramesShift);
    if (std::abs(shift) >= limit)
        shift = shift < 0 ? -limit : limit;
    m_monoFramesShift = shift;
}

int CVideoDataState::SetController(IVideoDataController* controller)
{
    QVL_RETURN_EPOINTER_IF_NULL(controller);
    if (m_controller.Get() != controller)
        m_controller = controller;
    // Runs even when the controller is the same one, since its frame count may have changed and a
    // shift set without a controller has not been limited yet.
    ClampFramesShift(controller, m_monoFramesShift);
    return qvl::STATUS_OK;
}

IVideoDataViewState* CVideoDataState::SetPlay(bool play)
{
    m_play = play;
    return Self();
}

IVideoDataViewState* CVideoDataState::SetBack(bool back)
{
    m_back = back;
    return Self();
}

// A stored frame of 0 or more wins; a negative one means the controller's current frame. Without a
// living controller the negative value itself comes back.
int CVideoDataState::GetBaseFrame()
{
    if (m_baseFrame >= 0)
        return m_baseFrame;
    qvl::Ref<IVideoDataController> controller = m_controller.Lock();
    if (controller)
        return controller->GetFrameIndex();
    return m_baseFrame;
}

bool CVideoDataState::FitIndex(int v, int n, bool round, int* out)
{
    if (round) {
        if (n <= 0)
            return false;
        // The remainder keeps the sign of v: with n = 10, -1 stays -1 and the next step makes it
        // 9, while 11 gives 1. The test for n above keeps zero out of the division.
        v %= n;
        if (v < 0)
            v += n;
    } else {
        v = n <= 0 ? 0 : std::min(std::max(v, 0), n - 1);
    }
    *out = v;
    return true;
}

// Without a living controller nothing changes, not even for an absolute frame. An absolute frame
// is stored unfitted, and a negative one makes the state follow the controller again. A relative
// one counts from the controller's frame: 3 on from frame 8 of 10 is 11, which gives 1 with round
// and 9 without.
IVideoDataViewState* CVideoDataState::SetBaseFrame(int frame, bool relative)
{
    qvl::Ref<IVideoDataController> controller = m_controller.Lock();
    if (!controller)
        return Self();
    if (!relative) {
        m_baseFrame = frame;
        return Self();
    }
    int v = 0;
    if (FitIndex(frame + controller->GetFrameIndex(), controller->GetFrameNumber(), m_round, &v))
        m_baseFrame = v;
    return Self();
}

// Direction 1 steps back, -1 follows the play direction in m_back, and other values step forward.
// The step counts from the controller's frame, not from m_baseFrame, so two calls while the
// controller stands still give the same frame. Back from frame 0 of 10 gives 9 with round and 0
// without.
IVideoDataViewState* CVideoDataState::StepBaseFrame(int direction)
{
    qvl::Ref<IVideoDataController> controller = m_controller.Lock();
    if (!controller)
        return Self();
    if (direction == -1)
        direction = m_back ? 1 : 0;
    const int step = direction == 1 ? -1 : 1;
    int v = 0;
    if (FitIndex(controller->GetFrameIndex() + step, controller->GetFrameNumber(), m_round, &v))
        m_baseFrame = v;
    return Self();
}

IVideoDataViewState* CVideoDataState::SetSplitType(int splitType, bool loadedFromMetadata)
{
    m_splitType = splitType;
    m_splitTypeLoadedMeta = loadedFromMetadata;
    return Self();
}

IVideoDataViewState* CVideoDataState::SetFps(int fps)
{
    m_fps = std::min(std::max(fps, 0), kMaxFps);
    return Self();
}

// A relative shift adds to the stored one: 48 and 5 make 53, cut to 50 in a long movie. Without a
// controller the value is kept unlimited until SetController fits it; with one, the split type
// decides whether it is stored at all.
IVideoDataViewState* CVideoDataState::SetMonoFramesShift(int shift, bool relative)
{
    const int value = relative ? m_monoFramesShift + shift : shift;
    qvl::Ref<IVideoDataController> controller = m_controller.Lock();
    if (!controller)
        m_monoFramesShift = value;
    else
        ClampFramesShift(controller.Get(), value);
    return Self();
}

IVideoDataViewState* CVideoDataState::SetHalfTime(bool halfTime, bool loadedFromMetadata)
{
    m_halfTimeLoadedMeta = loadedFromMetadata;
    return SetHalfTime(halfTime);
}

// Half time switches round on with it; switching half time off leaves round as it is.
IVideoDataViewState* CVideoDataState::SetHalfTime(bool halfTime)
{
    m_halfTime = halfTime;
    if (halfTime)
        m_round = true;
    return Self();
}

IVideoDataViewState* CVideoDataState::SetRound(bool round)
{
    m_round = round;
    return Self();
}

IVideoDataViewState* CVideoDataState::SetExtraFlag(bool flag)
{
    m_extraFlag = flag;
    return Self();
}

IVideoDataViewState* CVideoDataState::SetExtraValue(int value)
{
    m_extraValue = value;
    return Self();
}

IVideoDataViewState1* CVideoDataState::SetSync(bool syncPlay, int framesCount)
{
    m_syncPlay = syncPlay;
    m_syncFramesCount = framesCount;
    return this;
}

namespace {

// Shared by the state and its factory, so that both report the same id for the saved form.
int FormatId(qvl::IString** out)
{
    if (out == nullptr)
        return qvl::STATUS_NULL_POINTER;
    qvl::Ref<qvl::IStringFactory> strings = CVideoDataLoader::Strings();
    QVL_RETURN_FAIL_IF_NULL(strings);
    return strings->CreateString(CVideoDataState::kFormatId, out);
}

}  // namespace

int CVideoDataState::GetFormatId(qvl::IString** out) { return FormatId(out); }

// The first four writes must succeed, matching the members that Load insists on; the results of
// the others are ignored. The base frame is written as GetBaseFrame resolves it, so a state that
// follows its controller at frame 12 is saved with 12 and, once loaded, stays on 12.
int CVideoDataState::Serialize(qvl::ISerializer* out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    QVL_FORWARD_FAILURE(out->WriteInt("base_opacity", m_opacity));
    // Stored files and peers read the shift in whole pixels.
    QVL_FORWARD_FAILURE(out->WriteInt("base_rectshift_x", static_cast<int>(m_rectShift[0])));
    QVL_FORWARD_FAILURE(out->WriteInt("base_rectshift_y", static_cast<int>(m_rectShift[1])));
    QVL_FORWARD_FAILURE(out->WriteBool("base_visible", m_visible));
    out->WriteBool("play", m_play);
    out->WriteBool("back", m_back);
    out->WriteInt("baseFrame", GetBaseFrame());
    out->WriteBool("sync_play", m_syncPlay);
    out->WriteInt("sync_frames_count", m_syncFramesCount);
    out->WriteInt("splitType", m_splitType);
    out->WriteBool("splitTypeLoadedMeta", m_splitTypeLoadedMeta);
    out->WriteInt("fps", m_fps);
    out->WriteInt("monoFramesShift", m_monoFramesShift);
    out->WriteBool("round", m_round);
    out->WriteBool("halfTime", m_halfTime);
    out->WriteBool("halfTimeLoadedMeta", m_halfTimeLoadedMeta);
    return qvl::STATUS_OK;
}

// Hands on the reference that the layer state's clone has already added, so none is added here.
int CVideoDataState::Clone(qvl::IObject** out)
{
    // The layer state's clone tells a missing out-pointer itself.
    IDataViewLayerState* copy = nullptr;
    QVL_FORWARD_FAILURE(Clone(out != nullptr ? &copy : nullptr));
    *out = copy;
    return qvl::STATUS_OK;
}

int CVideoDataStateFactory::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<IVideoDataStateFactory>(IVideoDataStateFactory::IID(), this),
                                qvl::QueryPart<IVideoDataStateFactory>(qvl::IObject::IID(), this),
                                qvl::QueryPart<qvl::IDeserializable>(qvl::IDeserializable::IID(), this),
                                qvl::QueryPart<IVideoDataStateFactory>(qvl::IObjectBase::IID(), this)});
}

// The new state goes out with one reference, which the caller has to release; it has the default
// members and no controller yet.
int CVideoDataStateFactory::CreateState(IVideoDataViewState1** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    IVideoDataViewState1* state = new CVideoDataState();
    state->AddRef();
    *out = state;
    return qvl::STATUS_OK;
}

int CVideoDataStateFactory::GetFormatId(qvl::IString** out) { return FormatId(out); }

int CVideoDataStateFactory::Deserialize(qvl::IDeserializer* in, qvl::IObject** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(in);
    QVL_RETURN_EPOINTER_IF_NULL(out);
    qvl::Ref<CVideoDataState> state(new CVideoDataState());
    // When the load fails, the Ref destroys the partly filled state and the out-pointer is left
    // untouched.
    QVL_FORWARD_FAILURE(state->Load(in));
    IDataViewLayerState1* part = state.Get();
    part->AddRef();
    *out = part;
    return qvl::STATUS_OK;
}

}  // namespace vk
