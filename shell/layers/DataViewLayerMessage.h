// The argument of the layer events of views and tabs: who raised the event
// and which layers it concerns.
#pragma once

#include <vk/client/IDataViewLayer.h>

#include <qvl/ObjectImpl.h>

class CDataViewLayerMessage : public vk::IDataViewLayerMessage1, public qvl::ObjectImpl {
public:
    // One layer: a new collection holding it.
    CDataViewLayerMessage(qvl::IObject* sender, vk::IDataViewLayer* layer);
    // A collection of layers, kept as it is (later changes show through);
    // anything else gives an empty collection.
    CDataViewLayerMessage(qvl::IObject* sender, qvl::IObject* layers);
    virtual ~CDataViewLayerMessage();

    QVL_IMPLEMENT_OBJECT(CDataViewLayerMessage)
    int QueryInterface(const char* id, void** out) override;

    int GetSender(qvl::IObject** out) override;
    int GetLayer(qvl::IObject** out) override;
    int GetLayers(qvl::ICollection2** out) override;

private:
    qvl::Ref<qvl::IObject> m_sender;
    qvl::Ref<qvl::ICollection2> m_layers;
};
