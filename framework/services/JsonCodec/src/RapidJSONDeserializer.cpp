#include "RapidJSONDeserializer.h"

#include "JSONSerializerFactory.h"
#include "JsonReader.h"

#include <netvole/JsonEnvelope.h>
#include <qvl/utils/TextEncoding.h>

#include <algorithm>
#include <cstring>
#include <iostream>

namespace netvole {

using namespace qvl;

namespace {
const char kSource[] = "Src/RapidJSONDeserializer";
const char kHeader[] = "RapidJSONDeserializer";

}  // namespace

RapidJSONDeserializer::RapidJSONDeserializer(IDeserializableCollection* collection) : m_collection(collection) {}

int RapidJSONDeserializer::QueryInterface(const char* id, void** out)
{
    return QueryFromTable(
        id, out,
        {QueryPart<IDeserializer1>(IDeserializer1::IID(), this), QueryPart<IDeserializer1>(IDeserializer::IID(), this),
         QueryPart<IStringDeserializer>(IStringDeserializer::IID(), this),
         QueryPart<ICompessableDeserializer>(ICompessableDeserializer::IID(), this),
         QueryPart<IDeserializerExtent>(IDeserializerExtent::IID(), this),
         QueryPart<IUserDataContainer>(IUserDataContainer::IID(), this),
         QueryPart<IStringDeserializer>(IObject::IID(), this), QueryPart<IDeserializer1>(IObjectBase::IID(), this)});
}

int RapidJSONDeserializer::MakeString(const char* text, size_t length, IString** out)
{
    Ref<IStringFactory> strings = CJSONSerializerFactory::Strings();
    QVL_RETURN_FAIL_IF_NULL_AT(strings, kSource, __LINE__);
    // A string ends at its first zero character: the text would come out cut
    // short, so it does not come out at all.
    if (std::memchr(text, '\0', length) != nullptr) {
        QVL_CHECK_LINE_("QVL_RETURN_FAIL_IF", kSource, __LINE__);
        std::cout << kHeader << ": a text that holds a zero character cannot be read as a string" << std::endl;
        return STATUS_FAIL;
    }
    strings->CreateString(std::string(text, length).c_str(), out);
    return STATUS_OK;
}

const RapidJSONDeserializer::Value* RapidJSONDeserializer::Find(const char* name) const
{
    if (m_current == nullptr || !m_current->IsObject())
        return nullptr;
    // First match in member order: a name written twice reads as the first.
    const size_t length = std::strlen(name);
    for (auto member = m_current->MemberBegin(); member != m_current->MemberEnd(); ++member)
        if (member->name.GetStringLength() == length && std::memcmp(member->name.GetString(), name, length) == 0)
            return &member->value;
    return nullptr;
}

int RapidJSONDeserializer::Member(const char* name, const Value** out, int line)
{
    QVL_RETURN_FAIL_IF_NULL_AT(m_current, kSource, line);
    const Value* found = Find(name);
    QVL_RETURN_FAIL_IF_AT(found == nullptr || found->IsNull(), kSource, line);
    *out = found;
    return STATUS_OK;
}

int RapidJSONDeserializer::Element(const Value** out, int line)
{
    QVL_RETURN_FAIL_IF_NULL_AT(m_current, kSource, line);
    QVL_RETURN_FAIL_IF_AT(m_arrays.empty() || m_arrays.back().array != m_current, kSource, line);
    OpenArray& open = m_arrays.back();
    QVL_RETURN_FAIL_IF_AT(open.next >= open.array->Size(), kSource, line);
    const Value& element = (*open.array)[open.next++];
    QVL_RETURN_FAIL_IF_AT(element.IsNull(), kSource, line);
    *out = &element;
    return STATUS_OK;
}

int RapidJSONDeserializer::ReadBoolValue(const Value& value, bool* out)
{
    *out = value.IsTrue();
    return STATUS_OK;
}

int RapidJSONDeserializer::ReadIntValue(const Value& value, int32_t* out, int line)
{
    QVL_RETURN_FAIL_IF_AT(!value.IsInt(), kSource, line);
    *out = value.GetInt();
    return STATUS_OK;
}

int RapidJSONDeserializer::ReadDoubleValue(const Value& value, double* out, int line)
{
    QVL_RETURN_FAIL_IF_AT(!value.IsNumber(), kSource, line);
    *out = value.GetDouble();
    return STATUS_OK;
}

int RapidJSONDeserializer::ReadStringValue(const Value& value, IString** out, int line)
{
    QVL_RETURN_FAIL_IF_AT(!value.IsString(), kSource, line);
    return MakeString(value.GetString(), value.GetStringLength(), out);
}

#define QVL_NAMED_READ_(Reader, ...)                                                                                   \
    QVL_RETURN_EPOINTER_IF_NULL_AT(name, kSource, __LINE__);                                                           \
    QVL_RETURN_EPOINTER_IF_NULL_AT(out, kSource, __LINE__);                                                            \
    const Value* value = nullptr;                                                                                      \
    if (const int found = Member(name, &value, __LINE__); found < 0)                                                   \
        return found;                                                                                                  \
    return Reader(*value, out, ##__VA_ARGS__)

#define QVL_ELEMENT_READ_(Reader, ...)                                                                                 \
    QVL_RETURN_EPOINTER_IF_NULL_AT(out, kSource, __LINE__);                                                            \
    const Value* value = nullptr;                                                                                      \
    if (const int found = Element(&value, __LINE__); found < 0)                                                        \
        return found;                                                                                                  \
    return Reader(*value, out, ##__VA_ARGS__)

int RapidJSONDeserializer::ReadBool(const char* name, bool* out) { QVL_NAMED_READ_(ReadBoolValue); }
int RapidJSONDeserializer::ReadInt(const char* name, int32_t* out) { QVL_NAMED_READ_(ReadIntValue, __LINE__); }
int RapidJSONDeserializer::ReadLong(const char* name, int32_t* out) { QVL_NAMED_READ_(ReadIntValue, __LINE__); }
int RapidJSONDeserializer::ReadDouble(const char* name, double* out) { QVL_NAMED_READ_(ReadDoubleValue, __LINE__); }
int RapidJSONDeserializer::ReadString(const char* name, IString** out) { QVL_NAMED_READ_(ReadStringValue, __LINE__); }
int RapidJSONDeserializer::ReadObject(const char* name, IObject** out) { QVL_NAMED_READ_(ReadObjectValue); }

int RapidJSONDeserializer::ReadBoolElement(bool* out) { QVL_ELEMENT_READ_(ReadBoolValue); }
int RapidJSONDeserializer::ReadIntElement(int32_t* out) { QVL_ELEMENT_READ_(ReadIntValue, __LINE__); }
int RapidJSONDeserializer::ReadLongElement(int32_t* out) { QVL_ELEMENT_READ_(ReadIntValue, __LINE__); }
int RapidJSONDeserializer::ReadDoubleElement(double* out) { QVL_ELEMENT_READ_(ReadDoubleValue, __LINE__); }
int RapidJSONDeserializer::ReadStringElement(IString** out) { QVL_ELEMENT_READ_(ReadStringValue, __LINE__); }
int RapidJSONDeserializer::ReadObjectElement(IObject** out) { QVL_ELEMENT_READ_(ReadObjectValue); }

int RapidJSONDeserializer::ReadObjectData(const char* name, IDeserializable* deserializer, IObject** out)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(deserializer, kSource, __LINE__);
    QVL_NAMED_READ_(ReadObjectDataValue, deserializer);
}

int RapidJSONDeserializer::ReadObjectDataElement(IDeserializable* deserializer, IObject** out)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(deserializer, kSource, __LINE__);
    QVL_ELEMENT_READ_(ReadObjectDataValue, deserializer);
}

#undef QVL_NAMED_READ_
#undef QVL_ELEMENT_READ_

// A nested object is read with the element (or member) as the read position;
// afterwards the position, the open arrays and the depth are put back as they
// were, however the nested read ended.
class NestedScope {
public:
    NestedScope(const rapidjson::Value*& current, size_t& depth, size_t openArrays)
        : m_current(current), m_previous(current), m_depth(depth), m_openArrays(openArrays)
    {
        ++m_depth;
    }
    template <class Arrays>
    void Restore(Arrays& arrays)
    {
        if (arrays.size() > m_openArrays)
            arrays.resize(m_openArrays);
    }
    ~NestedScope()
    {
        m_current = m_previous;
        --m_depth;
    }

private:
    const rapidjson::Value*& m_current;
    const rapidjson::Value* m_previous;
    size_t& m_depth;
    size_t m_openArrays;
};

int RapidJSONDeserializer::ReadObjectValue(const Value& value, IObject** out)
{
    QVL_RETURN_FAIL_IF_AT(m_depth >= kMaxObjectDepth, kSource, __LINE__);
    NestedScope scope(m_current, m_depth, m_arrays.size());
    m_current = &value;
    Ref<IString> id;
    QVL_RETURN_FAIL_IF_FAILED_AT(ReadString("serid", id.OutParam()), kSource, __LINE__);
    QVL_RETURN_FAIL_IF_NULL_AT(id, kSource, __LINE__);
    QVL_RETURN_FAIL_IF_NULL_AT(m_collection, kSource, __LINE__);
    Ref<IDeserializable> factory;
    QVL_RETURN_FAIL_IF_FAILED_AT(m_collection->GetDeserializer(id->GetString(), factory.OutParam()), kSource, __LINE__);
    QVL_RETURN_FAIL_IF_NULL_AT(factory, kSource, __LINE__);
    m_formats.emplace_back(id->GetString());
    const int result = factory->Deserialize(this, out);
    m_formats.pop_back();
    scope.Restore(m_arrays);
    QVL_RETURN_FAIL_IF_FAILED_AT(result, kSource, __LINE__);
    return STATUS_OK;
}

int RapidJSONDeserializer::ReadObjectDataValue(const Value& value, IObject** out, IDeserializable* deserializer)
{
    QVL_RETURN_FAIL_IF_AT(m_depth >= kMaxObjectDepth, kSource, __LINE__);
    NestedScope scope(m_current, m_depth, m_arrays.size());
    m_current = &value;
    const int result = deserializer->Deserialize(this, out);
    scope.Restore(m_arrays);
    QVL_RETURN_FAIL_IF_FAILED_AT(result, kSource, __LINE__);
    return STATUS_OK;
}

int RapidJSONDeserializer::BeginArray(const char* name, int* count)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(name, kSource, __LINE__);
    if (count == nullptr)
        return STATUS_NULL_POINTER;
    if (m_current == nullptr || !m_current->IsObject())
        return STATUS_FAIL;
    auto member = m_current->FindMember(name);
    if (member == m_current->MemberEnd() || !member->value.IsArray())
        return STATUS_FAIL;
    m_arrays.push_back(OpenArray{&member->value, m_current, 0});
    m_current = &member->value;
    *count = static_cast<int>(member->value.Size());
    return STATUS_OK;
}

