// The layer message that the tabs raise for layer changes in their views:
// the sending view and the layers concerned.
#pragma once

#include <vk/client/IDataViewLayer.h>

#include <qvl/Helpers/Ref.h>
#include <qvl/ObjectImpl.h>

class CTabLayerMessage : public vk::IDataViewLayerMessage1, public qvl::ObjectImpl {
public:
    // A message about one layer, or about a copy of the given layers.
    static qvl::Ref<CTabLayerMessage> ForLayer(qvl::IObject* sender, qvl::IObject* layer);
    static qvl::Ref<CTabLayerMessage> ForLayers(qvl::IObject* sender, qvl::ICollection* layers);

    QVL_IMPLEMENT_OBJECT(CTabLayerMessage)
    int QueryInterface(const char* id, void** out) override;
    int GetSender(qvl::IObject** out) override;
    int GetLayer(qvl::IObject** out) override;
    int GetLayers(qvl::ICollection2** out) override;

private:
    qvl::Ref<qvl::IObject> m_sender;
    qvl::Ref<qvl::ICollection2> m_layers;
};
