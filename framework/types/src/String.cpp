#include "String.h"

#include <cstring>

namespace qvl {

namespace {
constexpr const char* kFile = "Src/String";
}

int String::QueryInterface(const char* id, void** out)
{
    return QueryFromTable(id, out,
                          {QueryPart<IString>(IString::IID(), this), QueryPart<IString>(IObjectBase::IID(), this),
                           QueryPart<IEquatable>(IEquatable::IID(), this), QueryPart<IEquatable>(IObject::IID(), this),
                           QueryPart<ICloneable>(ICloneable::IID(), this)});
}

bool String::Equals(IObject* other)
{
    Ref<IString> text = QueryRef<IString>(other);
    QVL_RETURN_FALSE_IF_NULL_AT(text, kFile, 38);
    const char* chars = text->GetString();
    if (chars == nullptr)
        return false;
    size_t length = std::strlen(chars);
    return length == m_text.size() && std::memcmp(chars, m_text.data(), length) == 0;
}

int String::Clone(IObject** out)
{
    Ref<String> copy(new String(m_text));
    if (out == nullptr)
        return STATUS_NULL_POINTER;
    *out = static_cast<IString*>(copy.Get());
    (*out)->AddRef();
    return STATUS_OK;
}

IString* String::Create(const std::string& text)
{
    IString* s = new String(text);
    s->AddRef();
    return s;
}

int StringFactory::QueryInterface(const char* id, void** out)
{
    return QueryFromTable(
        id, out,
        {QueryPart<IStringFactory>(IStringFactory::IID(), this), QueryPart<IStringFactory>(IObjectBase::IID(), this)});
}

int StringFactory::CreateString(const char* text, IString** out)
{
    // A null text is read as an empty one.
    Ref<IString> created(new String(text));
    if (out == nullptr)
        return STATUS_NULL_POINTER;
    *out = created.Detach();
    return STATUS_OK;
}

}  // namespace qvl