int RapidJSONDeserializer::GetDocumentSize(int64_t* out)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(out, kSource, __LINE__);
    *out = m_documentSize;
    return STATUS_OK;
}

int RapidJSONDeserializer::EndArray()
{
    QVL_RETURN_FAIL_IF_AT(m_arrays.empty(), kSource, __LINE__);
    m_current = m_arrays.back().previous;
    m_arrays.pop_back();
    return STATUS_OK;
}

int RapidJSONDeserializer::FormatText(const std::string FormatIdentifier::*part, IString** out)
{
    if (out == nullptr)
        return STATUS_NULL_POINTER;
    if (m_formats.empty())
        return STATUS_FAIL;
    const std::string& text = m_formats.back().*part;
    return MakeString(text.data(), text.size(), out);
}

int RapidJSONDeserializer::GetCurrentFormatId(IString** out) { return FormatText(&FormatIdentifier::text, out); }
int RapidJSONDeserializer::GetCurrentFormatName(IString** out) { return FormatText(&FormatIdentifier::name, out); }
int RapidJSONDeserializer::GetCurrentFormatVersion(IString** out)
{
    return FormatText(&FormatIdentifier::version, out);
}

int RapidJSONDeserializer::Reset()
{
    m_current = nullptr;
    m_arrays.clear();
    m_formats.clear();
    m_documentSize = 0;
    return STATUS_OK;
}

