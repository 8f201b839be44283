// The real JSON serializer with the two file link formats registered by
// serid, as the serializer's collection finds the plug-in's exports; it is
// the plug-in's serializer factory while this lives.
#pragma once

#include "FileLinkData.h"
#include "TabsWiring.h"

#include "CooperativeClientFactory.h"

#include <ProxyDouble.h>

namespace sstest {

struct LinkSerializers {
    LinkSerializers()
    {
        qvl::Ref<coop::CFileLinkDataDeserializer> links;
        coop::CFileLinkDataDeserializer::GetInstance(&links);
        qvl::Ref<coop::CSeparateFileLinkDataDeserializer> entries;
        coop::CSeparateFileLinkDataDeserializer::GetInstance(&entries);
        qvl::Ref<qvl::ICollection> exports(new qvl::Collection);
        exports->Add(qvl::Ref<shelltest::CProxy>(new shelltest::CProxy(static_cast<qvl::IDeserializable*>(links.Get()),
                                                                       {{"serid", coop::kFileLinkDataFormat}}))
                         .Get());
        exports->Add(
            qvl::Ref<shelltest::CProxy>(new shelltest::CProxy(static_cast<qvl::IDeserializable*>(entries.Get()),
                                                              {{"serid", coop::kSeparateFileLinkDataFormat}}))
                .Get());
        // The collection reads its exports from the shared instance, and
        // builds its index once: a fresh one builds it from these.
        tabstest::Instance<CDeserializableCollection>()->SetImport("Deserializers", exports.Get());
        svctest::SetImport(json.Get(), "String", svctest::Strings().Get());
        svctest::SetImport(json.Get(), "DeserializersCollection",
                           static_cast<qvl::IDeserializableCollection*>(deserializers.Get()));
        qvltest::SetImport(Records().Get(), "SerializerFactory", Factory());
    }
    ~LinkSerializers() { Records()->SetImport("SerializerFactory", nullptr); }
    LinkSerializers(const LinkSerializers&) = delete;
    LinkSerializers& operator=(const LinkSerializers&) = delete;
    qvl::ISerializerFactory* Factory() { return static_cast<qvl::ISerializerFactory*>(json.Get()); }
    // The factory that holds the plug-in's imports for the records and file
    // links compiled into it.
    static qvl::Ref<coop::CCooperativeClientFactory> Records()
    {
        qvl::Ref<coop::CCooperativeClientFactory> records;
        coop::CCooperativeClientFactory::GetInstance(&records);
        return records;
    }

    qvl::Ref<CDeserializableCollection> deserializers{new CDeserializableCollection};
    qvl::Ref<CJSONSerializerFactory> json = tabstest::Instance<CJSONSerializerFactory>();
};

}  // namespace sstest
