#include "RapidJSONSerializer.h"

#include "CompactWriter.h"
#include "JSONSerializerFactory.h"

#include <qvl/utils/TextEncoding.h>

#include <zlib.h>

#include <limits>

namespace netvole {

using namespace qvl;

namespace {
const char kSource[] = "Src/RapidJSONSerializer";
const char kHeader[] = "RapidJSONSerializer";

std::string CompactText(const rapidjson::Value& value)
{
    rapidjson::StringBuffer buffer;
    CompactWriter writer(buffer);
    value.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

}  // namespace

RapidJSONSerializer::RapidJSONSerializer() { m_document.SetObject(); }

int RapidJSONSerializer::QueryInterface(const char* id, void** out)
{
    return QueryFromTable(
        id, out,
        {QueryPart<ISerializer>(ISerializer::IID(), this), QueryPart<IStringSerializer>(IStringSerializer::IID(), this),
         QueryPart<ICompessableSerializer>(ICompessableSerializer::IID(), this),
         QueryPart<IUserDataContainer>(IUserDataContainer::IID(), this),
         QueryPart<IStringSerializer>(IObject::IID(), this), QueryPart<ISerializer>(IObjectBase::IID(), this)});
}

RapidJSONSerializer::Value* RapidJSONSerializer::AddMember(const char* name, Value&& value)
{
    if (m_current == nullptr || !m_current->IsObject() || name == nullptr)
        return nullptr;
    auto& allocator = m_document.GetAllocator();
    m_current->AddMember(Value(name, allocator), value, allocator);
    return &(m_current->MemberEnd() - 1)->value;
}

RapidJSONSerializer::Value* RapidJSONSerializer::AddElement(Value&& value)
{
    if (m_current == nullptr || !m_current->IsArray() || m_arrayStack.empty())
        return nullptr;
    m_current->PushBack(value, m_document.GetAllocator());
    return &(*m_current)[m_current->Size() - 1];
}

// Misuse (no document begun, a null name, an element outside an array)
// fails instead of writing somewhere unexpected.
int RapidJSONSerializer::WriteNamed(const char* name, Value&& value)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(name, kSource, __LINE__);
    QVL_RETURN_FAIL_IF_NULL_AT(AddMember(name, std::move(value)), kSource, __LINE__);
    return STATUS_OK;
}

int RapidJSONSerializer::WriteElement(Value&& value)
{
    QVL_RETURN_FAIL_IF_NULL_AT(AddElement(std::move(value)), kSource, __LINE__);
    return STATUS_OK;
}

int RapidJSONSerializer::WriteBool(const char* name, bool value) { return WriteNamed(name, Value(value)); }
int RapidJSONSerializer::WriteInt(const char* name, int32_t value) { return WriteNamed(name, Value(value)); }
int RapidJSONSerializer::WriteLong(const char* name, int32_t value) { return WriteNamed(name, Value(value)); }
int RapidJSONSerializer::WriteDouble(const char* name, double value) { return WriteNamed(name, Value(value)); }

int RapidJSONSerializer::WriteString(const char* name, const char* value)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(value, kSource, __LINE__);
    return WriteNamed(name, Value(value, m_document.GetAllocator()));
}

int RapidJSONSerializer::WriteBoolElement(bool value) { return WriteElement(Value(value)); }
int RapidJSONSerializer::WriteIntElement(int32_t value) { return WriteElement(Value(value)); }
int RapidJSONSerializer::WriteLongElement(int32_t value) { return WriteElement(Value(value)); }
int RapidJSONSerializer::WriteDoubleElement(double value) { return WriteElement(Value(value)); }

int RapidJSONSerializer::WriteStringElement(const char* value)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(value, kSource, __LINE__);
    return WriteElement(Value(value, m_document.GetAllocator()));
}

int RapidJSONSerializer::WriteInto(Value* container, IObject* object, bool withId)
{
    Ref<ISerializable> serializable = QueryRef<ISerializable>(object);
    QVL_RETURN_FAIL_IF_NULL_AT(serializable, kSource, __LINE__);
    QVL_RETURN_FAIL_IF_NULL_AT(container, kSource, __LINE__);
    Value* remembered = m_current;
    m_current = container;
    struct Restore {
        Value*& current;
        Value* previous;
        ~Restore() { current = previous; }
    } restore{m_current, remembered};
    if (withId) {
        Ref<IString> id;
        QVL_RETURN_FAIL_IF_FAILED_AT(serializable->GetFormatId(id.OutParam()), kSource, __LINE__);
        QVL_RETURN_FAIL_IF_NULL_AT(id, kSource, __LINE__);
        const char* text = id->GetString();
        QVL_RETURN_FAIL_IF_FAILED_AT(WriteString("serid", text != nullptr ? text : ""), kSource, __LINE__);
    }
    QVL_RETURN_FAIL_IF_FAILED_AT(serializable->Serialize(this), kSource, __LINE__);
    return STATUS_OK;
}

int RapidJSONSerializer::WriteObject(const char* name, IObject* object)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(object, kSource, __LINE__);
    QVL_RETURN_FAIL_IF_NULL_AT(QueryRef<ISerializable>(object), kSource, __LINE__);
    return WriteInto(AddMember(name, Value(rapidjson::kObjectType)), object, true);
}