int RapidJSONDeserializer::SetString(IString* text)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(text, kHeader, __LINE__);
    m_source = text;
    return STATUS_OK;
}

int RapidJSONDeserializer::SetKey(const char* key)
{
    QVL_CHECK_PRECOND_AT(key != nullptr, kHeader, __LINE__);
    m_key = key;
    return STATUS_OK;
}

int RapidJSONDeserializer::Load()
{
    Reset();
    QVL_RETURN_FAIL_IF_NULL_AT(m_source, kSource, __LINE__);
    const char* text = m_source->GetString();
    if (text == nullptr)
        return STATUS_FAIL;
    m_documentSize = static_cast<int64_t>(std::strlen(text));
    if (!ParseJson(m_envelope, text, static_cast<size_t>(m_documentSize)) ||
        !(m_envelope.IsObject() || m_envelope.IsArray()))
        return STATUS_FAIL;
    if (m_envelope.IsArray()) {
        m_current = &m_envelope;
        return STATUS_OK;
    }
    auto version = m_envelope.FindMember("FormatVer");
    if (version == m_envelope.MemberEnd() || version->value.IsNull()) {
        m_current = &m_envelope;  // a plain JSON object
        return STATUS_OK;
    }
    if (!version->value.IsString() || version->value.GetStringLength() != 3 ||
        std::memcmp(version->value.GetString(), "1.0", 3) != 0)
        return STATUS_FAIL;
    return Unwrap(m_envelope);
}

