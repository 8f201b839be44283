/*
 * Builds the message in one of two static makers, which fill a collection of its own, and then
 * only reads it. The getters hand out references that the caller must release.
 */
#include "TabLayerMessage.h"

#include "Application.h"

namespace {

// Gives null when the factory is absent, creates nothing, or its collection does not offer
// ICollection2. Both makers test for that, and the message then goes out without layers.
qvl::Ref<qvl::ICollection2> NewCollection()
{
    qvl::Ref<qvl::ICollectionFactory> factory = CApplication::GetImport<qvl::ICollectionFactory>("Collection");
    qvl::Ref<qvl::ICollection> created;
    if (factory)
        factory->CreateCollection(created.OutParam());
    return qvl::QueryRef<qvl::ICollection2>(created.Get());
}

}  // namespace

qvl::Ref<CTabLayerMessage> CTabLayerMessage::ForLayer(qvl::IObject* sender, qvl::IObject* layer)
{
    qvl::Ref<CTabLayerMessage> message(new CTabLayerMessage);
    message->m_sender = sender;
    message->m_layers = NewCollection();
    if (message->m_layers && layer != nullptr)
        message->m_layers->Add(layer);
    return message;
}

qvl::Ref<CTabLayerMessage> CTabLayerMessage::ForLayers(qvl::IObject* sender, qvl::ICollection* layers)
{
    qvl::Ref<CTabLayerMessage> message(new CTabLayerMessage);
    message->m_sender = sender;
    message->m_layers = NewCollection();
    if (message->m_layers && layers != nullptr) {
        // The items are copied one by one, so layers added to or taken from the caller's
        // collection later do not change the message.
        for (int i = 0; i < layers->GetCount(); ++i) {
            qvl::Ref<qvl::IObject> item;
            layers->GetItem(i, item.OutParam());
            message->m_layers->Add(item.Get());
        }
    }
    return message;
}

int CTabLayerMessage::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(
        id, out,
        {qvl::QueryPart<vk::IDataViewLayerMessage1>(vk::IDataViewLayerMessage1::IID(), this),
         qvl::QueryPart<vk::IDataViewLayerMessage1>(vk::IDataViewLayerMessage::IID(), this),
         qvl::QueryPart<vk::IDataViewLayerMessage1>(qvl::IObject::IID(), this),
         qvl::QueryPart<vk::IDataViewLayerMessage1>(qvl::IObjectBase::IID(), this)});
}

int CTabLayerMessage::GetSender(qvl::IObject** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = qvl::Ref<qvl::IObject>(m_sender).Detach();
    return qvl::STATUS_OK;
}

// One layer is answered only when the message holds exactly one: with none, or with three, out is
// null and the status is still OK. GetLayers serves the other cases.
int CTabLayerMessage::GetLayer(qvl::IObject** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = nullptr;
    if (m_layers && m_layers->GetCount() == 1)
        m_layers->GetItem(0, out);
    return qvl::STATUS_OK;
}

int CTabLayerMessage::GetLayers(qvl::ICollection2** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = qvl::Ref<qvl::ICollection2>(m_layers).Detach();
    return qvl::STATUS_OK;
}
