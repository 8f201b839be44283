// The tab area's message for the selection of one layer, as the panels that follow
// the selected layer receive it with "ViewLayerSelected".
#pragma once

#include <vk/client/IDataViewLayer.h>

#include <qvl/ObjectImpl.h>

namespace shelltest {

class CLayerSelection : public vk::IDataViewLayerMessage, public qvl::ObjectImpl {
public:
    CLayerSelection(qvl::IObject* sender, qvl::IObject* layer) : m_sender(sender), m_layer(layer) {}
    QVL_IMPLEMENT_OBJECT(CLayerSelection)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<vk::IDataViewLayerMessage>(vk::IDataViewLayerMessage::IID(), this),
                                    qvl::QueryPart<vk::IDataViewLayerMessage>(qvl::IObject::IID(), this)});
    }
    int GetSender(qvl::IObject** out) override
    {
        *out = qvl::Ref<qvl::IObject>(m_sender).Detach();
        return 0;
    }
    int GetLayer(qvl::IObject** out) override
    {
        *out = qvl::Ref<qvl::IObject>(m_layer).Detach();
        return 0;
    }

private:
    qvl::Ref<qvl::IObject> m_sender, m_layer;
};

}  // namespace shelltest
