// Writes a tree of objects into one JSON document inside the envelope
// {"FormatVer":"1.0"[,"Compressed":true][,"Encrypted":true],"Data":...[,"Size":n]}.
// The text is written as the calls come, without a tree in between; a
// compressed or encrypted document's Data is transformed at Finish.
#pragma once

#include "CompactWriter.h"

#include <qvl/helpers/UserDataContainer.h>
#include <qvl/ObjectImpl.h>
#include <qvl/interfaces/ISerializer.h>

#include <string>
#include <vector>

namespace netvole {

class RapidJSONSerializer : public qvl::ISerializer,
                            public qvl::IStringSerializer,
                            public qvl::ICompessableSerializer,
                            public qvl::IUserDataContainer,
                            public qvl::UserDataContainerImpl,
                            public qvl::ObjectImpl {
public:
    RapidJSONSerializer();

    QVL_IMPLEMENT_OBJECT(RapidJSONSerializer)
    QVL_IMPLEMENT_USER_DATA_CONTAINER()
    int QueryInterface(const char* id, void** out) override;

    int WriteBool(const char* name, bool value) override;
    int WriteInt(const char* name, int32_t value) override;
    int WriteLong(const char* name, int32_t value) override;
    int WriteDouble(const char* name, double value) override;
    int WriteString(const char* name, const char* value) override;
    int WriteObject(const char* name, qvl::IObject* object) override;
    int WriteObjectData(const char* name, qvl::IObject* object) override;
    int BeginArray(const char* name) override;
    int WriteBoolElement(bool value) override;
    int WriteIntElement(int32_t value) override;
    int WriteLongElement(int32_t value) override;
    int WriteDoubleElement(double value) override;
    int WriteStringElement(const char* value) override;
    int WriteObjectElement(qvl::IObject* object) override;
    int WriteObjectDataElement(qvl::IObject* object) override;
    int EndArray() override;

    int BeginDocument() override;
    int Finish() override;
    int GetString(qvl::IString** out) override;

    int SetCompressed(bool compressed) override;
    int SetEncrypted(bool encrypted) override;
    int SetKey(const char* key) override;

private:
    // An object or array that is still open, innermost last; the Data
    // object is the first.
    enum class Open { OBJECT, ARRAY };

    // A write that cannot be made: its diagnostic, and the reason kept.
    int Refuse(int status, const char* check, int line, const std::string& reason, bool dropped = true);
    // Why `what` cannot be written where the writes stand.
    std::string Misplaced(const std::string& what) const;
    bool CanAddMember(const char* name) const;
    bool CanAddElement() const;
    // Writes the member's name, or checks that an element may follow.
    int BeginNamed(const char* name);
    int BeginElement();
    // Closes what is open until `depth` containers stay.
    void CloseTo(size_t depth);
    // Opens an object and fills it with the object's members.
    int WriteInto(bool named, const char* name, qvl::IObject* object, bool withId);
    // The Data object's whole text, once it is closed.
    std::string DataText();

    rapidjson::StringBuffer m_buffer;
    CompactWriter m_writer;
    std::vector<Open> m_open;
    std::string m_header;
    // Where Data's text starts in the buffer: after the envelope's head
    // unless Data is transformed at Finish.
    size_t m_dataStart = 0;
    bool m_begun = false;
    bool m_finished = false;
    // The first write of the document that could not be made.
    std::string m_failure;
    qvl::Ref<qvl::IString> m_output;
    bool m_compress = true;
    bool m_encrypt = false;
    std::string m_key;
};

}  // namespace netvole
