// Creator of local storage data servers, and holder of the imports they use.
#pragma once

#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/QVLPluginImpl.h>
#include <qvl/helpers/Singleton.h>

class CLocalStorageDataServerFactory3 : public qvl::IFactory,
                                        public qvl::IImportsContainer,
                                        public qvl::IQVLPlugin,
                                        public qvl::Singleton<CLocalStorageDataServerFactory3, qvl::IFactory>,
                                        public qvl::ImportsContainerImpl<CLocalStorageDataServerFactory3>,
                                        public qvl::QVLPluginImpl,
                                        public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CLocalStorageDataServerFactory3)
    QVL_IMPLEMENT_IMPORTS_CONTAINER(CLocalStorageDataServerFactory3)
    QVL_IMPLEMENT_QVLPLUGIN()
    int QueryInterface(const char* id, void** out) override;
    int CreateObject(qvl::IObject** out) override;
};
