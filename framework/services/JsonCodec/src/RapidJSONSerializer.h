// Writes a tree of objects into one JSON document inside the envelope
// {"FormatVer":"1.0"[,"Compressed":true][,"Encrypted":true],"Data":...[,"Size":n]}.
#pragma once

#include <qvl/helpers/UserDataContainer.h>
#include <qvl/ObjectImpl.h>
#include <qvl/interfaces/ISerializer.h>

#include <rapidjson/document.h>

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
    using Value = rapidjson::Value;
    // Appends a member to the current object; null when there is none.
    Value* AddMember(const char* name, Value&& value);
    // Appends an element to the current array; null when no array is open.
    Value* AddElement(Value&& value);
    int WriteNamed(const char* name, Value&& value);
    int WriteElement(Value&& value);
    // Fills the fresh container with the object's members.
    int WriteInto(Value* container, qvl::IObject* object, bool withId);

    rapidjson::Document m_document;
    Value* m_current = nullptr;
    std::vector<Value*> m_arrayStack;
    qvl::Ref<qvl::IString> m_output;
    bool m_compress = true;
    bool m_encrypt = false;
    std::string m_key;
};

}  // namespace netvole
