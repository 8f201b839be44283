#include "RapidJSONSerializer.h"

#include "JSONSerializerFactory.h"

#include <qvl/utils/TextEncoding.h>

#include <zlib.h>

#include <cmath>
#include <cstring>
#include <iostream>
#include <limits>

namespace netvole {

using namespace qvl;

namespace {
const char kSource[] = "Src/RapidJSONSerializer";
const char kHeader[] = "RapidJSONSerializer";

// JSON has no number for an infinity or a NaN, and the null that a writer
// could put in its place reads back as no number at all: a document that
// holds one would not read back. The value is given and has no place, so
// the document is not written, and the reason says which value it was.
std::string NoNumber(double value)
{
    const char* text = std::isnan(value) ? "nan" : value > 0 ? "inf" : "-inf";
    return std::string("holds ") + text + ", for which JSON has no number";
}

}  // namespace

RapidJSONSerializer::RapidJSONSerializer() : m_writer(m_buffer) {}

int RapidJSONSerializer::QueryInterface(const char* id, void** out)
{
    return QueryFromTable(
        id, out,
        {QueryPart<ISerializer>(ISerializer::IID(), this), QueryPart<IStringSerializer>(IStringSerializer::IID(), this),
         QueryPart<ICompessableSerializer>(ICompessableSerializer::IID(), this),
         QueryPart<IUserDataContainer>(IUserDataContainer::IID(), this),
         QueryPart<IStringSerializer>(IObject::IID(), this), QueryPart<ISerializer>(IObjectBase::IID(), this)});
}

// The write's check line, and the reason on a line of its own. A value that
// was given but has no place in the document (dropped) fails the document
// too: the first such reason stays, and Finish fails with it, as the text
// would lack what the caller wrote. Nothing given (a null text or object, an
// object that cannot be serialized) fails only its own write: callers leave
// out what they cannot write and keep the rest.
int RapidJSONSerializer::Refuse(int status, const char* check, int line, const std::string& reason, bool dropped)
{
    QVL_CHECK_LINE_(check, kSource, line);
    std::cout << kHeader << ": " << reason << std::endl;
    if (dropped && m_failure.empty())
        m_failure = reason;
    return status;
}

std::string RapidJSONSerializer::Misplaced(const std::string& what) const
{
    if (m_open.empty())
        return what + (m_finished ? " after the document was finished" : " before BeginDocument");
    if (m_open.back() == Open::ARRAY)
        return what + " inside an array, whose elements have no names";
    return what + " outside an array";
}

bool RapidJSONSerializer::CanAddMember(const char* name) const
{
    return name != nullptr && !m_open.empty() && m_open.back() == Open::OBJECT;
}

bool RapidJSONSerializer::CanAddElement() const { return !m_open.empty() && m_open.back() == Open::ARRAY; }

// Misuse (no document begun, a null name, an element outside an array)
// fails instead of writing somewhere unexpected.
int RapidJSONSerializer::BeginNamed(const char* name)
{
    if (name == nullptr)
        return Refuse(STATUS_NULL_POINTER, "QVL_RETURN_EPOINTER_IF_NULL", __LINE__, "a member without a name");
    if (!CanAddMember(name))
        return Refuse(STATUS_FAIL, "QVL_RETURN_FAIL_IF", __LINE__,
                      Misplaced("the member \"" + std::string(name) + "\""));
    m_writer.Key(name);
    return STATUS_OK;
}

int RapidJSONSerializer::BeginElement()
{
    if (!CanAddElement())
        return Refuse(STATUS_FAIL, "QVL_RETURN_FAIL_IF", __LINE__, Misplaced("an element"));
    return STATUS_OK;
}

void RapidJSONSerializer::CloseTo(size_t depth)
{
    while (m_open.size() > depth) {
        if (m_open.back() == Open::ARRAY)
            m_writer.EndArray();
        else
            m_writer.EndObject();
        m_open.pop_back();
    }
}

int RapidJSONSerializer::WriteBool(const char* name, bool value)
{
    QVL_FORWARD_FAILURE(BeginNamed(name));
    m_writer.Bool(value);
    return STATUS_OK;
}

int RapidJSONSerializer::WriteInt(const char* name, int32_t value)
{
    QVL_FORWARD_FAILURE(BeginNamed(name));
    m_writer.Int(value);
    return STATUS_OK;
}

int RapidJSONSerializer::WriteLong(const char* name, int32_t value) { return WriteInt(name, value); }

int RapidJSONSerializer::WriteDouble(const char* name, double value)
{
    if (!std::isfinite(value))
        return Refuse(STATUS_FAIL, "QVL_RETURN_FAIL_IF", __LINE__,
                      "the member \"" + std::string(name != nullptr ? name : "") + "\" " + NoNumber(value));
    QVL_FORWARD_FAILURE(BeginNamed(name));
    m_writer.Double(value);
    return STATUS_OK;
}

int RapidJSONSerializer::WriteString(const char* name, const char* value)
{
    if (value == nullptr)
        return Refuse(STATUS_NULL_POINTER, "QVL_RETURN_EPOINTER_IF_NULL", __LINE__,
                      "no text for the member \"" + std::string(name != nullptr ? name : "") + "\"", false);
    QVL_FORWARD_FAILURE(BeginNamed(name));
    m_writer.String(value);
    return STATUS_OK;
}

int RapidJSONSerializer::WriteBoolElement(bool value)
{
    QVL_FORWARD_FAILURE(BeginElement());
    m_writer.Bool(value);
    return STATUS_OK;
}

int RapidJSONSerializer::WriteIntElement(int32_t value)
{
    QVL_FORWARD_FAILURE(BeginElement());
    m_writer.Int(value);
    return STATUS_OK;
}

int RapidJSONSerializer::WriteLongElement(int32_t value) { return WriteIntElement(value); }

int RapidJSONSerializer::WriteDoubleElement(double value)
{
    if (!std::isfinite(value))
        return Refuse(STATUS_FAIL, "QVL_RETURN_FAIL_IF", __LINE__, "an element " + NoNumber(value));
    QVL_FORWARD_FAILURE(BeginElement());
    m_writer.Double(value);
    return STATUS_OK;
}

int RapidJSONSerializer::WriteStringElement(const char* value)
{
    if (value == nullptr)
        return Refuse(STATUS_NULL_POINTER, "QVL_RETURN_EPOINTER_IF_NULL", __LINE__, "no text for an element", false);
    QVL_FORWARD_FAILURE(BeginElement());
    m_writer.String(value);
    return STATUS_OK;
}

int RapidJSONSerializer::WriteInto(bool named, const char* name, IObject* object, bool withId)
{
    Ref<ISerializable> serializable = QueryRef<ISerializable>(object);
    QVL_RETURN_FAIL_IF_NULL_AT(serializable, kSource, __LINE__);
    if (named ? !CanAddMember(name) : !CanAddElement())
        return Refuse(
            STATUS_FAIL, "QVL_RETURN_FAIL_IF", __LINE__,
            Misplaced(named ? "the object \"" + std::string(name != nullptr ? name : "") + "\"" : "an object"));
    if (named)
        m_writer.Key(name);
    m_writer.StartObject();
    m_open.push_back(Open::OBJECT);
    // The object ends here whatever its members did, arrays it left open
    // with it; a failed object keeps the members written before the failure.
    struct Close {
        RapidJSONSerializer& self;
        size_t depth;
        ~Close() { self.CloseTo(depth); }
    } close{*this, m_open.size() - 1};
    if (withId) {
        Ref<IString> id;
        QVL_RETURN_FAIL_IF_FAILED_AT(serializable->GetFormatId(id.OutParam()), kSource, __LINE__);
        QVL_RETURN_FAIL_IF_NULL_AT(id, kSource, __LINE__);
        const char* text = id->GetString() != nullptr ? id->GetString() : "";
        // A zero character would cut the identifier short of its reader.
        if (id->GetLength() >= 0 && static_cast<size_t>(id->GetLength()) != std::strlen(text))
            return Refuse(STATUS_FAIL, "QVL_RETURN_FAIL_IF", __LINE__,
                          "the format identifier \"" + std::string(text) + "\" holds a zero character");
        QVL_RETURN_FAIL_IF_FAILED_AT(WriteString("serid", text), kSource, __LINE__);
    }
    QVL_RETURN_FAIL_IF_FAILED_AT(serializable->Serialize(this), kSource, __LINE__);
    return STATUS_OK;
}

int RapidJSONSerializer::WriteObject(const char* name, IObject* object)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(object, kSource, __LINE__);
    return WriteInto(true, name, object, true);
}

