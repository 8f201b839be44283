#include <netvole/JsonEnvelope.h>

#include <qvl/utils/StringUtils.h>

#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>
#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

namespace netvole {

namespace {

// The envelope members that decide whether the codec inflates a document,
// read as the codec could take them: any "Compressed" true, the largest
// "Size", names with escapes decoded; the nesting costs no stack. A "Data"
// object ends the reading: such a document is never inflated.
class EnvelopeScan : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, EnvelopeScan> {
public:
    bool Default() { return true; }
    bool StartObject()
    {
        if (m_depth == 1 && m_key == "Data") {
            plainData = true;
            return false;
        }
        return Enter();
    }
    bool EndObject(rapidjson::SizeType) { return Leave(); }
    bool StartArray() { return Enter(); }
    bool EndArray(rapidjson::SizeType) { return Leave(); }
    bool Key(const char* text, rapidjson::SizeType length, bool)
    {
        if (m_depth == 1)
            m_key.assign(text, length);
        return true;
    }
    bool Bool(bool value)
    {
        if (m_depth == 1 && m_key == "Compressed")
            compressed = compressed || value;
        return true;
    }
    bool Uint(unsigned value) { return Size(value); }
    bool Uint64(uint64_t value) { return Size(value); }

    bool compressed = false;
    bool plainData = false;
    uint64_t size = 0;

private:
    bool Enter()
    {
        ++m_depth;
        m_key.clear();
        return true;
    }
    bool Leave()
    {
        --m_depth;
        return true;
    }
    bool Size(uint64_t value)
    {
        if (m_depth == 1 && m_key == "Size")
            size = std::max(size, value);
        return true;
    }

    int m_depth = 0;
    std::string m_key;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsNumberCharacter(char c) { return IsDigit(c) || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E'; }

// A zero written with an exponent (-?0(.0+)?[eE][+-]?[0-9]+) at `at`: the end
// of its exponent's digits, with where they start; null for any other text.
const char* ZeroExponent(const char* at, const char* end, const char** digits)
{
    const char* p = at;
    if (p != end && *p == '-')
        ++p;
    if (p == end || *p != '0')
        return nullptr;
    ++p;
    if (p != end && *p == '.') {
        const char* const fraction = ++p;
        while (p != end && *p == '0')
            ++p;
        if (p == fraction)
            return nullptr;
    }
    if (p == end || (*p != 'e' && *p != 'E'))
        return nullptr;
    ++p;
    if (p != end && (*p == '+' || *p == '-'))
        ++p;
    *digits = p;
    while (p != end && IsDigit(*p))
        ++p;
    return p != *digits ? p : nullptr;
}

}  // namespace

uint64_t InflatedSize(const char* text, size_t length)
{
    EnvelopeScan scan;
    rapidjson::Reader reader;
    rapidjson::MemoryStream stream(text, length);
    const rapidjson::ParseResult result =
        reader.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseStopWhenDoneFlag>(stream, scan);
    // The codec reads a zero that the parser stopped at, and all after it.
    std::string cleared;
    if (result.Code() == rapidjson::kParseErrorNumberTooBig &&
        ClearZeroExponents(text, length, result.Offset(), &cleared))
        return InflatedSize(cleared.data(), cleared.size());
    return !scan.plainData && scan.compressed ? scan.size : 0;
}

bool InflateExactly(const char* packed, size_t size, uint64_t expected, std::string* out)
{
    out->clear();
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return false;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed));
    constexpr size_t kChunk = 1u << 20;
    constexpr uInt kMaxIn = 1u << 30;
    size_t fed = 0;
    int result = Z_OK;
    bool ok = true;
    while (ok && result != Z_STREAM_END) {
        if (stream.avail_in == 0 && fed < size) {
            stream.avail_in = static_cast<uInt>(std::min<size_t>(size - fed, kMaxIn));
            fed += stream.avail_in;
        }
        // One byte more than is expected, so that a longer stream shows.
        const size_t room = static_cast<size_t>(std::min<uint64_t>(kChunk, expected + 1 - out->size()));
        const size_t before = out->size();
        out->resize(before + room);
        stream.next_out = reinterpret_cast<Bytef*>(&(*out)[before]);
        stream.avail_out = static_cast<uInt>(room);
        result = inflate(&stream, Z_NO_FLUSH);
        out->resize(before + room - stream.avail_out);
        ok = (result == Z_OK || result == Z_STREAM_END) && out->size() <= expected &&
             stream.total_out <= stream.total_in * kMaxInflateRatio + 64;
    }
    inflateEnd(&stream);
    ok = ok && out->size() == expected;
    if (!ok)
        std::string().swap(*out);
    return ok;
}

bool ReadNumber(const char* text, size_t length, double* out)
{
    const char* const end = text + length;
    const std::from_chars_result read = std::from_chars(text, end, *out);
    if (read.ec == std::errc())
        return true;
    if (read.ec != std::errc::result_out_of_range)
        return false;
    // Out of range: strtod in the C locale rounds a number too small to zero
    // or a subnormal, and one too large to an infinity, which no double of a
    // document is.
    *out = strtod_l(std::string(text, end).c_str(), nullptr, qvl::utils::CLocale());
    return !std::isinf(*out);
}

bool ClearZeroExponents(const char* text, size_t length, size_t stoppedAt, std::string* out)
{
    const char* const end = text + length;
    const char* digits = nullptr;
    if (stoppedAt >= length || ZeroExponent(text + stoppedAt, end, &digits) == nullptr)
        return false;
    out->assign(text, length);
    // From the number where the parse stopped, outside the strings, each
    // number's text as a whole, so that none is taken up inside another.
    size_t at = stoppedAt;
    while (at < length) {
        const char c = text[at];
        if (c == '"') {
            for (++at; at < length && text[at] != '"'; ++at) {
                if (text[at] == '\\')
                    ++at;  // the character escaped, a quote among them
            }
            ++at;
        } else if (c == '-' || IsDigit(c)) {
            if (const char* last = ZeroExponent(text + at, end, &digits))
                std::fill(out->begin() + (digits - text), out->begin() + (last - text), '0');
            while (at < length && IsNumberCharacter(text[at]))
                ++at;
        } else {
            ++at;
        }
    }
    return true;
}

}  // namespace netvole
