// The exported serializer factory: a new JSON serializer or deserializer for
// each document.
#pragma once

#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/QVLPluginImpl.h>
#include <qvl/helpers/Singleton.h>
#include <qvl/interfaces/IPlugin.h>
#include <qvl/interfaces/ISerializer.h>

// Declares no data members of its own, so nothing set here carries over from one document to the
// next; what a document needs lives in the object created for it.
class CJSONSerializerFactory : public qvl::ISerializerFactory,
                               public qvl::IImportsContainer,
                               public qvl::Singleton<CJSONSerializerFactory, qvl::ISerializerFactory>,
                               public qvl::ImportsContainerImpl<CJSONSerializerFactory>,
                               public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CJSONSerializerFactory)
    QVL_IMPLEMENT_IMPORTS_CONTAINER(CJSONSerializerFactory)
    int QueryInterface(const char* id, void** out) override;

    int CreateSerializer(qvl::ISerializer** out) override;
    // The new deserializer receives whatever Deserializers() finds at that moment, so a change of
    // the import affects later deserializers.
    int CreateDeserializer(qvl::IDeserializer** out) override;

    // Imports, looked up at each use.
    static qvl::Ref<qvl::IStringFactory> Strings() { return GetImport<qvl::IStringFactory>("String"); }
    // The name must match the import's name in the plug-in's configuration.
    static qvl::Ref<qvl::IDeserializableCollection> Deserializers()
    {
        return GetImport<qvl::IDeserializableCollection>("DeserializersCollection");
    }
};