int RapidJSONSerializer::WriteObjectData(const char* name, IObject* object)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(name, kSource, __LINE__);
    QVL_RETURN_EPOINTER_IF_NULL_AT(object, kSource, __LINE__);
    QVL_RETURN_FAIL_IF_NULL_AT(QueryRef<ISerializable>(object), kSource, __LINE__);
    return WriteInto(AddMember(name, Value(rapidjson::kObjectType)), object, false);
}

int RapidJSONSerializer::WriteObjectElement(IObject* object)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(object, kSource, __LINE__);
    QVL_RETURN_FAIL_IF_NULL_AT(QueryRef<ISerializable>(object), kSource, __LINE__);
    return WriteInto(AddElement(Value(rapidjson::kObjectType)), object, true);
}

int RapidJSONSerializer::WriteObjectDataElement(IObject* object)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(object, kSource, __LINE__);
    QVL_RETURN_FAIL_IF_NULL_AT(QueryRef<ISerializable>(object), kSource, __LINE__);
    return WriteInto(AddElement(Value(rapidjson::kObjectType)), object, false);
}

int RapidJSONSerializer::BeginArray(const char* name)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(name, kSource, __LINE__);
    Value* array = AddMember(name, Value(rapidjson::kArrayType));
    QVL_RETURN_FAIL_IF_NULL_AT(array, kSource, __LINE__);
    m_arrayStack.push_back(m_current);
    m_current = array;
    return STATUS_OK;
}

int RapidJSONSerializer::EndArray()
{
    QVL_RETURN_FAIL_IF_AT(m_arrayStack.empty(), kSource, __LINE__);
    m_current = m_arrayStack.back();
    m_arrayStack.pop_back();
    return STATUS_OK;
}

int RapidJSONSerializer::BeginDocument()
{
    auto& allocator = m_document.GetAllocator();
    m_document.SetObject();
    m_arrayStack.clear();
    m_document.AddMember("FormatVer", "1.0", allocator);
    if (m_compress)
        m_document.AddMember("Compressed", true, allocator);
    if (m_encrypt)
        m_document.AddMember("Encrypted", true, allocator);
    m_document.AddMember("Data", Value(rapidjson::kObjectType), allocator);
    m_current = &(m_document.MemberEnd() - 1)->value;
    return STATUS_OK;
}

int RapidJSONSerializer::Finish()
{
    auto data = m_document.FindMember("Data");
    QVL_RETURN_FAIL_IF_AT(data == m_document.MemberEnd(), kSource, __LINE__);
    if (m_compress || m_encrypt) {
        QVL_RETURN_FAIL_IF_AT(m_encrypt && m_key.empty(), kSource, __LINE__);
        std::string bytes = CompactText(data->value);
        uint32_t size = 0;
        if (m_compress) {
            QVL_RETURN_FAIL_IF_AT(bytes.size() > std::numeric_limits<uint32_t>::max(), kSource, __LINE__);
            size = static_cast<uint32_t>(bytes.size());
            uLongf packedLength = compressBound(static_cast<uLong>(bytes.size()));
            std::string packed(packedLength, '\0');
            const int zresult = compress(reinterpret_cast<Bytef*>(&packed[0]), &packedLength,
                                         reinterpret_cast<const Bytef*>(bytes.data()), bytes.size());
            QVL_RETURN_FAIL_IF_AT(zresult != Z_OK, kSource, __LINE__);
            packed.resize(packedLength);
            bytes.swap(packed);
        }
        if (m_encrypt)
            bytes = BlowfishEncryptToHex(Base64Encode(bytes), m_key, ECB);
        bytes = Base64Encode(bytes);
        // "Size" goes last; appending it moves the members, so Data is set first.
        data->value.SetString(bytes.data(), static_cast<rapidjson::SizeType>(bytes.size()), m_document.GetAllocator());
        m_current = nullptr;
        if (m_compress)
            m_document.AddMember("Size", Value(size), m_document.GetAllocator());
    }
    const std::string text = CompactText(m_document);
    Ref<IStringFactory> strings = CJSONSerializerFactory::Strings();
    QVL_RETURN_FAIL_IF_NULL_AT(strings, kSource, __LINE__);
    Ref<IString> output;
    strings->CreateString(text.c_str(), output.OutParam());
    m_output = output;
    return STATUS_OK;
}

int RapidJSONSerializer::GetString(IString** out)
{
    if (out == nullptr)
        return STATUS_NULL_POINTER;
    *out = m_output.Get();
    if (*out != nullptr)
        (*out)->AddRef();
    return STATUS_OK;
}

int RapidJSONSerializer::SetCompressed(bool compressed)
{
    m_compress = compressed;
    return STATUS_OK;
}

int RapidJSONSerializer::SetEncrypted(bool encrypted)
{
    m_encrypt = encrypted;
    return STATUS_OK;
}

int RapidJSONSerializer::SetKey(const char* key)
{
    QVL_CHECK_PRECOND_AT(key != nullptr, kHeader, __LINE__);
    m_key = key;
    return STATUS_OK;
}

}  // namespace netvole
