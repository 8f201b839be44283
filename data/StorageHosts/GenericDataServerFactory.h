// Creator of in-memory data servers, and holder of the imports they use.
#pragma once

#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/QVLPluginImpl.h>
#include <qvl/helpers/Singleton.h>

class CGenericDataServerFactory : public qvl::IFactory,
                                  public qvl::IImportsContainer,
                                  public qvl::IQVLPlugin,
                                  public qvl::Singleton<CGenericDataServerFactory, qvl::IFactory>,
                                  public qvl::ImportsContainerImpl<CGenericDataServerFactory>,
                                  public qvl::QVLPluginImpl,
                                  public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CGenericDataServerFactory)
    QVL_IMPLEMENT_IMPORTS_CONTAINER(CGenericDataServerFactory)
    QVL_IMPLEMENT_QVLPLUGIN()
    int QueryInterface(const char* id, void** out) override;
    int CreateObject(qvl::IObject** out) override;
};
