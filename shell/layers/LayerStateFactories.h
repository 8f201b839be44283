// The exported deserializer factories of the shell's layer states: the
// serializer finds one by the "serid" of its manifest entry and asks it to
// rebuild a stored state.
#pragma once

#include "3DModelDataViewLayerState.h"
#include "BaseOnlyLayerState.h"

#include <vk/client/ILayerStateFactories.h>

#include <qvl/helpers/Singleton.h>

// Common body of the state factories. Self is the concrete factory, State the class it rebuilds
// and IFactory the interface it is found by. State must be default constructible and offer a
// static FormatId, a Load that takes the deserializer, and a conversion to IDataViewLayerState1.
template <class Self, class State, class IFactory>
class CLayerStateFactory : public IFactory,
                           public qvl::IDeserializable,
                           public qvl::Singleton<Self, IFactory>,
                           public qvl::ObjectImpl {
public:
    // IObject and IObjectBase are both answered through the IFactory part. The class also inherits
    // from IDeserializable, so naming one path keeps the object's identity the same for each
    // caller.
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(
            id, out,
            {qvl::QueryPart<IFactory>(IFactory::IID(), this), qvl::QueryPart<IFactory>(qvl::IObject::IID(), this),
             qvl::QueryPart<IFactory>(qvl::IObjectBase::IID(), this),
             qvl::QueryPart<qvl::IDeserializable>(qvl::IDeserializable::IID(), this)});
    }
    int GetFormatId(qvl::IString** out) override { return layers::MakeString(State::FormatId(), out); }
    // Builds an empty state, lets it load itself and hands it over only once that succeeded. On
    // failure the caller gets the status and its out pointer is left unwritten.
    int Deserialize(qvl::IDeserializer* in, qvl::IObject** out) override
    {
        QVL_RETURN_EPOINTER_IF_NULL(in);
        QVL_RETURN_EPOINTER_IF_NULL(out);
        // The reference owns the new state from the start, so the early return of a failed Load
        // releases it; on success Detach passes that reference to the caller.
        qvl::Ref<State> state(new State());
        QVL_FORWARD_FAILURE(state->Load(in));
        *out = static_cast<vk::IDataViewLayerState1*>(state.Detach());
        return qvl::STATUS_OK;
    }
};

// Passing itself as Self gives this factory a Singleton base type of its own, not shared with the
// other factories.
class CPictureDataViewLayerStateFactory
    : public CLayerStateFactory<CPictureDataViewLayerStateFactory, CPictureDataViewLayerState,
                                vk::IPictureDataViewLayerStateFactory> {
public:
    QVL_IMPLEMENT_OBJECT(CPictureDataViewLayerStateFactory)
};

class CVideoStreamDataViewLayerStateFactory
    : public CLayerStateFactory<CVideoStreamDataViewLayerStateFactory, CVideoStreamDataViewLayerState,
                                vk::IVideoStreamDataViewLayerStateFactory> {
public:
    QVL_IMPLEMENT_OBJECT(CVideoStreamDataViewLayerStateFactory)
};

class CStereoPictureDataViewLayerStateFactory
    : public CLayerStateFactory<CStereoPictureDataViewLayerStateFactory, CStereoPictureDataViewLayerState,
                                vk::IStereoPictureDataViewLayerStateFactory> {
public:
    QVL_IMPLEMENT_OBJECT(CStereoPictureDataViewLayerStateFactory)
};

class C3DModelDataViewLayerStateFactory
    : public CLayerStateFactory<C3DModelDataViewLayerStateFactory, C3DModelDataViewLayerState,
                                vk::I3DModelDataViewLayerStateFactory2> {
public:
    QVL_IMPLEMENT_OBJECT(C3DModelDataViewLayerStateFactory)
};
