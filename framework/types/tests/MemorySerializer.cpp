#include "MemorySerializer.h"

#include "String.h"

#include <sstream>

using namespace qvl;

namespace coretest {

std::string Node::Dump() const
{
    std::ostringstream out;
    switch (kind) {
    case Bool:
        out << (flag ? "true" : "false");
        break;
    case Int:
        out << number;
        break;
    case Double:
        out << real;
        break;
    case Text:
        out << '"' << text << '"';
        break;
    case Object: {
        out << '{';
        if (!text.empty())
            out << "serid:" << text << (members.empty() ? "" : " ");
        for (size_t i = 0; i < members.size(); ++i)
            out << (i ? " " : "") << members[i].first << ':' << members[i].second->Dump();
        out << '}';
        break;
    }
    case Array: {
        out << '[';
        for (size_t i = 0; i < elements.size(); ++i)
            out << (i ? " " : "") << elements[i]->Dump();
        out << ']';
        break;
    }
    }
    return out.str();
}

int MemorySerializer::QueryInterface(const char* id, void** out)
{
    return QueryFromTable(id, out, {QueryEntry{ISerializer::IID(), this}, QueryEntry{IObjectBase::IID(), this}});
}

int MemorySerializer::Put(const char* name, std::shared_ptr<Node> node)
{
    if (Count() < 0)
        return -1;
    m_stack.back()->members.emplace_back(name != nullptr ? name : "", std::move(node));
    return 0;
}

int MemorySerializer::Element(std::shared_ptr<Node> node)
{
    if (Count() < 0)
        return -1;
    if (m_stack.back()->kind != Node::Array)
        return -1;
    m_stack.back()->elements.push_back(std::move(node));
    return 0;
}

int MemorySerializer::WriteBool(const char* name, bool value)
{
    auto node = std::make_shared<Node>();
    node->kind = Node::Bool;
    node->flag = value;
    return Put(name, node);
}

int MemorySerializer::WriteInt(const char* name, int32_t value)
{
    auto node = std::make_shared<Node>();
    node->kind = Node::Int;
    node->number = value;
    return Put(name, node);
}

int MemorySerializer::WriteDouble(const char* name, double value)
{
    auto node = std::make_shared<Node>();
    node->kind = Node::Double;
    node->real = value;
    return Put(name, node);
}

int MemorySerializer::WriteString(const char* name, const char* value)
{
    auto node = std::make_shared<Node>();
    node->kind = Node::Text;
    node->text = value != nullptr ? value : "";
    return Put(name, node);
}

int MemorySerializer::Fill(Node& node, IObject* object)
{
    Ref<ISerializable> serializable = QueryRef<ISerializable>(object);
    if (!serializable)
        return -1;
    Ref<IString> format;
    if (serializable->GetFormatId(format.OutParam()) < 0 || !format)
        return -1;
    node.text = format->GetString();
    m_stack.push_back(&node);
    const int result = serializable->Serialize(this);
    m_stack.pop_back();
    return result;
}

int MemorySerializer::WriteObject(const char* name, IObject* object)
{
    if (object == nullptr)
        return -4;
    auto node = std::make_shared<Node>();
    if (Put(name, node) < 0)
        return -1;
    return Fill(*node, object);
}

int MemorySerializer::BeginArray(const char* name)
{
    auto node = std::make_shared<Node>();
    node->kind = Node::Array;
    if (Put(name, node) < 0)
        return -1;
    m_stack.push_back(node.get());
    return 0;
}

int MemorySerializer::WriteBoolElement(bool value)
{
    auto node = std::make_shared<Node>();
    node->kind = Node::Bool;
    node->flag = value;
    return Element(node);
}

int MemorySerializer::WriteIntElement(int32_t value)
{
    auto node = std::make_shared<Node>();
    node->kind = Node::Int;
    node->number = value;
    return Element(node);
}

int MemorySerializer::WriteDoubleElement(double value)
{
    auto node = std::make_shared<Node>();
    node->kind = Node::Double;
    node->real = value;
    return Element(node);
}

int MemorySerializer::WriteStringElement(const char* value)
{
    auto node = std::make_shared<Node>();
    node->kind = Node::Text;
    node->text = value != nullptr ? value : "";
    return Element(node);
}

int MemorySerializer::WriteObjectElement(IObject* object)
{
    if (object == nullptr)
        return -4;
    auto node = std::make_shared<Node>();
    if (Element(node) < 0)
        return -1;
    return Fill(*node, object);
}

int MemorySerializer::EndArray()
{
    if (Count() < 0)
        return -1;
    if (m_stack.size() < 2 || m_stack.back()->kind != Node::Array)
        return -1;
    m_stack.pop_back();
    return 0;
}

int MemoryDeserializer::QueryInterface(const char* id, void** out)
{
    return QueryFromTable(id, out, {QueryEntry{IDeserializer::IID(), this}, QueryEntry{IObjectBase::IID(), this}});
}

const Node* MemoryDeserializer::Find(const char* name, Node::Kind kind) const
{
    if (name == nullptr)
        return nullptr;
    const Node* node = m_objects.back()->Member(name);
    return node != nullptr && node->kind == kind ? node : nullptr;
}

const Node* MemoryDeserializer::Next(Node::Kind kind)
{
    if (m_arrays.empty())
        return nullptr;
    Cursor& cursor = m_arrays.back();
    if (cursor.next >= cursor.array->elements.size())
        return nullptr;
    const Node* node = cursor.array->elements[cursor.next].get();
    if (node->kind != kind)
        return nullptr;
    ++cursor.next;
    return node;
}

int MemoryDeserializer::Rebuild(const Node* node, IObject** out)
{
    if (node == nullptr || out == nullptr)
        return -1;
    auto reader = m_readers.find(node->text);
    if (reader == m_readers.end())
        return -1;
    m_objects.push_back(node);
    const int result = reader->second->Deserialize(this, out);
    m_objects.pop_back();
    return result;
}

int MemoryDeserializer::ReadBool(const char* name, bool* out)
{
    const Node* node = Find(name, Node::Bool);
    if (node == nullptr)
        return -1;
    *out = node->flag;
    return 0;
}

int MemoryDeserializer::ReadInt(const char* name, int32_t* out)
{
    const Node* node = Find(name, Node::Int);
    if (node == nullptr)
        return -1;
    *out = node->number;
    return 0;
}

int MemoryDeserializer::ReadDouble(const char* name, double* out)
{
    const Node* node = Find(name, Node::Double);
    if (node == nullptr)
        return -1;
    *out = node->real;
    return 0;
}

int MemoryDeserializer::ReadString(const char* name, IString** out)
{
    const Node* node = Find(name, Node::Text);
    if (node == nullptr)
        return -1;
    *out = String::Create(node->text);
    return 0;
}

int MemoryDeserializer::ReadObject(const char* name, IObject** out)
{
    if (name == nullptr)
        return -4;
    return Rebuild(Find(name, Node::Object), out);
}

int MemoryDeserializer::BeginArray(const char* name, int* count)
{
    const Node* node = Find(name, Node::Array);
    if (node == nullptr)
        return -1;
    m_arrays.push_back(Cursor{node, 0});
    *count = static_cast<int>(node->elements.size());
    return 0;
}

int MemoryDeserializer::ReadBoolElement(bool* out)
{
    const Node* node = Next(Node::Bool);
    if (node == nullptr)
        return -1;
    *out = node->flag;
    return 0;
}

int MemoryDeserializer::ReadIntElement(int32_t* out)
{
    const Node* node = Next(Node::Int);
    if (node == nullptr)
        return -1;
    *out = node->number;
    return 0;
}

int MemoryDeserializer::ReadDoubleElement(double* out)
{
    const Node* node = Next(Node::Double);
    if (node == nullptr)
        return -1;
    *out = node->real;
    return 0;
}

int MemoryDeserializer::ReadStringElement(IString** out)
{
    const Node* node = Next(Node::Text);
    if (node == nullptr)
        return -1;
    *out = String::Create(node->text);
    return 0;
}

int MemoryDeserializer::ReadObjectElement(IObject** out)
{
    if (m_arrays.empty())
        return -1;
    return Rebuild(Next(Node::Object), out);
}

int MemoryDeserializer::EndArray()
{
    if (m_arrays.empty())
        return -1;
    m_arrays.pop_back();
    return 0;
}

}  // namespace coretest
