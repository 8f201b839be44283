#include "StlText.h"

#include <cctype>
#include <cstdint>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

namespace vk {

namespace {

constexpr size_t kHeaderBytes = 80;
constexpr size_t kFacetBytes = 50;
// The reader reads its text lines into 256 bytes and takes the rest of a
// longer line for a line of its own: names are kept to less, and no number
// the reader is given is longer than this.
constexpr size_t kMaxNameLength = 200;
constexpr size_t kMaxNumberLength = 64;

// A text editor may begin a file it saves as UTF-8 with a byte-order mark,
// which is no part of the first line.
size_t ByteOrderMark(const std::string& in) { return in.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0; }

bool StartsWithSolid(std::string_view in)
{
    const size_t first = in.find_first_not_of(" \t\r\n\v\f");
    return first != std::string_view::npos && in.compare(first, 5, "solid") == 0;
}

bool Binary(const std::string& in, std::string* out, std::string* error)
{
    uint32_t facets = 0;
    std::memcpy(&facets, in.data() + kHeaderBytes, sizeof facets);
    const uint64_t size = kHeaderBytes + sizeof facets + uint64_t(facets) * kFacetBytes;
    if (size > in.size()) {
        *error = "it is cut short: it names " + std::to_string(facets) + " facets and holds " +
                 std::to_string((in.size() - kHeaderBytes - sizeof facets) / kFacetBytes);
        return false;
    }
    const char* facet = in.data() + kHeaderBytes + sizeof facets;
    for (uint32_t i = 0; i < facets; ++i, facet += kFacetBytes) {
        float values[12];
        std::memcpy(values, facet, sizeof values);
        for (float value : values) {
            if (!std::isfinite(value)) {
                *error = "facet " + std::to_string(i + 1) + " has a value that is no finite number";
                return false;
            }
        }
    }
    // Bytes after the facets it names are no part of the model.
    out->assign(in, 0, size_t(size));
    return true;
}

std::vector<std::string_view> Words(std::string_view line)
{
    std::vector<std::string_view> words;
    size_t at = 0;
    while (at < line.size()) {
        at = line.find_first_not_of(" \t\r\v\f", at);
        if (at == std::string_view::npos)
            break;
        const size_t end = line.find_first_of(" \t\r\v\f", at);
        const size_t stop = end == std::string_view::npos ? line.size() : end;
        words.push_back(line.substr(at, stop - at));
        at = stop;
    }
    return words;
}

// A decimal number (sign, digits with at most one point, exponent) that is
// finite as the single-precision value the reader keeps.
bool FiniteNumber(std::string_view word)
{
    if (word.empty() || word.size() > kMaxNumberLength)
        return false;
    size_t at = word[0] == '+' || word[0] == '-' ? 1 : 0;
    size_t digits = 0, points = 0;
    for (; at < word.size() && (std::isdigit(static_cast<unsigned char>(word[at])) || word[at] == '.'); ++at)
        word[at] == '.' ? ++points : ++digits;
    if (digits == 0 || points > 1)
        return false;
    if (at < word.size() && (word[at] == 'e' || word[at] == 'E')) {
        ++at;
        if (at < word.size() && (word[at] == '+' || word[at] == '-'))
            ++at;
        const size_t exponent = at;
        while (at < word.size() && std::isdigit(static_cast<unsigned char>(word[at])))
            ++at;
        if (at == exponent)
            return false;
    }
    if (at != word.size())
        return false;
    // Past the range of a double (either way) is no number a model holds.
    const std::string_view number = word[0] == '+' ? word.substr(1) : word;
    double value = 0;
    const auto parsed = std::from_chars(number.data(), number.data() + number.size(), value);
    return parsed.ec == std::errc() && parsed.ptr == number.data() + number.size() && std::isfinite(float(value));
}

// Whether the three words after the first two of the line (after the first
// one for a vertex) are finite numbers, as the statement needs them.
bool ThreeNumbers(const std::vector<std::string_view>& words, size_t first)
{
    if (words.size() != first + 3)
        return false;
    for (size_t i = first; i < first + 3; ++i)
        if (!FiniteNumber(words[i]))
            return false;
    return true;
}

void Append(std::string& out, const char* head, const std::vector<std::string_view>& words, size_t first)
{
    out += head;
    for (size_t i = first; i < words.size(); ++i) {
        out += ' ';
        out.append(words[i].data(), words[i].size());
    }
    out += '\n';
}

class Text {
public:
    explicit Text(std::string* out) : m_out(out) {}