int RapidJSONDeserializer::Unwrap(const Value& root)
{
    auto flag = [&root](const char* name) {
        auto member = root.FindMember(name);
        return member != root.MemberEnd() && member->value.IsTrue();
    };
    const bool compressed = flag("Compressed");
    const bool encrypted = flag("Encrypted");
    auto data = root.FindMember("Data");
    if (data == root.MemberEnd() || data->value.IsNull())
        return STATUS_FAIL;
    if (!compressed && !encrypted) {
        m_current = &data->value;
        return STATUS_OK;
    }
    if (!data->value.IsString() || data->value.GetStringLength() == 0)
        return STATUS_FAIL;
    std::string bytes = Base64Decode(std::string(data->value.GetString(), data->value.GetStringLength()));
    if (encrypted) {
        QVL_RETURN_FAIL_IF_AT(m_key.empty(), kSource, __LINE__);
        bytes = Base64Decode(BlowfishDecryptFromHex(bytes, m_key, ECB));
    }
    if (compressed) {
        auto size = root.FindMember("Size");
        if (size == root.MemberEnd() || !size->value.IsUint())
            return STATUS_FAIL;
        const uint64_t expected = size->value.GetUint();
        // "Size" comes from the file or the peer: it may not ask for more
        // memory than this payload can possibly inflate to.
        if (bytes.empty() || expected > bytes.size() * kMaxInflateRatio + 64)
            return STATUS_FAIL;
        // Memory follows the output as it appears, never the claim alone.
        std::string inflated;
        if (!InflateExactly(bytes.data(), bytes.size(), expected, &inflated))
            return STATUS_FAIL;
        bytes.swap(inflated);
    }
    if (!ParseJson(m_data, bytes.data(), bytes.size()))
        return STATUS_FAIL;
    m_documentSize = std::max(m_documentSize, static_cast<int64_t>(bytes.size()));
    m_current = &m_data;
    return STATUS_OK;
}

}  // namespace netvole
