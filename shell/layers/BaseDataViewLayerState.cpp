#include "BaseDataViewLayerState.h"

#include "LayerImports.h"

#include <qvl/utils/QVLCloneUtils.h>
#include <vk/helpers/LayerShift.h>

int CBaseDataViewLayerState::QueryBase(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<vk::IDataViewLayerState1>(vk::IDataViewLayerState1::IID(), this),
                                qvl::QueryPart<vk::IDataViewLayerState1>(vk::IDataViewLayerState::IID(), this),
                                qvl::QueryPart<vk::IDataViewLayerState1>(qvl::IObject::IID(), this),
                                qvl::QueryPart<vk::IDataViewLayerState1>(qvl::IObjectBase::IID(), this),
                                qvl::QueryPart<qvl::ISerializable>(qvl::ISerializable::IID(), this)});
}

int CBaseDataViewLayerState::Load(qvl::IDeserializer* in)
{
    QVL_RETURN_EPOINTER_IF_NULL(in);
    int32_t opacity = 0;
    QVL_FORWARD_FAILURE(in->ReadInt("base_opacity", &opacity));
    m_opacity = static_cast<uint8_t>(opacity & 0xFF);
    // Read as reals, so that a shift stored with a fraction keeps it.
    double x = 0;
    double y = 0;
    QVL_FORWARD_FAILURE(in->ReadDouble("base_rectshift_x", &x));
    QVL_FORWARD_FAILURE(in->ReadDouble("base_rectshift_y", &y));
    float shiftX = 0;
    float shiftY = 0;
    QVL_RETURN_FAIL_IF(!vk::ToLayerShift(x, &shiftX) || !vk::ToLayerShift(y, &shiftY));
    m_shiftX = shiftX;
    m_shiftY = shiftY;
    QVL_FORWARD_FAILURE(in->ReadBool("base_visible", &m_visible));
    QVL_FORWARD_FAILURE(LoadExtra(in));
    return qvl::STATUS_OK;
}

int CBaseDataViewLayerState::Serialize(qvl::ISerializer* out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    QVL_FORWARD_FAILURE(out->WriteInt("base_opacity", m_opacity));
    // Whole canvas units, cut toward zero; read back as reals.
    QVL_FORWARD_FAILURE(out->WriteInt("base_rectshift_x", static_cast<int32_t>(m_shiftX)));
    QVL_FORWARD_FAILURE(out->WriteInt("base_rectshift_y", static_cast<int32_t>(m_shiftY)));
    QVL_FORWARD_FAILURE(out->WriteBool("base_visible", m_visible));
    QVL_FORWARD_FAILURE(SaveExtra(out));
    return qvl::STATUS_OK;
}

int CBaseDataViewLayerState::Clone(vk::IDataViewLayerState** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    qvl::Ref<qvl::ISerializerFactory> serializers = layers::AppImport<qvl::ISerializerFactory>("SerializerFactory");
    qvl::Ref<qvl::IObject> copy;
    QVL_FORWARD_FAILURE(
        CloneSerializable(static_cast<vk::IDataViewLayerState1*>(this), serializers.Get(), copy.OutParam()));
    qvl::Ref<vk::IDataViewLayerState> state = qvl::QueryRef<vk::IDataViewLayerState>(copy.Get());
    QVL_RETURN_FAIL_IF_NULL(state.Get());
    *out = state.Detach();
    return qvl::STATUS_OK;
}

int CBaseDataViewLayerState::GetRectShift(float out[2])
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    out[0] = m_shiftX;
    out[1] = m_shiftY;
    return qvl::STATUS_OK;
}

vk::IDataViewLayerState* CBaseDataViewLayerState::SetRectShift(const float in[2])
{
    if (in == nullptr)
        return nullptr;
    float shiftX = 0;
    float shiftY = 0;
    QVL_RETURN_NULL_IF(!vk::ToLayerShift(in[0], &shiftX) || !vk::ToLayerShift(in[1], &shiftY));
    m_shiftX = shiftX;
    m_shiftY = shiftY;
    return this;
}

int CBaseDataViewLayerState::GetOpacity(uint8_t* out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = m_opacity;
    return qvl::STATUS_OK;
}

vk::IDataViewLayerState* CBaseDataViewLayerState::SetOpacity(uint8_t opacity)
{
    m_opacity = opacity;
    return this;
}

int CBaseDataViewLayerState::GetVisible(bool* out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = m_visible;
    return qvl::STATUS_OK;
}

int CBaseDataViewLayerState::SetVisible(bool visible)
{
    m_visible = visible;
    return qvl::STATUS_OK;
}
