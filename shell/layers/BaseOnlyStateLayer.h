// A single-image layer whose state holds only the shared keys (the picture,
// the stereo picture and the live stream layers): it starts with a state of
// its own kind, keeps the state it is given and hands it out again.
#pragma once

#include "BaseOnlyLayerState.h"
#include "SingleImageLayerImpl.h"

#include <qvl/Result.h>

template <class State>
class CBaseOnlyStateLayer : public CSingleImageLayerImpl {
public:
    int ApplyState(vk::IDataViewLayerState1* state) override
    {
        QVL_RETURN_EPOINTER_IF_NULL(state);
        m_state = state;
        return qvl::STATUS_OK;
    }
    int GetStateObject(vk::IDataViewLayerState1** out) override
    {
        QVL_RETURN_EPOINTER_IF_NULL(out);
        *out = qvl::Ref<vk::IDataViewLayerState1>(m_state).Detach();
        return qvl::STATUS_OK;
    }

protected:
    CBaseOnlyStateLayer() : m_state(new State()) {}
    // A layer lets go of its state first when it is destroyed.
    void ReleaseState() { m_state.Reset(); }

private:
    qvl::Ref<vk::IDataViewLayerState1> m_state;
};
