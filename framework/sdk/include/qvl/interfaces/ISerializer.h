// Serialisation interfaces: objects write themselves through ISerializer and
// are rebuilt through IDeserializer by the deserializer of their format.
#pragma once

#include <qvl/interfaces/IString.h>

namespace qvl {

struct ISerializer : IObjectBase {
    QVL_INTERFACE_ID("com.velquor.general.qvl.ISerializer/1.0")
    virtual int WriteBool(const char* name, bool value) = 0;
    virtual int WriteInt(const char* name, int32_t value) = 0;
    virtual int WriteLong(const char* name, int32_t value) = 0;
    virtual int WriteDouble(const char* name, double value) = 0;
    virtual int WriteString(const char* name, const char* value) = 0;
    virtual int WriteObject(const char* name, IObject* object) = 0;
    virtual int WriteObjectData(const char* name, IObject* object) = 0;
    virtual int BeginArray(const char* name) = 0;
    virtual int WriteBoolElement(bool value) = 0;
    virtual int WriteIntElement(int32_t value) = 0;
    virtual int WriteLongElement(int32_t value) = 0;
    virtual int WriteDoubleElement(double value) = 0;
    virtual int WriteStringElement(const char* value) = 0;
    virtual int WriteObjectElement(IObject* object) = 0;
    virtual int WriteObjectDataElement(IObject* object) = 0;
    virtual int EndArray() = 0;

protected:
    ~ISerializer() = default;
};

struct IDeserializable;

struct IDeserializer : IObjectBase {
    QVL_INTERFACE_ID("com.velquor.general.qvl.IDeserializer/1.0")
    virtual int ReadBool(const char* name, bool* out) = 0;
    virtual int ReadInt(const char* name, int32_t* out) = 0;
    virtual int ReadLong(const char* name, int32_t* out) = 0;
    virtual int ReadDouble(const char* name, double* out) = 0;
    virtual int ReadString(const char* name, IString** out) = 0;
    virtual int ReadObject(const char* name, IObject** out) = 0;
    // Rebuilds the member with the given deserializer, without its "serid".
    virtual int ReadObjectData(const char* name, IDeserializable* deserializer, IObject** out) = 0;
    virtual int BeginArray(const char* name, int* count) = 0;
    virtual int ReadBoolElement(bool* out) = 0;
    virtual int ReadIntElement(int32_t* out) = 0;
    virtual int ReadLongElement(int32_t* out) = 0;
    virtual int ReadDoubleElement(double* out) = 0;
    virtual int ReadStringElement(IString** out) = 0;
    virtual int ReadObjectElement(IObject** out) = 0;
    virtual int ReadObjectDataElement(IDeserializable* deserializer, IObject** out) = 0;
    virtual int EndArray() = 0;

protected:
    ~IDeserializer() = default;
};

// Adds what a deserializer factory may ask while it rebuilds an object read
// through its "serid": the identifier as the data gives it.
struct IDeserializer1 : IDeserializer {
    QVL_INTERFACE_ID("com.velquor.general.qvl.IDeserializer/1.1")
    virtual int GetCurrentFormatId(IString** out) = 0;
    virtual int GetCurrentFormatName(IString** out) = 0;
    virtual int GetCurrentFormatVersion(IString** out) = 0;

protected:
    ~IDeserializer1() = default;
};

// What a deserializer can tell of the document it reads. Factories bound the
// counts that the data gives by it, so that a short document cannot make
// them build items without end.
struct IDeserializerExtent : IObjectBase {
    QVL_INTERFACE_ID("com.velquor.general.qvl.IDeserializerExtent/1.0")
    // Bytes of the document's text as parsed (after inflating).
    virtual int GetDocumentSize(int64_t* out) = 0;

protected:
    ~IDeserializerExtent() = default;
};

struct ISerializable : IObjectBase {
    QVL_INTERFACE_ID("com.velquor.general.qvl.ISerializable/1.0")
    virtual int GetFormatId(IString** out) = 0;
    virtual int Serialize(ISerializer* serializer) = 0;

protected:
    ~ISerializable() = default;
};

struct IDeserializable : IObject {
    QVL_INTERFACE_ID("com.velquor.general.qvl.IDeserializable/1.0")
    virtual int GetFormatId(IString** out) = 0;
    virtual int Deserialize(IDeserializer* source, IObject** out) = 0;

protected:
    ~IDeserializable() = default;
};

struct IStringSerializer : IObject {
    QVL_INTERFACE_ID("com.velquor.general.qvl.IStringSerializer/1.0")
    virtual int BeginDocument() = 0;
    virtual int Finish() = 0;
    virtual int GetString(IString** out) = 0;

protected:
    ~IStringSerializer() = default;
};

struct IStringDeserializer : IObject {
    QVL_INTERFACE_ID("com.velquor.general.qvl.IStringDeserializer/1.0")
    // Parses the text given by SetString and unwraps its envelope.
    virtual int Load() = 0;
    // Forgets the read position.
    virtual int Reset() = 0;
    virtual int SetString(IString* text) = 0;

protected:
    ~IStringDeserializer() = default;
};

// The envelope switches of a serializer; set before BeginDocument.
struct ICompessableSerializer : IObject {
    QVL_INTERFACE_ID("com.velquor.general.qvl.ICompessableSerializer/1.0")
    virtual int SetCompressed(bool compressed) = 0;
    virtual int SetEncrypted(bool encrypted) = 0;
    virtual int SetKey(const char* key) = 0;

protected:
    ~ICompessableSerializer() = default;
};

struct ICompessableDeserializer : IObject {
    QVL_INTERFACE_ID("com.velquor.general.qvl.ICompessableDeserializer/1.0")
    virtual int SetKey(const char* key) = 0;

protected:
    ~ICompessableDeserializer() = default;
};

struct ISerializerFactory : IObject {
    QVL_INTERFACE_ID("com.velquor.general.qvl.ISerializerFactory/1.0")
    virtual int CreateSerializer(ISerializer** out) = 0;
    virtual int CreateDeserializer(IDeserializer** out) = 0;

protected:
    ~ISerializerFactory() = default;
};

// Finds the deserializer factory of a format identifier ("name/version").
struct IDeserializableCollection : IObject {
    QVL_INTERFACE_ID("com.velquor.general.qvl.IDeserializableCollection/1.0")
    virtual int GetDeserializer(const char* formatId, IDeserializable** out) = 0;

protected:
    ~IDeserializableCollection() = default;
};

}  // namespace qvl
