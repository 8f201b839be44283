// The system's immutable text object and its factory.
#pragma once

#include <qvl/helpers/Singleton.h>
#include <qvl/interfaces/IString.h>

#include <string>

namespace qvl {

class String : public IString, public IEquatable, public ICloneable, public ObjectImpl {
public:
    explicit String(const char* text) : m_text(text != nullptr ? text : "") {}
    explicit String(std::string text) : m_text(std::move(text)) {}

    QVL_IMPLEMENT_OBJECT(String)
    int QueryInterface(const char* id, void** out) override;

    const char* GetString() override { return m_text.c_str(); }
    int GetLength() override { return static_cast<int>(m_text.size()); }
    bool Equals(IObject* other) override;
    int Clone(IObject** out) override;

    // A new string with one reference for the caller.
    static IString* Create(const std::string& text);

private:
    std::string m_text;
};

class StringFactory : public IStringFactory, public Singleton<StringFactory, IStringFactory>, public ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(StringFactory)
    int QueryInterface(const char* id, void** out) override;
    using IStringFactory::CreateString;
    int CreateString(const char* text, IString** out) override;
};

}  // namespace qvl