int RapidJSONSerializer::WriteObjectData(const char* name, IObject* object)
{
    if (name == nullptr)
        return Refuse(STATUS_NULL_POINTER, "QVL_RETURN_EPOINTER_IF_NULL", __LINE__, "a member without a name");
    QVL_RETURN_EPOINTER_IF_NULL_AT(object, kSource, __LINE__);
    return WriteInto(true, name, object, false);
}

int RapidJSONSerializer::WriteObjectElement(IObject* object)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(object, kSource, __LINE__);
    return WriteInto(false, nullptr, object, true);
}

int RapidJSONSerializer::WriteObjectDataElement(IObject* object)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(object, kSource, __LINE__);
    return WriteInto(false, nullptr, object, false);
}

int RapidJSONSerializer::BeginArray(const char* name)
{
    QVL_FORWARD_FAILURE(BeginNamed(name));
    m_writer.StartArray();
    m_open.push_back(Open::ARRAY);
    return STATUS_OK;
}

// Only the array open innermost can end: an object's members cannot close
// the array that holds the object.
int RapidJSONSerializer::EndArray()
{
    // Nothing of the document is lost with an end that has no array to end:
    // the document is still written.
    QVL_RETURN_FAIL_IF_AT(m_open.empty() || m_open.back() != Open::ARRAY, kSource, __LINE__);
    m_writer.EndArray();
    m_open.pop_back();
    return STATUS_OK;
}

