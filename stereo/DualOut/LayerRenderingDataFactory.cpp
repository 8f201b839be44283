/*
 * Makes layer rendering data records on demand and answers interface queries for the factory.
 * CreateObject gives each call a new record with one reference for the caller.
 */
#include "LayerRenderingDataFactory.h"

#include "LayerRenderingData.h"

namespace stereoout {

int CLayerRenderingDataFactory::QueryInterface(const char* id, void** out)
{
    // IObject and IObjectBase are answered through the IFactory base, so both ids give the same
    // pointer.
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<qvl::IFactory>(qvl::IFactory::IID(), this),
                                qvl::QueryPart<qvl::IImportsContainer>(qvl::IImportsContainer::IID(), this),
                                qvl::QueryPart<qvl::IQVLPlugin>(qvl::IQVLPlugin::IID(), this),
                                qvl::QueryPart<qvl::IQVLPlugin>(qvl::IConstQVLPlugin::IID(), this),
                                qvl::QueryPart<qvl::IFactory>(qvl::IObject::IID(), this),
                                qvl::QueryPart<qvl::IFactory>(qvl::IObjectBase::IID(), this)});
}

int CLayerRenderingDataFactory::CreateObject(qvl::IObject** out)
{
    qvl::Ref<CLayerRenderingData> record(new CLayerRenderingData());
    qvl::Ref<qvl::IObject> object = qvl::QueryRef<qvl::IObject>(static_cast<ILayerRenderingData1*>(record.Get()));
    QVL_RETURN_FAIL_IF_NULL(object);
    // Detach passes the reference to the caller; on a null out the local references release the
    // record.
    if (out == nullptr)
        return qvl::STATUS_NULL_POINTER;
    *out = object.Detach();
    return qvl::STATUS_OK;
}

}  // namespace stereoout
