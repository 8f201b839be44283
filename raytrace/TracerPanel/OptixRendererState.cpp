/*
 * Keeps the tracer's optical values as a record that can be saved and read back. Serialize writes
 * four named numbers, and the factory's Deserialize makes a new record and has Load read the same
 * names. Both stop at the first failure and return its status. Bound is a separate test of the
 * numbers, which Load does not call.
 */
#include "OptixRendererState.h"

#include "OpticsLimits.h"

int COptixRendererState::QueryInterface(const char* id, void** out)
{
    // The tracer has no lighting switch: its record answers its own class
    // identifier and its serialisable face, not the lighting record's one.
    using vk::I3DRendererState;
    return qvl::QueryFromTable(
        id, out,
        {qvl::QueryPart<I3DRendererState>(kClassId, this), qvl::QueryPart<I3DRendererState>(qvl::IObject::IID(), this),
         qvl::QueryPart<I3DRendererState>(qvl::IObjectBase::IID(), this),
         qvl::QueryPart<qvl::ISerializable>(qvl::ISerializable::IID(), this)});
}

// The flag lives in memory only: Serialize leaves it out, so it does not survive saving.
int COptixRendererState::SetLightingEnabled(bool enabled)
{
    m_lighting = enabled;
    return qvl::STATUS_OK;
}

int COptixRendererState::GetFormatId(qvl::IString** out) { return COptixRendererStateFactory::MakeText(kClassId, out); }

// Names and order match Load. A name changed on one side alone would keep saved records from being
// read.
int COptixRendererState::Serialize(qvl::ISerializer* out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    QVL_FORWARD_FAILURE(out->WriteDouble("RI", RI));
    QVL_FORWARD_FAILURE(out->WriteDouble("InclColR", InclColR));
    QVL_FORWARD_FAILURE(out->WriteDouble("InclColG", InclColG));
    QVL_FORWARD_FAILURE(out->WriteDouble("InclColB", InclColB));
    return qvl::STATUS_OK;
}

// A failure part way leaves the fields already read with their new values, so a record whose Load
// failed should be dropped, as Deserialize does.
int COptixRendererState::Load(qvl::IDeserializer* in)
{
    QVL_RETURN_EPOINTER_IF_NULL(in);
    QVL_FORWARD_FAILURE(in->ReadDouble("RI", &RI));
    QVL_FORWARD_FAILURE(in->ReadDouble("InclColR", &InclColR));
    QVL_FORWARD_FAILURE(in->ReadDouble("InclColG", &InclColG));
    QVL_FORWARD_FAILURE(in->ReadDouble("InclColB", &InclColB));
    return qvl::STATUS_OK;
}

// One number that does not fit, say InclColG, makes the whole record fail. The settings form puts
// a typed index to the same test.
bool COptixRendererState::Bound() const
{
    return tracerpanel::KeepsInSinglePrecision(RI) && tracerpanel::KeepsInSinglePrecision(InclColR) &&
           tracerpanel::KeepsInSinglePrecision(InclColG) && tracerpanel::KeepsInSinglePrecision(InclColB);
}

int COptixRendererStateFactory::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<qvl::IDeserializable>(qvl::IDeserializable::IID(), this),
                                qvl::QueryPart<qvl::IImportsContainer>(qvl::IImportsContainer::IID(), this),
                                qvl::QueryPart<qvl::IDeserializable>(qvl::IObject::IID(), this),
                                qvl::QueryPart<qvl::IDeserializable>(qvl::IObjectBase::IID(), this)});
}

int COptixRendererStateFactory::MakeText(const char* text, qvl::IString** out)
{
    if (out == nullptr)
        return qvl::STATUS_NULL_POINTER;
    qvl::Ref<qvl::IStringFactory> strings = GetImport<qvl::IStringFactory>("StringFactory");
    QVL_RETURN_FAIL_IF_NULL(strings.Get());
    return strings->CreateString(text, out);
}

int COptixRendererStateFactory::GetFormatId(qvl::IString** out) { return MakeText(COptixRendererState::kClassId, out); }

int COptixRendererStateFactory::Deserialize(qvl::IDeserializer* in, qvl::IObject** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(in);
    QVL_RETURN_EPOINTER_IF_NULL(out);
    // The reference owns the new record until Detach, so a failed Load frees it on return and *out
    // stays untouched.
    qvl::Ref<COptixRendererState> state(new COptixRendererState());
    QVL_FORWARD_FAILURE(state->Load(in));
    *out = static_cast<vk::I3DRendererState*>(state.Detach());
    return qvl::STATUS_OK;
}
