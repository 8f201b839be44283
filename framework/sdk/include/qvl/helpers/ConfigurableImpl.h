// The receiving side of IConfigurable: keeps the export's configuration.
#pragma once

#include <qvl/interfaces/IPlugin.h>

namespace qvl {

template <class T>
class ConfigurableImpl {
public:
    virtual ~ConfigurableImpl() = default;
    virtual int OnConfigChanged(IConfig* config) { return STATUS_OK; }

    int SetConfig(IConfig* config)
    {
        QVL_RETURN_EPOINTER_IF_NULL_AT(config, "qvl/Helpers/ConfigurableImpl", 34);
        m_config = config;
        return OnConfigChanged(config);
    }

    static Ref<IConfig> GetConfig()
    {
        Ref<T> instance;
        T::GetInstance(&instance);
        QVL_RETURN_NULL_IF_AT(!instance, "qvl/Helpers/ConfigurableImpl", 24);
        return instance->ConfigurableImpl<T>::m_config;
    }

private:
    Ref<IConfig> m_config;
};

}  // namespace qvl

// Forwards the IConfigurable slot to ConfigurableImpl<Class>.
#define QVL_IMPLEMENT_CONFIGURABLE(Class)                                                                              \
    int SetConfig(::qvl::IConfig* config) override { return ::qvl::ConfigurableImpl<Class>::SetConfig(config); }
