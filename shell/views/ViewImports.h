// The application host's imports that views use, and the log stream that
// names its own scope. Every line ShellFrame logs carries the host's
// identifier as its source.
#pragma once

#include "Application.h"

#include <config/IConfig.h>
#include <qvl/interfaces/ICollection.h>
#include <qvl/interfaces/ISerializer.h>
#include <qvl/interfaces/ISimpleMap.h>
#include <qvl/interfaces/IVariant.h>

namespace viewimports {

inline qvl::Ref<qvl::IVariantFactory> Variants()
{
    return CApplication::GetImport<qvl::IVariantFactory>("VariantFactory");
}
inline qvl::Ref<qvl::IStringFactory> Strings()
{
    return CApplication::GetImport<qvl::IStringFactory>("StringFactory");
}
inline qvl::Ref<qvl::ISerializerFactory> Serializers()
{
    return CApplication::GetImport<qvl::ISerializerFactory>("SerializerFactory");
}

// A new empty collection, or null.
inline qvl::Ref<qvl::ICollection> NewCollection()
{
    qvl::Ref<qvl::ICollectionFactory> factory = CApplication::GetImport<qvl::ICollectionFactory>("Collection");
    qvl::Ref<qvl::ICollection> created;
    if (factory)
        factory->CreateCollection(created.OutParam());
    return created;
}

inline qvl::Ref<qvl::ISimpleMap> NewSimpleMap()
{
    qvl::Ref<qvl::IFactory> factory = CApplication::GetImport<qvl::IFactory>("SimpleMapFactory");
    return factory ? factory->CreateRef<qvl::ISimpleMap>() : qvl::Ref<qvl::ISimpleMap>();
}

inline qvl::Ref<config::IConfig1> AppConfig()
{
    qvl::Ref<config::IConfigFactory> factory = CApplication::GetImport<config::IConfigFactory>("ConfigFactory");
    qvl::Ref<config::IConfig1> config;
    if (factory)
        factory->GetAppConfig(config.OutParam());
    return config;
}

}  // namespace viewimports

// A log line of the given level with an explicit scope.
#define SHELL_VIEW_LOG(level, scope)                                                               \
    ::qvl::internal::LogStream<CApplication>("Main", level, std::string(scope), __FILE__, __LINE__).Stream()
