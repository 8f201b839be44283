/*
 * Carries the sender of a layer event and its layers, held as one collection whether the caller
 * gave a single layer or a collection. The constructors settle which collection that is, and the
 * getters hand out a reference of their own to it or to the sender. The collection is null when
 * the collection factory is missing, which GetLayer allows for.
 */
#include "DataViewLayerMessage.h"

#include "core/ShellImports.h"

namespace {

qvl::Ref<qvl::ICollection2> NewCollection()
{
    qvl::Ref<qvl::ICollectionFactory> factory = shellcore::Import<qvl::ICollectionFactory>("Collection");
    if (!factory)
        return qvl::Ref<qvl::ICollection2>();
    qvl::Ref<qvl::ICollection> created;
    factory->CreateCollection(created.OutParam());
    return qvl::QueryRef<qvl::ICollection2>(created.Get());
}

}  // namespace

CDataViewLayerMessage::CDataViewLayerMessage(qvl::IObject* sender, vk::IDataViewLayer* layer)
    : m_sender(sender), m_layers(NewCollection())
{
    if (m_layers)
        m_layers->Add(layer);
}

// An object that is no ICollection2, or a null one, is not kept: the message then has an empty
// collection.
CDataViewLayerMessage::CDataViewLayerMessage(qvl::IObject* sender, qvl::IObject* layers) : m_sender(sender)
{
    m_layers = qvl::QueryRef<qvl::ICollection2>(layers);
    if (!m_layers)
        m_layers = NewCollection();
}

int CDataViewLayerMessage::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<vk::IDataViewLayerMessage1>(vk::IDataViewLayerMessage1::IID(), this),
                                qvl::QueryPart<vk::IDataViewLayerMessage1>(vk::IDataViewLayerMessage::IID(), this),
                                qvl::QueryPart<vk::IDataViewLayerMessage1>(qvl::IObject::IID(), this),
                                qvl::QueryPart<vk::IDataViewLayerMessage1>(qvl::IObjectBase::IID(), this)});
}

int CDataViewLayerMessage::GetSender(qvl::IObject** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = qvl::Ref<qvl::IObject>(m_sender).Detach();
    return qvl::STATUS_OK;
}

int CDataViewLayerMessage::GetLayer(qvl::IObject** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = nullptr;
    // A single layer can be named only when there is exactly one; for none or several the caller
    // gets null with STATUS_OK.
    if (m_layers && m_layers->GetCount() == 1)
        m_layers->GetItem(0, out);
    return qvl::STATUS_OK;
}

int CDataViewLayerMessage::GetLayers(qvl::ICollection2** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = qvl::Ref<qvl::ICollection2>(m_layers).Detach();
    return qvl::STATUS_OK;
}
