// A small in-memory serializer for the tests: a document tree written and
// read through ISerializer and IDeserializer, with objects rebuilt by the
// deserializer registered for their format identifier. It refuses a null
// object as the JSON serializer does, and can be told to fail a write.
#pragma once

#include <qvl/helpers/Ref.h>
#include <qvl/interfaces/ISerializer.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace coretest {

struct Node {
    enum Kind { Bool, Int, Double, Text, Object, Array } kind = Object;
    bool flag = false;
    int number = 0;
    double real = 0;
    std::string text;  // also the "serid" of an object
    std::vector<std::pair<std::string, std::shared_ptr<Node>>> members;
    std::vector<std::shared_ptr<Node>> elements;

    const Node* Member(const std::string& name) const
    {
        for (auto& member : members)
            if (member.first == name)
                return member.second.get();
        return nullptr;
    }
    // A readable form for test expectations.
    std::string Dump() const;
};

class MemorySerializer : public qvl::ISerializer {
public:
    MemorySerializer() : m_root(std::make_shared<Node>()) { m_stack.push_back(m_root.get()); }
    QVL_IMPLEMENT_REFCOUNT(MemorySerializer)
    int QueryInterface(const char* id, void** out) override;

    int WriteBool(const char* name, bool value) override;
    int WriteInt(const char* name, int32_t value) override;
    int WriteLong(const char* name, int32_t value) override { return WriteInt(name, value); }
    int WriteDouble(const char* name, double value) override;
    int WriteString(const char* name, const char* value) override;
    int WriteObject(const char* name, qvl::IObject* object) override;
    int WriteObjectData(const char* name, qvl::IObject* object) override { return WriteObject(name, object); }
    int BeginArray(const char* name) override;
    int WriteBoolElement(bool value) override;
    int WriteIntElement(int32_t value) override;
    int WriteLongElement(int32_t value) override { return WriteIntElement(value); }
    int WriteDoubleElement(double value) override;
    int WriteStringElement(const char* value) override;
    int WriteObjectElement(qvl::IObject* object) override;
    int WriteObjectDataElement(qvl::IObject* object) override { return WriteObjectElement(object); }
    int EndArray() override;

    const Node& Root() const { return *m_root; }
    std::shared_ptr<Node> RootNode() const { return m_root; }
    // The write with this number (counting from 1) fails with -1.
    int failAt = 0;

private:
    int Put(const char* name, std::shared_ptr<Node> node);
    int Element(std::shared_ptr<Node> node);
    int Count() { return ++m_writes == failAt ? -1 : 0; }
    int Fill(Node& node, qvl::IObject* object);

    std::shared_ptr<Node> m_root;
    std::vector<Node*> m_stack;
    int m_writes = 0;
};

class MemoryDeserializer : public qvl::IDeserializer {
public:
    MemoryDeserializer(std::shared_ptr<Node> root, std::map<std::string, qvl::IDeserializable*> readers)
        : m_root(std::move(root)), m_readers(std::move(readers))
    {
        m_objects.push_back(m_root.get());
    }
    QVL_IMPLEMENT_REFCOUNT(MemoryDeserializer)
    int QueryInterface(const char* id, void** out) override;

    int ReadBool(const char* name, bool* out) override;
    int ReadInt(const char* name, int32_t* out) override;
    int ReadLong(const char* name, int32_t* out) override { return ReadInt(name, out); }
    int ReadDouble(const char* name, double* out) override;
    int ReadString(const char* name, qvl::IString** out) override;
    int ReadObject(const char* name, qvl::IObject** out) override;
    int ReadObjectData(const char*, qvl::IDeserializable*, qvl::IObject**) override { return -2; }
    int BeginArray(const char* name, int* count) override;
    int ReadBoolElement(bool* out) override;
    int ReadIntElement(int32_t* out) override;
    int ReadLongElement(int32_t* out) override { return ReadIntElement(out); }
    int ReadDoubleElement(double* out) override;
    int ReadStringElement(qvl::IString** out) override;
    int ReadObjectElement(qvl::IObject** out) override;
    int ReadObjectDataElement(qvl::IDeserializable*, qvl::IObject**) override { return -2; }
    int EndArray() override;

private:
    const Node* Find(const char* name, Node::Kind kind) const;
    const Node* Next(Node::Kind kind);
    int Rebuild(const Node* node, qvl::IObject** out);

    std::shared_ptr<Node> m_root;
    std::map<std::string, qvl::IDeserializable*> m_readers;
    std::vector<const Node*> m_objects;
    struct Cursor {
        const Node* array;
        size_t next;
    };
    std::vector<Cursor> m_arrays;
};

}  // namespace coretest
