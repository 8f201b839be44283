// Reads documents written by RapidJSONSerializer (and plain JSON objects):
// unwraps the envelope, undoes encryption and compression, and rebuilds
// nested objects through the deserializer factory of their "serid".
#pragma once

#include "FormatIdentifier.h"

#include <netvole/JsonEnvelope.h>

#include <qvl/helpers/UserDataContainer.h>
#include <qvl/ObjectImpl.h>
#include <qvl/interfaces/ISerializer.h>

#include <rapidjson/document.h>

#include <string>
#include <vector>

namespace netvole {

class RapidJSONDeserializer : public qvl::IDeserializer1,
                              public qvl::IStringDeserializer,
                              public qvl::ICompessableDeserializer,
                              public qvl::IDeserializerExtent,
                              public qvl::IUserDataContainer,
                              public qvl::UserDataContainerImpl,
                              public qvl::ObjectImpl {
public:
    // Deepest nesting of objects rebuilt through factories: each level
    // recurses through a factory, so data must not choose the depth freely.
    static constexpr size_t kMaxObjectDepth = 256;
    // A "Size" beyond zlib's greatest ratio is not the size of this payload.
    static constexpr uint64_t kMaxInflateRatio = netvole::kMaxInflateRatio;

    explicit RapidJSONDeserializer(qvl::IDeserializableCollection* collection);

    QVL_IMPLEMENT_OBJECT(RapidJSONDeserializer)
    QVL_IMPLEMENT_USER_DATA_CONTAINER()
    int QueryInterface(const char* id, void** out) override;

    int ReadBool(const char* name, bool* out) override;
    int ReadInt(const char* name, int32_t* out) override;
    int ReadLong(const char* name, int32_t* out) override;
    int ReadDouble(const char* name, double* out) override;
    int ReadString(const char* name, qvl::IString** out) override;
    int ReadObject(const char* name, qvl::IObject** out) override;
    int ReadObjectData(const char* name, qvl::IDeserializable* deserializer, qvl::IObject** out) override;
    int BeginArray(const char* name, int* count) override;
    int ReadBoolElement(bool* out) override;
    int ReadIntElement(int32_t* out) override;
    int ReadLongElement(int32_t* out) override;
    int ReadDoubleElement(double* out) override;
    int ReadStringElement(qvl::IString** out) override;
    int ReadObjectElement(qvl::IObject** out) override;
    int ReadObjectDataElement(qvl::IDeserializable* deserializer, qvl::IObject** out) override;
    int EndArray() override;
    int GetCurrentFormatId(qvl::IString** out) override;
    int GetCurrentFormatName(qvl::IString** out) override;
    int GetCurrentFormatVersion(qvl::IString** out) override;
    int GetDocumentSize(int64_t* out) override;

    int Load() override;
    int Reset() override;
    int SetString(qvl::IString* text) override;

    int SetKey(const char* key) override;

private:
    using Value = rapidjson::Value;
    struct OpenArray {
        const Value* array;
        const Value* previous;
        rapidjson::SizeType next;
    };

    // The member's value in the current object; null when there is none.
    const Value* Find(const char* name) const;
    // The member's value, or null (with the diagnostic) when it cannot be read.
    int Member(const char* name, const Value** out, int line);
    // The next element of the open array, advancing past it.
    int Element(const Value** out, int line);
    int ReadBoolValue(const Value& value, bool* out);
    int ReadIntValue(const Value& value, int32_t* out, int line);
    int ReadDoubleValue(const Value& value, double* out, int line);
    int ReadStringValue(const Value& value, qvl::IString** out, int line);
    int ReadObjectValue(const Value& value, qvl::IObject** out);
    int ReadObjectDataValue(const Value& value, qvl::IObject** out, qvl::IDeserializable* deserializer);
    int Unwrap(const Value& root);
    int FormatText(const std::string FormatIdentifier::*part, qvl::IString** out);
    static int MakeString(const char* text, size_t length, qvl::IString** out);

    qvl::Ref<qvl::IString> m_source;
    rapidjson::Document m_envelope;
    rapidjson::Document m_data;
    const Value* m_current = nullptr;
    std::vector<OpenArray> m_arrays;
    std::vector<FormatIdentifier> m_formats;
    size_t m_depth = 0;
    int64_t m_documentSize = 0;
    qvl::Ref<qvl::IDeserializableCollection> m_collection;
    std::string m_key;
};

}  // namespace netvole
