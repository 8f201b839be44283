// The argument of layer events: the view that raised them and the layers
// concerned (shared when the caller hands a collection, so later changes to
// it show through the message).
#pragma once

#include <vk/client/IDataViewLayer.h>

#include <qvl/helpers/Ref.h>
#include <qvl/ObjectImpl.h>

class CDataViewLayerMessage : public vk::IDataViewLayerMessage1, public qvl::ObjectImpl {
public:
    CDataViewLayerMessage(qvl::IObject* sender, vk::IDataViewLayer* layer);
    CDataViewLayerMessage(qvl::IObject* sender, qvl::IObject* layers);

    QVL_IMPLEMENT_OBJECT(CDataViewLayerMessage)
    int QueryInterface(const char* id, void** out) override;

    int GetSender(qvl::IObject** out) override;
    int GetLayer(qvl::IObject** out) override;
    int GetLayers(qvl::ICollection2** out) override;

private:
    qvl::Ref<qvl::IObject> m_sender;
    qvl::Ref<qvl::ICollection2> m_layers;
};
