// Reads of members that a document may leave out. The JSON reader reports
// every failed named read with a check line; for a member whose absence is
// normal the reader is asked first, and an absent member is answered with
// STATUS_KEY_ABSENT, the output left as it was and nothing printed. A reader
// that cannot tell reads as usual.
#pragma once

#include <qvl/Result.h>
#include <qvl/interfaces/ISerializer.h>

namespace qvl {

// True when the reader tells that its current object lacks the member (or
// holds null there).
inline bool LacksMember(IDeserializer* reader, const char* name)
{
    if (reader == nullptr || name == nullptr)
        return false;
    Ref<IDeserializerMembers> members = QueryRef<IDeserializerMembers>(reader);
    return members && members->FindMember(name) == STATUS_KEY_ABSENT;
}

inline int ReadOptionalBool(IDeserializer* reader, const char* name, bool* out)
{
    return LacksMember(reader, name) ? STATUS_KEY_ABSENT : reader->ReadBool(name, out);
}

inline int ReadOptionalInt(IDeserializer* reader, const char* name, int32_t* out)
{
    return LacksMember(reader, name) ? STATUS_KEY_ABSENT : reader->ReadInt(name, out);
}

inline int ReadOptionalString(IDeserializer* reader, const char* name, IString** out)
{
    return LacksMember(reader, name) ? STATUS_KEY_ABSENT : reader->ReadString(name, out);
}

inline int ReadOptionalObject(IDeserializer* reader, const char* name, IObject** out)
{
    return LacksMember(reader, name) ? STATUS_KEY_ABSENT : reader->ReadObject(name, out);
}

inline int ReadOptionalObjectData(IDeserializer* reader, const char* name, IDeserializable* deserializer, IObject** out)
{
    return LacksMember(reader, name) ? STATUS_KEY_ABSENT : reader->ReadObjectData(name, deserializer, out);
}

}  // namespace qvl
