// How one view plays one video, as a value object that the controller
// clones for every caller and that the framework serializer saves.
#pragma once

#include <vk/IVideoDataController.h>
#include <vk/IVideoDataViewState.h>

#include <qvl/helpers/Ref.h>
#include <qvl/helpers/Singleton.h>
#include <qvl/ObjectImpl.h>
#include <qvl/interfaces/ISerializer.h>
#include <qvl/interfaces/IString.h>

#include <cstdint>

namespace vk {

// Setters change the object in place and do no locking, so a caller works on its own clone and
// hands that back. The several interface bases each have their own address within the object,
// which is why the methods cast to a certain part before they return it.
class CVideoDataState : public IDataViewLayerState1,
                        public IVideoDataViewState1,
                        public qvl::ISerializable,
                        public qvl::ICloneable,
                        public qvl::ObjectImpl {
public:
    // Given out by both the state and the factory, so the two cannot drift apart.
    static constexpr const char* kFormatId = "com.velquor.vk.client.CVideoDataState/1.2";
    static constexpr int kMaxFps = 120;
    // Upper limit in either direction; a movie of 50 frames or fewer sets a lower one, its frame
    // count less one.
    static constexpr int kMaxFramesShift = 50;

    QVL_IMPLEMENT_OBJECT(CVideoDataState)
    int QueryInterface(const char* id, void** out) override;

    // IDataViewLayerState1
    int Load(qvl::IDeserializer* in) override;
    int Clone(IDataViewLayerState** out) override;
    int GetRectShift(float out[2]) override;
    IDataViewLayerState* SetRectShift(const float in[2]) override;
    int GetOpacity(uint8_t* out) override;
    IDataViewLayerState* SetOpacity(uint8_t opacity) override;
    int GetVisible(bool* out) override;
    int SetVisible(bool visible) override;

    // IVideoDataViewState1
    int SetController(IVideoDataController* controller) override;
    bool GetPlay() override { return m_play; }
    IVideoDataViewState* SetPlay(bool play) override;
    IVideoDataViewState* TogglePlay() override { return SetPlay(!GetPlay()); }
    bool GetBack() override { return m_back; }
    IVideoDataViewState* SetBack(bool back) override;
    int GetBaseFrame() override;
    IVideoDataViewState* SetBaseFrame(int frame, bool relative) override;
    IVideoDataViewState* StepBaseFrame(int direction) override;
    int GetSplitType() override { return m_splitType; }
    IVideoDataViewState* SetSplitType(int splitType, bool loadedFromMetadata) override;
    bool GetSplitTypeLoadedMeta() override { return m_splitTypeLoadedMeta; }
    int GetFps() override { return m_fps; }
    IVideoDataViewState* SetFps(int fps) override;
    int GetMonoFramesShift() override { return m_monoFramesShift; }
    IVideoDataViewState* SetMonoFramesShift(int shift, bool relative) override;
    bool GetHalfTime() override { return m_halfTime; }
    IVideoDataViewState* SetHalfTime(bool halfTime, bool loadedFromMetadata) override;
    IVideoDataViewState* SetHalfTime(bool halfTime) override;
    bool GetRound() override { return m_round; }
    IVideoDataViewState* SetRound(bool round) override;
    bool GetExtraFlag() override { return m_extraFlag; }
    IVideoDataViewState* SetExtraFlag(bool flag) override;
    int GetExtraValue() override { return m_extraValue; }
    IVideoDataViewState* SetExtraValue(int value) override;
    bool GetHalfTimeLoadedMeta() override { return m_halfTimeLoadedMeta; }
    bool GetSyncPlay() override { return m_syncPlay; }
    int GetSyncFramesCount() override { return m_syncFramesCount; }
    IVideoDataViewState1* SetSync(bool syncPlay, int framesCount) override;

    // qvl::ISerializable
    int GetFormatId(qvl::IString** out) override;
    int Serialize(qvl::ISerializer* out) override;

    // qvl::ICloneable
    int Clone(qvl::IObject** out) override;

private:
    // Goes through IVideoDataViewState1 to give chained setters the view state part.
    IVideoDataViewState* Self() { return static_cast<IVideoDataViewState1*>(this); }
    // v wrapped into 0 ... n-1 with round, clamped without; false when there
    // is nothing to wrap into.
    static bool FitIndex(int v, int n, bool round, int* out);
    // Limits the shift by the controller's frame count and stores it; may leave the member as it
    // was.
    void ClampFramesShift(IVideoDataController* controller, int shift);

    uint8_t m_opacity = 255;
    // x, then y; SetRectShift and Load store only what ToLayerShift accepted.
    float m_rectShift[2] = {0.0f, 0.0f};
    bool m_visible = true;
    bool m_play = false;
    bool m_back = false;
    // Negative means no frame of its own: GetBaseFrame then asks the controller. Copies start with
    // -1 again.
    int m_baseFrame = -1;
    // ClampFramesShift stores a shift only while this is 2.
    int m_splitType = -1;
    bool m_splitTypeLoadedMeta = false;
    int m_fps = 20;
    // May exceed the limit while no controller is set.
    int m_monoFramesShift = 0;
    // Decides whether steps and relative moves past an end wrap around or stop there;
    // SetHalfTime(true) also sets it.
    bool m_round = false;
    bool m_halfTime = false;
    bool m_halfTimeLoadedMeta = false;
    bool m_syncPlay = false;
    int m_syncFramesCount = 0;
    // This and the flag below go along with a clone but are not among the saved keys.
    int m_extraValue = 0;
    bool m_extraFlag = false;
    // Weak, so a state that a caller keeps does not keep the controller alive. Each use has to
    // lock it and deal with null, both before SetController and after the controller is gone.
    qvl::WeakRef<IVideoDataController> m_controller;
};

// Makes states for callers that know only the interfaces. It holds no data of its own, so the one
// shared instance can serve them all; each call builds a new state and passes its reference to the
// caller.
class CVideoDataStateFactory : public IVideoDataStateFactory,
                               public qvl::IDeserializable,
                               public qvl::Singleton<CVideoDataStateFactory, IVideoDataStateFactory>,
                               public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CVideoDataStateFactory)
    int QueryInterface(const char* id, void** out) override;
    int CreateState(IVideoDataViewState1** out) override;
    int GetFormatId(qvl::IString** out) override;
    // Gives the state as its layer state part, the same one that QueryInterface answers for
    // IObject.
    int Deserialize(qvl::IDeserializer* in, qvl::IObject** out) override;
};

}  // namespace vk
