#include "DummyViewLayer.h"

#include "LayerImports.h"

int CDummyViewLayer::QueryInterface(const char* id, void** out)
{
    using vk::IDataViewLayer2;
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<IDataViewLayer2>(IDataViewLayer2::IID(), this),
                                qvl::QueryPart<IDataViewLayer2>(vk::IDataViewLayer1::IID(), this),
                                qvl::QueryPart<IDataViewLayer2>(vk::IDataViewLayer::IID(), this),
                                qvl::QueryPart<IDataViewLayer2>(qvl::IObject::IID(), this),
                                qvl::QueryPart<IDataViewLayer2>(qvl::IObjectBase::IID(), this)});
}

int CDummyViewLayer::SetData(vk::IData* data)
{
    m_data = data;
    return qvl::STATUS_OK;
}

int CDummyViewLayer::GetData(vk::IData** out)
{
    if (out == nullptr)
        return qvl::STATUS_NULL_POINTER;
    *out = qvl::Ref<vk::IData>(m_data).Detach();
    return qvl::STATUS_OK;
}

int CDummyViewLayer::GetTitle(qvl::IString** out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    qvl::Ref<vk::IData> data;
    QVL_FORWARD_FAILURE(GetData(data.OutParam()));
    // Nothing to name before a data item is given.
    QVL_RETURN_EPOINTER_IF_NULL(data.Get());
    qvl::Ref<qvl::IString> name;
    qvl::Ref<qvl::IString> type;
    data->GetName(name.OutParam());
    data->GetType(type.OutParam());
    return layers::MakeString("! " + layers::NameAndType(name.Get(), type.Get()), out);
}
