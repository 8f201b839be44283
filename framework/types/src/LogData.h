// One immutable log record, handed to the receivers of "MessageLogged".
#pragma once

#include <qvl/ObjectImpl.h>
#include <qvl/interfaces/ILogger.h>

#include <optional>
#include <string>

namespace qvl {

// All fields are const and set by the constructor, so what the getters return does not change
// during the record's life.
class CLogData : public ILogData, public ObjectImpl {
public:
    CLogData(const char* channel, int level, const char* source, const char* function, const char* file, int line,
             const char* message);

    QVL_IMPLEMENT_OBJECT(CLogData)
    int QueryInterface(const char* id, void** out) override;

    // The pointer leads into the record's own string; it is valid only while the record lives, so
    // a receiver that keeps the text longer must copy it or hold a reference.
    const char* GetChannel() override { return Text(m_channel); }
    int GetLevel() override { return m_level; }
    const char* GetSource() override { return Text(m_source); }
    const char* GetFunction() override { return Text(m_function); }
    const char* GetFile() override { return Text(m_file); }
    int GetLine() override { return m_line; }
    const char* GetMessage() override { return Text(m_message); }

private:
    using OptionalText = std::optional<std::string>;
    // Keeps null apart from empty: a null text comes back from Text as null, while "" comes back
    // as "". Building a std::string from null directly would be undefined.
    static OptionalText Copy(const char* text) { return text != nullptr ? OptionalText(text) : std::nullopt; }
    static const char* Text(const OptionalText& text) { return text ? text->c_str() : nullptr; }

    const OptionalText m_channel;
    const int m_level;
    const OptionalText m_source;
    const OptionalText m_function;
    const OptionalText m_file;
    const int m_line;
    const OptionalText m_message;
};

}  // namespace qvl
