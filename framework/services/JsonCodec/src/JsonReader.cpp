#include "JsonReader.h"

#include <netvole/JsonEnvelope.h>

#include <rapidjson/encodedstream.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <charconv>
#include <string>
#include <system_error>

namespace netvole {

namespace {

using rapidjson::SizeType;

// Forwards every event to the document and turns number texts into numbers.
template <class Handler>
class NumberConverter {
public:
    explicit NumberConverter(Handler& handler) : m_handler(handler) {}

    bool Null() { return m_handler.Null(); }
    bool Bool(bool b) { return m_handler.Bool(b); }
    bool Int(int i) { return m_handler.Int(i); }
    bool Uint(unsigned u) { return m_handler.Uint(u); }
    bool Int64(int64_t i) { return m_handler.Int64(i); }
    bool Uint64(uint64_t u) { return m_handler.Uint64(u); }
    bool Double(double d) { return m_handler.Double(d); }
    bool String(const char* s, SizeType n, bool copy) { return m_handler.String(s, n, copy); }
    bool Key(const char* s, SizeType n, bool copy) { return m_handler.Key(s, n, copy); }
    bool StartObject() { return m_handler.StartObject(); }
    bool EndObject(SizeType n) { return m_handler.EndObject(n); }
    bool StartArray() { return m_handler.StartArray(); }
    bool EndArray(SizeType n) { return m_handler.EndArray(n); }

    bool RawNumber(const char* s, SizeType n, bool)
    {
        const char* end = s + n;
        bool integral = true;
        for (const char* p = s; p != end; ++p) {
            if (*p == '.' || *p == 'e' || *p == 'E')
                integral = false;
        }
        if (integral) {
            int64_t i = 0;
            if (std::from_chars(s, end, i).ec == std::errc())
                return m_handler.Int64(i);
            uint64_t u = 0;
            if (*s != '-' && std::from_chars(s, end, u).ec == std::errc())
                return m_handler.Uint64(u);
        }
        // Too large for a double fails as with any JSON reader.
        double d = 0;
        return ReadNumber(s, n, &d) && m_handler.Double(d);
    }

private:
    Handler& m_handler;
};

class Generator {
public:
    Generator(const char* text, size_t length) : m_text(text), m_length(length) {}

    template <class Handler>
    bool operator()(Handler& handler)
    {
        rapidjson::MemoryStream memory(m_text, m_length);
        rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> input(memory);
        NumberConverter<Handler> converter(handler);
        rapidjson::Reader reader;
        constexpr unsigned kFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag;
        result = reader.Parse<kFlags>(input, converter);
        parsed = !result.IsError();
        return parsed;
    }

    bool parsed = false;
    rapidjson::ParseResult result;

private:
    const char* m_text;
    size_t m_length;
};

}  // namespace

bool ParseJson(rapidjson::Document& document, const char* text, size_t length)
{
    Generator generator(text, length);
    document.Populate(generator);
    // A zero that the parser took for a number too large is 0: the text is
    // read again with such zeros' exponents cleared, into a document whose
    // memory holds nothing of the first reading.
    std::string cleared;
    if (!generator.parsed && generator.result.Code() == rapidjson::kParseErrorNumberTooBig &&
        ClearZeroExponents(text, length, generator.result.Offset(), &cleared)) {
        rapidjson::Document().Swap(document);
        return ParseJson(document, cleared.data(), cleared.size());
    }
    if (!generator.parsed)
        document.SetNull();
    return generator.parsed;
}

}  // namespace netvole
