// The real JSON serializer with the two file link formats registered by
// serid, as the serializer's collection finds the plug-in's exports.
#pragma once

#include "FileLinkData.h"
#include "TabsWiring.h"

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
    }
    qvl::ISerializerFactory* Factory() { return static_cast<qvl::ISerializerFactory*>(json.Get()); }

    qvl::Ref<CDeserializableCollection> deserializers{new CDeserializableCollection};
    qvl::Ref<CJSONSerializerFactory> json = tabstest::Instance<CJSONSerializerFactory>();
};

}  // namespace sstest
