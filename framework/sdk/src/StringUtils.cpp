#include <qvl/utils/StringUtils.h>

#include <qvl/interfaces/IString.h>

#include <cstdlib>

namespace qvl {
namespace utils {

std::string ToStdString(IString* text)
{
    if (text == nullptr || text->GetString() == nullptr)
        return std::string();
    return std::string(text->GetString());
}

double ReadDoubleInCLocale(const char* text)
{
    if (text == nullptr)
        return 0;
    // atof's decimal form alone: white space, a sign, digits with "." as the
    // decimal point and an exponent. strtod would also take hexadecimal
    // numbers, "inf" and "nan", which no settings text means.
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    const char* start = text;
    while (*start == ' ' || (*start >= '\t' && *start <= '\r'))
        ++start;
    const char* end = start;
    if (*end == '+' || *end == '-')
        ++end;
    size_t digits = 0;
    for (; isDigit(*end); ++end)
        ++digits;
    if (*end == '.')
        for (++end; isDigit(*end); ++end)
            ++digits;
    if (digits == 0)
        return 0;
    if (*end == 'e' || *end == 'E') {
        const char* exponent = end + 1;
        if (*exponent == '+' || *exponent == '-')
            ++exponent;
        if (isDigit(*exponent)) {
            while (isDigit(*exponent))
                ++exponent;
            end = exponent;
        }
    }
    return strtod_l(std::string(start, end).c_str(), nullptr, CLocale());
}

}  // namespace utils
}  // namespace qvl

std::vector<std::string> SplitString(std::string text, std::string delimiter)
{
    std::vector<std::string> pieces;
    if (delimiter.empty()) {
        pieces.push_back(std::move(text));
        return pieces;
    }
    size_t start = 0;
    for (;;) {
        const size_t found = text.find(delimiter, start);
        if (found == std::string::npos)
            break;
        pieces.push_back(text.substr(start, found - start));
        start = found + delimiter.size();
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

std::string GenerateRandomString(unsigned length)
{
    static const char kAlphabet[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string result;
    result.reserve(length);
    for (unsigned i = 0; i < length; ++i)
        result.push_back(kAlphabet[std::rand() % 36]);
    return result;
}

bool StartsWith(const std::string& text, const std::string& prefix)
{
    return prefix.size() <= text.size() && text.compare(0, prefix.size(), prefix) == 0;
}

bool EndsWith(const std::string& text, const std::string& suffix)
{
    return suffix.size() <= text.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::u16string ToWideString(const std::string& text)
{
    std::u16string wide;
    wide.reserve(text.size());
    for (char c : text)
        wide.push_back(static_cast<char16_t>(static_cast<int16_t>(static_cast<signed char>(c))));
    return wide;
}

std::string ToNarrowString(const std::u16string& text)
{
    std::string narrow;
    narrow.reserve(text.size());
    for (char16_t c : text)
        narrow.push_back(static_cast<char>(c & 0xFF));
    return narrow;
}

std::string ReplaceAll(std::string text, std::string search, std::string replacement)
{
    replacement.resize(std::char_traits<char>::length(replacement.c_str()));
    if (search.empty())
        return text;
    // Re-examining the inserted text is what collapses runs ("a///b" -> "a/b");
    // it only terminates when the replacement cannot produce a match by itself.
    const bool resumeAfter = replacement.find(search) != std::string::npos;
    size_t position = 0;
    for (;;) {
        const size_t found = text.find(search, position);
        if (found == std::string::npos)
            break;
        text.replace(found, search.size(), replacement);
        position = resumeAfter ? found + replacement.size() : found;
    }
    return text;
}
