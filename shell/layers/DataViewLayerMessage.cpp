#include "DataViewLayerMessage.h"

#include "LayerImports.h"

namespace {

qvl::Ref<qvl::ICollection2> NewCollection()
{
    qvl::Ref<qvl::ICollection> created;
    if (qvl::Ref<qvl::ICollectionFactory> factory = layers::AppImport<qvl::ICollectionFactory>("Collection"))
        factory->CreateCollection(created.OutParam());
    return qvl::QueryRef<qvl::ICollection2>(created.Get());
}

}  // namespace

CDataViewLayerMessage::CDataViewLayerMessage(qvl::IObject* sender, vk::IDataViewLayer* layer)
    : m_sender(sender), m_layers(NewCollection())
{
    if (m_layers && layer != nullptr)
        m_layers->Add(layer);
}

CDataViewLayerMessage::CDataViewLayerMessage(qvl::IObject* sender, qvl::IObject* layers) : m_sender(sender)
{
    m_layers = qvl::QueryRef<qvl::ICollection2>(layers);
    if (!m_layers)
        m_layers = NewCollection();
}

CDataViewLayerMessage::~CDataViewLayerMessage()
{
    m_layers.Reset();
    m_sender.Reset();
}

int CDataViewLayerMessage::QueryInterface(const char* id, void** out)
{
    using vk::IDataViewLayerMessage1;
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<IDataViewLayerMessage1>(IDataViewLayerMessage1::IID(), this),
                                qvl::QueryPart<IDataViewLayerMessage1>(vk::IDataViewLayerMessage::IID(), this),
                                qvl::QueryPart<IDataViewLayerMessage1>(qvl::IObject::IID(), this),
                                qvl::QueryPart<IDataViewLayerMessage1>(qvl::IObjectBase::IID(), this)});
}

int CDataViewLayerMessage::GetSender(qvl::IObject** out)
{
    if (out == nullptr)
        return qvl::STATUS_NULL_POINTER;
    *out = qvl::Ref<qvl::IObject>(m_sender).Detach();
    return qvl::STATUS_OK;
}

int CDataViewLayerMessage::GetLayer(qvl::IObject** out)
{
    if (out == nullptr)
        return qvl::STATUS_NULL_POINTER;
    *out = nullptr;
    if (m_layers && m_layers->GetCount() == 1)
        m_layers->GetItem(0, out);
    return qvl::STATUS_OK;
}

int CDataViewLayerMessage::GetLayers(qvl::ICollection2** out)
{
    if (out == nullptr)
        return qvl::STATUS_NULL_POINTER;
    *out = qvl::Ref<qvl::ICollection2>(m_layers).Detach();
    return qvl::STATUS_OK;
}
