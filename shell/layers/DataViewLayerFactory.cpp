#include "DataViewLayerFactory.h"

#include "3DModelDataViewLayer.h"
#include "LayerImports.h"
#include "PictureDataViewLayer.h"
#include "StereoPictureDataViewLayer.h"
#include "VideoDataViewLayer.h"
#include "VideoStreamDataViewLayer.h"

#include <qvl/interfaces/ICollection.h>
#include <qvl/helpers/ExportProxy.h>
#include <qvl/interfaces/IPlugin.h>

namespace {

// Makes a layer of class L and runs its set-up with the item's interface I;
// a failed set-up drops the half-made layer.
template <class L, class I>
int MakeLayer(I* item, int (L::*setUp)(I*), qvl::Ref<vk::IDataViewLayer>* out)
{
    qvl::Ref<L> layer(new L());
    QVL_FORWARD_FAILURE((layer.Get()->*setUp)(item));
    *out = static_cast<vk::IDataViewLayer*>(static_cast<vk::IDataViewLayer6*>(layer.Get()));
    return qvl::STATUS_OK;
}

}  // namespace

int CDataViewLayerFactory::QueryInterface(const char* id, void** out)
{
    using vk::IDataViewLayerFactory1;
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<IDataViewLayerFactory1>(IDataViewLayerFactory1::IID(), this),
                                qvl::QueryPart<IDataViewLayerFactory1>(vk::IDataViewLayerFactory::IID(), this),
                                qvl::QueryPart<IDataViewLayerFactory1>(qvl::IObject::IID(), this),
                                qvl::QueryPart<IDataViewLayerFactory1>(qvl::IObjectBase::IID(), this)});
}

int CDataViewLayerFactory::CreateLayer(vk::IData* data, vk::IDataViewLayer** out)
{
    return CreateLayerEx(data, nullptr, out);
}

qvl::Ref<vk::IDataViewLayer> CDataViewLayerFactory::FromPluginFactories(vk::IData* data, qvl::IObject* options)
{
    qvl::Ref<qvl::ICollection> factories = shellcore::ImportCollection("ViewLayersFactories");
    for (int i = 0; factories && i < factories->GetCount(); ++i) {
        qvl::Ref<qvl::IExportProxy> proxy = factories->GetItemRef<qvl::IExportProxy>(i);
        const char* handled = proxy ? proxy->GetMetadataValue("interface") : nullptr;
        if (handled == nullptr)
            continue;
        if (!qvl::AnswersInterface(data, handled))
            continue;
        qvl::Ref<vk::IDataViewLayerFactory1> factory = qvl::ProvidedObject<vk::IDataViewLayerFactory1>(proxy.Get());
        if (!factory)
            continue;
        qvl::Ref<vk::IDataViewLayer> layer;
        if (factory->CreateLayerEx(data, options, layer.OutParam()) >= 0)
            return layer;
    }
    return qvl::Ref<vk::IDataViewLayer>();
}

int CDataViewLayerFactory::CreateLayerEx(vk::IData* data, qvl::IObject* options, vk::IDataViewLayer** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(data);
    qvl::Ref<vk::IDataViewLayer> layer = FromPluginFactories(data, options);
    if (!layer) {
        if (qvl::Ref<vk::ITriModel1> model = qvl::QueryRef<vk::ITriModel1>(data)) {
            QVL_FORWARD_FAILURE(MakeLayer(model.Get(), &C3DModelDataViewLayer::SetModel, &layer));
        } else if (qvl::Ref<vk::IVideoData> video = qvl::QueryRef<vk::IVideoData>(data)) {
            layer = static_cast<vk::IDataViewLayer6*>(new CVideoDataViewLayer(video.Get(), options));
        } else if (qvl::Ref<vk::IVideoStream> stream = qvl::QueryRef<vk::IVideoStream>(data)) {
            QVL_FORWARD_FAILURE(MakeLayer(stream.Get(), &CVideoStreamDataViewLayer::SetVideoStream, &layer));
        } else if (qvl::Ref<vk::IPictureData> picture = qvl::QueryRef<vk::IPictureData>(data)) {
            QVL_FORWARD_FAILURE(MakeLayer(picture.Get(), &CPictureDataViewLayer::SetPictureData, &layer));
        } else if (qvl::Ref<vk::IStereoImage1> stereo = qvl::QueryRef<vk::IStereoImage1>(data)) {
            QVL_FORWARD_FAILURE(MakeLayer(stereo.Get(), &CStereoPictureDataViewLayer::SetStereoImage, &layer));
        } else {
            return qvl::STATUS_FAIL;
        }
    }
    QVL_RETURN_EPOINTER_IF_NULL(layer.Get());
    if (out == nullptr)
        return qvl::STATUS_NULL_POINTER;
    *out = layer.Detach();
    return qvl::STATUS_OK;
}