    bool Run(std::string_view in, std::string* error)
    {
        if (in.find('\0') != std::string_view::npos) {
            *error = "it is neither a binary STL file nor STL text";
            return false;
        }
        size_t at = 0;
        while (at < in.size()) {
            ++m_line;
            const size_t end = in.find('\n', at);
            const size_t stop = end == std::string_view::npos ? in.size() : end;
            if (!Statement(in.substr(at, stop - at), error))
                return false;
            at = stop + 1;
        }
        if (!EndFacet(error))
            return false;
        if (m_inSolid)
            *m_out += "endsolid\n";
        return true;
    }

private:
    bool Fail(const std::string& what, std::string* error)
    {
        *error = "line " + std::to_string(m_line) + " " + what;
        return false;
    }

    // A facet ends at its "endfacet", at the next facet or at the end of its
    // solid: the reader takes a normal for each facet and three vertices
    // from the list for it, wherever they stand.
    bool EndFacet(std::string* error)
    {
        if (m_corners < 0)
            return true;
        if (m_corners != 3)
            return Fail("ends a facet that has " + std::to_string(m_corners) +
                            (m_corners == 1 ? " corner" : " corners") + " instead of 3",
                        error);
        m_corners = -1;
        *m_out += "endloop\nendfacet\n";
        return true;
    }

    bool Statement(std::string_view line, std::string* error)
    {
        const std::vector<std::string_view> words = Words(line);
        if (words.empty())
            return true;
        const std::string_view head = words.front();
        if (head == "solid") {
            if (m_inSolid || !EndFacet(error))
                return Fail("opens a solid inside a solid", error);
            m_inSolid = true;
            // The name as the reader takes it: what follows "solid " on the
            // line.
            const size_t from = line.find("solid") + 5;
            std::string name(line.substr(std::min(line.size(), from)).substr(0, kMaxNameLength));
            while (!name.empty() && std::strchr(" \t\r\v\f", name.back()) != nullptr)
                name.pop_back();
            *m_out += "solid" + name + "\n";
            return true;
        }
        // The reader takes any line that starts with these words for them.
        for (const char* word : {"solid", "endsolid", "facet", "vertex"}) {
            if (head != word && head.compare(0, std::strlen(word), word) == 0)
                return Fail("is no STL statement", error);
        }
        const bool statement = head == "endsolid" || head == "facet" || head == "vertex" || head == "outer" ||
                               head == "endloop" || head == "endfacet";
        if (!statement)
            return true;
        if (!m_inSolid)
            return Fail("stands outside a solid", error);
        if (head == "endsolid") {
            if (!EndFacet(error))
                return false;
            m_inSolid = false;
            *m_out += "endsolid\n";
            return true;
        }
        if (head == "facet") {
            if (!EndFacet(error))
                return false;
            if (words.size() < 2 || words[1] != "normal" || !ThreeNumbers(words, 2))
                return Fail("has a facet normal that is no finite vector", error);
            m_corners = 0;
            Append(*m_out, "facet normal", words, 2);
            *m_out += "outer loop\n";
            return true;
        }
        if (head == "vertex") {
            if (m_corners < 0)
                return Fail("has a vertex outside a facet", error);
            if (!ThreeNumbers(words, 1))
                return Fail("has a vertex that is no finite point", error);
            if (++m_corners > 3)
                return Fail("gives a facet more than 3 corners", error);
            Append(*m_out, "vertex", words, 1);
            return true;
        }
        if (head == "endfacet" && m_corners < 0)
            return Fail("ends a facet that is not open", error);
        return head == "endfacet" ? EndFacet(error) : true;
    }

    std::string* m_out;
    size_t m_line = 0;
    int m_corners = -1;  // of the open facet, -1 when none is open
    bool m_inSolid = false;
};

}  // namespace

bool MakeStlSafe(const std::string& in, std::string* out, std::string* error)
{
    out->clear();
    error->clear();
    // As the reader tells the two kinds apart: a file of exactly the size
    // its count gives is binary, else text that starts with "solid", else
    // binary again. The text the reader is given starts at its first line.
    const std::string_view text = std::string_view(in).substr(ByteOrderMark(in));
    if (in.size() >= kHeaderBytes + 4) {
        uint32_t facets = 0;
        std::memcpy(&facets, in.data() + kHeaderBytes, sizeof facets);
        if (in.size() == kHeaderBytes + 4 + uint64_t(facets) * kFacetBytes || !StartsWithSolid(text))
            return Binary(in, out, error);
    } else if (!StartsWithSolid(text)) {
        *error = "it is neither a binary STL file nor STL text";
        return false;
    }
    out->reserve(in.size());
    Text statements(out);
    return statements.Run(text, error);
}

}  // namespace vk
