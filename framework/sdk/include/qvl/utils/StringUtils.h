// Text helpers over the standard 8-bit and 16-bit strings.
#pragma once

#include <cstdio>
#include <locale.h>
#include <string>
#include <vector>

namespace qvl {
struct IString;
namespace utils {

// The object's text; empty for a null object or a null text.
std::string ToStdString(IString* text);

// Numbers written as text follow the C conventions, whatever locale the
// program has set for its users: Qt sets the user's own on Unix, where a
// decimal comma would read "1.5" as 1 and write 1.5 as "1,5". Inline, so
// that plain libraries without the SDK's library use it too.
inline locale_t CLocale()
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c;
}
// While it lives, the C library reads and writes numbers the C way on the
// calling thread (strtod, printf and their kin, also inside other libraries
// such as OpenSceneGraph's readers); the thread's own locale comes back at
// its end, and other threads keep theirs throughout.
class CLocaleScope {
public:
    CLocaleScope() : m_previous(uselocale(CLocale())) {}
    ~CLocaleScope() { uselocale(m_previous); }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    locale_t m_previous;
};
// atof in the C locale: the longest decimal number at the start of the text
// after white space (sign, digits, "." and exponent); 0 when there is none
// and for a null text.
double ReadDoubleInCLocale(const char* text);
// snprintf of one number in the C locale.
template <class Number>
std::string FormatInCLocale(const char* format, Number value)
{
    const CLocaleScope numbers;
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace utils
}  // namespace qvl

// Pieces between the occurrences of the delimiter, empty pieces kept. An
// empty delimiter gives the text itself as the one piece.
std::vector<std::string> SplitString(std::string text, std::string delimiter);

// Characters drawn with rand() from "0123456789abcdefghijklmnopqrstuvwxyz";
// the generator is not seeded here.
std::string GenerateRandomString(unsigned length);

bool StartsWith(const std::string& text, const std::string& prefix);
bool EndsWith(const std::string& text, const std::string& suffix);

// One 16-bit unit per byte, by sign extension (0xE9 becomes 0xFFE9); no code
// page is applied. ToNarrowString keeps the low 8 bits, so it restores every
// byte that ToWideString widened.
std::u16string ToWideString(const std::string& text);
std::string ToNarrowString(const std::u16string& text);

// Replaces every occurrence of search (the replacement is taken up to its
// first NUL). After a replacement the search resumes at the inserted text, so
// "a///b" with "//" -> "/" gives "a/b"; when the replacement itself holds the
// search text it resumes after it instead, so the call always ends. An empty
// search text leaves the text unchanged.
std::string ReplaceAll(std::string text, std::string search, std::string replacement);
