// The JSON of the shell's states in tests: what a state wrote, parsed by an
// independent reader, and a state read back from a document with the given
// members.
#pragma once

#include <String.h>

#include <qvl/helpers/Ref.h>
#include <qvl/interfaces/ISerializer.h>
#include <qvl/utils/QVLSerializerUtils.h>

#include <rapidjson/document.h>

#include <gtest/gtest.h>

#include <string>

namespace shelltest {

inline rapidjson::Document WrittenState(qvl::IObject* object, qvl::ISerializerFactory* serializers)
{
    qvl::Ref<qvl::IString> text;
    EXPECT_EQ(QVLSerializerUtils::SerializeToString(object, serializers, text.OutParam()), 0);
    rapidjson::Document document;
    document.Parse(text ? text->GetString() : "{}");
    EXPECT_TRUE(document.IsObject());
    return document;
}

inline qvl::Ref<qvl::IObject> ReadState(const char* serid, const std::string& members,
                                        qvl::ISerializerFactory* serializers, int* result)
{
    const std::string text =
        std::string("{\"obj\":{\"serid\":\"") + serid + "\"" + (members.empty() ? "" : "," + members) + "}}";
    qvl::Ref<qvl::IString> string = qvl::Ref<qvl::IString>::Adopt(qvl::String::Create(text));
    qvl::Ref<qvl::IObject> object;
    *result = QVLSerializerUtils::DeserializeFromString(string.Get(), serializers, object.OutParam());
    return object;
}

// The object's members inside the serializer's envelope.
inline const rapidjson::Value& StateMembers(const rapidjson::Document& doc)
{
    return doc.HasMember("Data") ? doc["Data"]["obj"] : doc["obj"];
}

}  // namespace shelltest
