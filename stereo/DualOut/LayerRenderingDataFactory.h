// The exported factory of layer rendering data records.
#pragma once

#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/QVLPluginImpl.h>
#include <qvl/helpers/Singleton.h>
#include <qvl/interfaces/IString.h>

namespace stereoout {

// Each interface base is a separate subobject, so QueryInterface has to cast to the matching one
// and a plain cast of this will not do for a void pointer.
class CLayerRenderingDataFactory : public qvl::IFactory,
                                   public qvl::IImportsContainer,
                                   public qvl::IQVLPlugin,
                                   public qvl::Singleton<CLayerRenderingDataFactory, qvl::IFactory>,
                                   public qvl::ImportsContainerImpl<CLayerRenderingDataFactory>,
                                   public qvl::QVLPluginImpl,
                                   public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CLayerRenderingDataFactory)
    QVL_IMPLEMENT_IMPORTS_CONTAINER(CLayerRenderingDataFactory)
    QVL_IMPLEMENT_QVLPLUGIN()
    int QueryInterface(const char* id, void** out) override;

    // Stores a new record in *out with a reference that the caller must release.
    int CreateObject(qvl::IObject** out) override;
};

}  // namespace stereoout
