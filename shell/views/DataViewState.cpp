/*
 * Keeps the display settings of a data view and moves them to and from a keyed serialized form.
 * Serialize writes the fields under fixed names and Load reads them back under the same names, so
 * a new field has to go into both. Clone copies through that form, and the factory's Deserialize
 * fills a fresh state with Load. The setters store what they are given; HasDisplayableValues is
 * the separate test of scale and shift.
 */
#include "DataViewState.h"

#include "core/StateSupport.h"

#include <qvl/utils/FloatNarrowing.h>

#include <cmath>

int CDataViewState::QueryInterface(const char* id, void** out)
{
    // The generic object ids share the IDataViewState1 part, so asking for any of them gives the
    // same pointer. ISerializable is a separate base and needs its own entry.
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<vk::IDataViewState1>(vk::IDataViewState1::IID(), this),
                                qvl::QueryPart<vk::IDataViewState1>(vk::IDataViewState::IID(), this),
                                qvl::QueryPart<vk::IDataViewState1>(qvl::IObject::IID(), this),
                                qvl::QueryPart<vk::IDataViewState1>(qvl::IObjectBase::IID(), this),
                                qvl::QueryPart<qvl::ISerializable>(qvl::ISerializable::IID(), this)});
}

int CDataViewState::Load(qvl::IDeserializer* reader)
{
    QVL_RETURN_EPOINTER_IF_NULL(reader);
    // A failing read ends Load with the earlier fields already replaced. Deserialize then drops
    // the whole object, so no half-read state leaves it.
    QVL_FORWARD_FAILURE(reader->ReadBool("stereo", &m_stereo));
    int monoOption = 0;
    QVL_FORWARD_FAILURE(reader->ReadInt("mono_option", &monoOption));
    m_monoOption = monoOption;
    QVL_FORWARD_FAILURE(reader->ReadBool("invert_mode", &m_invertMode));
    double scale = 0.0;
    QVL_FORWARD_FAILURE(reader->ReadDouble("scale", &scale));
    // A value that no float holds would come out infinite: no view shows
    // it, and no state that holds it can be written again.
    QVL_RETURN_FAIL_IF(!qvl::utils::NarrowToFloat(scale, &m_scale));
    double x = 0.0;
    double y = 0.0;
    QVL_FORWARD_FAILURE(reader->ReadDouble("shift_x", &x));
    QVL_FORWARD_FAILURE(reader->ReadDouble("shift_y", &y));
    // Both halves are narrowed before either is stored: with shift_x 12.5 and shift_y 1e300 the
    // second fits no float, and m_shift keeps its old pair.
    float shift[2] = {0.0f, 0.0f};
    QVL_RETURN_FAIL_IF(!qvl::utils::NarrowToFloat(x, &shift[0]) || !qvl::utils::NarrowToFloat(y, &shift[1]));
    m_shift[0] = shift[0];
    m_shift[1] = shift[1];
    return qvl::STATUS_OK;
}

int CDataViewState::Clone(vk::IDataViewState** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    void* copy = nullptr;
    // The copy arrives as a void pointer, so the id asked for here and the cast below have to name
    // the same interface.
    QVL_FORWARD_FAILURE(statesupport::CloneThroughSerializer(static_cast<vk::IDataViewState1*>(this),
                                                             vk::IDataViewState::IID(), &copy));
    *out = static_cast<vk::IDataViewState*>(copy);
    return qvl::STATUS_OK;
}

int CDataViewState::SetStereo(bool stereo)
{
    m_stereo = stereo;
    return qvl::STATUS_OK;
}

int CDataViewState::GetStereo(bool* out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = m_stereo;
    return qvl::STATUS_OK;
}

int CDataViewState::SetMonoOption(int option)
{
    m_monoOption = option;
    return qvl::STATUS_OK;
}

int CDataViewState::GetMonoOption(int* out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = m_monoOption;
    return qvl::STATUS_OK;
}

int CDataViewState::SetInvertMode(bool invert)
{
    m_invertMode = invert;
    return qvl::STATUS_OK;
}

int CDataViewState::GetInvertMode(bool* out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = m_invertMode;
    return qvl::STATUS_OK;
}

int CDataViewState::GetScale(float* out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = m_scale;
    return qvl::STATUS_OK;
}

int CDataViewState::SetScale(float scale)
{
    m_scale = scale;
    return qvl::STATUS_OK;
}

int CDataViewState::GetCanvasShift(float out[2])
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    out[0] = m_shift[0];
    out[1] = m_shift[1];
    return qvl::STATUS_OK;
}

int CDataViewState::SetCanvasShift(const float shift[2])
{
    QVL_RETURN_EPOINTER_IF_NULL(shift);
    m_shift[0] = shift[0];
    m_shift[1] = shift[1];
    return qvl::STATUS_OK;
}

int CDataViewState::GetFormatId(qvl::IString** out) { return statesupport::MakeFormatId(vk::kDataViewStateSerId, out); }

int CDataViewState::Serialize(qvl::ISerializer* writer)
{
    QVL_RETURN_EPOINTER_IF_NULL(writer);
    QVL_FORWARD_FAILURE(writer->WriteBool("stereo", m_stereo));
    QVL_FORWARD_FAILURE(writer->WriteInt("mono_option", m_monoOption));
    QVL_FORWARD_FAILURE(writer->WriteBool("invert_mode", m_invertMode));
    // Widening a float to double loses nothing, so narrowing the same value in Load gives the same
    // float back.
    QVL_FORWARD_FAILURE(writer->WriteDouble("scale", m_scale));
    QVL_FORWARD_FAILURE(writer->WriteDouble("shift_x", m_shift[0]));
    QVL_FORWARD_FAILURE(writer->WriteDouble("shift_y", m_shift[1]));
    return qvl::STATUS_OK;
}

bool CDataViewState::HasDisplayableValues() const
{
    // Load and SetScale accept 0 and negative scales, which are turned down here. The comparison
    // alone would let infinity through, hence the finiteness test as well. Shifts may be negative.
    return std::isfinite(m_scale) && m_scale > 0.0f && std::isfinite(m_shift[0]) && std::isfinite(m_shift[1]);
}

int CDataViewStateFactory::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<qvl::IDeserializable>(qvl::IDeserializable::IID(), this),
                                qvl::QueryPart<qvl::IDeserializable>(qvl::IObject::IID(), this),
                                qvl::QueryPart<qvl::IDeserializable>(qvl::IObjectBase::IID(), this)});
}

int CDataViewStateFactory::GetFormatId(qvl::IString** out)
{
    return statesupport::MakeFormatId(vk::kDataViewStateSerId, out);
}

int CDataViewStateFactory::Deserialize(qvl::IDeserializer* reader, qvl::IObject** out)
{
    QVL_CHECK_PRECOND(reader != nullptr && out != nullptr);
    // The Ref frees the state when Load fails, and *out is then left as it was. On success Detach
    // passes the reference to the caller, who has to release it.
    qvl::Ref<CDataViewState> state(new CDataViewState());
    QVL_FORWARD_FAILURE(state->Load(reader));
    *out = qvl::Ref<qvl::IObject>(static_cast<vk::IDataViewState1*>(state.Get())).Detach();
    return qvl::STATUS_OK;
}