int RapidJSONSerializer::BeginDocument()
{
    m_open.clear();
    m_buffer.Clear();
    m_writer.Reset(m_buffer);
    m_header = "{\"FormatVer\":\"1.0\"";
    if (m_compress)
        m_header += ",\"Compressed\":true";
    if (m_encrypt)
        m_header += ",\"Encrypted\":true";
    m_header += ",\"Data\":";
    // A plain document is written in place behind its head; a compressed
    // one keeps Data's text apart, to be transformed at Finish.
    if (m_compress || m_encrypt) {
        m_dataStart = 0;
    } else {
        std::copy(m_header.begin(), m_header.end(), m_buffer.Push(m_header.size()));
        m_dataStart = m_header.size();
    }
    m_writer.StartObject();
    m_open.push_back(Open::OBJECT);
    m_begun = true;
    m_finished = false;
    m_failure.clear();
    return STATUS_OK;
}

std::string RapidJSONSerializer::DataText()
{
    return std::string(m_buffer.GetString() + m_dataStart, m_buffer.GetSize() - m_dataStart);
}

int RapidJSONSerializer::Finish()
{
    QVL_RETURN_FAIL_IF_AT(!m_begun, kSource, __LINE__);
    if (m_finished)
        return STATUS_OK;
    if (!m_failure.empty()) {
        QVL_CHECK_LINE_("QVL_RETURN_FAIL_IF", kSource, __LINE__);
        std::cout << kHeader << ": the document is not written: " << m_failure << std::endl;
        return STATUS_FAIL;
    }
    Ref<IStringFactory> strings = CJSONSerializerFactory::Strings();
    QVL_RETURN_FAIL_IF_NULL_AT(strings, kSource, __LINE__);
    const bool packed = m_compress || m_encrypt;
    QVL_RETURN_FAIL_IF_AT(packed && m_encrypt && m_key.empty(), kSource, __LINE__);
    CloseTo(0);
    std::string text;
    // A plain document written in place is handed over from the buffer.
    const char* result = nullptr;
    if (!packed) {
        if (m_dataStart != 0) {
            m_buffer.Put('}');
            result = m_buffer.GetString();
        } else {
            text = m_header + DataText() + '}';
        }
    } else {
        const size_t total = m_buffer.GetSize() - m_dataStart;
        uint32_t size = 0;
        if (m_compress) {
            QVL_RETURN_FAIL_IF_AT(total > std::numeric_limits<uint32_t>::max(), kSource, __LINE__);
            size = static_cast<uint32_t>(total);
        }
        text = m_header;
        text += '"';
        std::string bytes = DataText();
        if (m_compress) {
            uLongf packedLength = compressBound(static_cast<uLong>(bytes.size()));
            std::string deflated(packedLength, '\0');
            const int zresult = compress(reinterpret_cast<Bytef*>(&deflated[0]), &packedLength,
                                         reinterpret_cast<const Bytef*>(bytes.data()), bytes.size());
            QVL_RETURN_FAIL_IF_AT(zresult != Z_OK, kSource, __LINE__);
            deflated.resize(packedLength);
            bytes.swap(deflated);
        }
        if (m_encrypt)
            bytes = BlowfishEncryptToHex(Base64Encode(bytes), m_key, ECB);
        text += Base64Encode(bytes);
        text += '"';
        if (m_compress)
            text += ",\"Size\":" + std::to_string(size);
        text += '}';
    }
    m_finished = true;
    Ref<IString> output;
    strings->CreateString(result != nullptr ? result : text.c_str(), output.OutParam());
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
