#include "ObjText.h"

#include <qvl/utils/StringUtils.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace vk {

namespace {

// Names, groups and material statements are kept to this length; the reader
// cuts its lines at 4,095 characters and would take the rest for a new line.
constexpr size_t kMaxNameLength = 1024;

// The lines of the text: a line ends at "\n", "\r" or "\r\n"; a backslash at
// its end joins the next line; tabs count as spaces.
class Lines {
public:
    explicit Lines(const std::string& text) : m_text(text) {}

    bool Next(std::string& line)
    {
        line.clear();
        if (m_at >= m_text.size())
            return false;
        for (;;) {
            ++m_number;
            const size_t end = m_text.find_first_of("\r\n", m_at);
            const size_t stop = end == std::string::npos ? m_text.size() : end;
            line.append(m_text, m_at, stop - m_at);
            m_at = stop;
            if (m_at < m_text.size())
                m_at += m_text.compare(m_at, 2, "\r\n") == 0 ? 2 : 1;
            if (line.empty() || line.back() != '\\' || m_at >= m_text.size())
                break;
            line.back() = ' ';
        }
        for (char& c : line)
            if (c == '\t')
                c = ' ';
        return true;
    }
    size_t Number() const { return m_number; }

private:
    const std::string& m_text;
    size_t m_at = 0;
    size_t m_number = 0;
};

std::vector<std::string_view> Words(std::string_view line)
{
    std::vector<std::string_view> words;
    size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && line[at] == ' ')
            ++at;
        const size_t end = line.find(' ', at);
        const size_t stop = end == std::string_view::npos ? line.size() : end;
        if (stop > at)
            words.push_back(line.substr(at, stop - at));
        at = stop;
    }
    return words;
}

// Numbers are read and written the C way: an OBJ file holds "0.5" under any
// user's locale.
bool Number(std::string_view word, double* value)
{
    const std::string text(word);
    char* end = nullptr;
    errno = 0;
    *value = strtod_l(text.c_str(), &end, qvl::utils::CLocale());
    return end == text.c_str() + text.size() && !text.empty() && errno != ERANGE;
}

bool Integer(std::string_view word, long* value)
{
    const std::string text(word);
    char* end = nullptr;
    errno = 0;
    *value = std::strtol(text.c_str(), &end, 10);
    return end == text.c_str() + text.size() && !text.empty() && errno != ERANGE && *value >= INT_MIN &&
           *value <= INT_MAX;
}

// The leading numbers of the words after the statement, at most `most`.
std::vector<double> Numbers(const std::vector<std::string_view>& words, size_t most)
{
    std::vector<double> numbers;
    double value = 0;
    for (size_t i = 1; i < words.size() && numbers.size() < most && Number(words[i], &value); ++i)
        numbers.push_back(value);
    return numbers;
}

void Append(std::string& out, const char* head, const std::vector<double>& numbers)
{
    out += head;
    for (double number : numbers) {
        // Nine digits give back the single-precision value the reader keeps.
        out += qvl::utils::FormatInCLocale(" %.9g", double(float(number)));
    }
    out += '\n';
}

// A name, group or material line as the reader may see it: printable,
// of bounded length, no backslash at its end.
void AppendStatement(std::string& out, const std::string& line)
{
    std::string kept;
    for (char c : line.substr(0, kMaxNameLength))
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f)
            kept += c;
    while (!kept.empty() && (kept.back() == '\\' || kept.back() == ' '))
        kept.pop_back();
    out += kept;
    out += '\n';
}

struct Counts {
    long vertices = 0;
    long coloured = 0;
    long texture = 0;
    long normals = 0;
};

// One pass over the text: counting (the first), or writing the safe text
// with what the first pass counted (the second).
class Pass {
public:
    Pass(const Counts* total, std::string* out) : m_total(total), m_out(out) {}

    bool Run(const std::string& in, std::string* error)
    {
        Lines lines(in);
        std::string line;
        while (lines.Next(line)) {
            const size_t first = line.find_first_not_of(' ');
            if (first == std::string::npos || line[first] == '#' || line[first] == '$')
                continue;
            line.erase(0, first);
            while (!line.empty() && line.back() == ' ')
                line.pop_back();
            if (!Statement(line, lines.Number(), error))
                return false;
        }
        return true;
    }
    const Counts& Counted() const { return m_counts; }

private:
    bool Statement(const std::string& line, size_t number, std::string* error)
    {
        const std::vector<std::string_view> words = Words(line);
        const std::string_view head = words.front();
        if (head == "v")
            return Vertex(words, number, error);
        if (head == "vt" || head == "vn") {
            // The reader takes one to four numbers for a texture coordinate,
            // one to three for a normal.
            const std::vector<double> numbers = Numbers(words, head == "vt" ? 4 : 3);
            if (numbers.empty())
                return true;
            ++(head == "vt" ? m_counts.texture : m_counts.normals);
            if (m_out != nullptr)
                Append(*m_out, head == "vt" ? "vt" : "vn", numbers);
            return true;
        }
        if (head == "f" || head == "l" || head == "p")
            return Element(words, number, error);
        if (head == "usemtl" || head == "mtllib" || head == "o" || head == "g" || head == "s") {
            if (m_out != nullptr)
                AppendStatement(*m_out, line);
        }
        return true;
    }

    bool Vertex(const std::vector<std::string_view>& words, size_t number, std::string* error)
    {
        // The reader takes one to four numbers (the fourth divides the rest)
        // or six or seven (a colour follows the point); it passes over a
        // line of five.
        std::vector<double> numbers = Numbers(words, 7);
        if (numbers.empty() || numbers.size() == 5)
            return true;
        const double w = numbers.size() == 4 ? numbers[3] : 1.0;
        for (size_t i = 0; i < std::min<size_t>(numbers.size(), 3); ++i) {
            if (!std::isfinite(float(numbers[i] / w))) {
                *error = "line " + std::to_string(number) + " has a vertex that is no finite point";
                return false;
            }
        }
        ++m_counts.vertices;
        m_counts.coloured += numbers.size() >= 6;
        if (m_out == nullptr)
            return true;
        // Colours of only some vertices would be taken for colours of all.
        if (numbers.size() >= 6 && m_total->coloured != m_total->vertices)
            numbers.resize(3);
        Append(*m_out, "v", numbers);
        return true;
    }

    // Resolves an index of the file (1-based, or negative counting back from
    // the last one read) to an absolute 1-based one, checked against the
    // whole list once it is known.
    bool Resolve(std::string_view word, long readSoFar, long total, const char* what, size_t number, long* index,
                 std::string* error)
    {
        long value = 0;
        const long absolute = Integer(word, &value) ? (value < 0 ? readSoFar + value + 1 : value) : 0;
        if (value == 0 || absolute < 1 || (m_total != nullptr && absolute > total)) {
            *error = "line " + std::to_string(number) + " refers to " + what + " \"" + std::string(word) +
                     "\", which is not there";
            return false;
        }
        *index = absolute;
        return true;
    }

    bool Element(const std::vector<std::string_view>& words, size_t number, std::string* error)
    {
        std::string element(words.front());
        size_t corners = 0;
        for (size_t i = 1; i < words.size(); ++i) {
            // v, v/t, v//n or v/t/n, each index written out absolute.
            std::string_view parts[3];
            std::string_view rest = words[i];
            for (size_t k = 0; k < 3 && !rest.empty(); ++k) {
                const size_t slash = rest.find('/');
                parts[k] = rest.substr(0, slash);
                rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
            }
            long v = 0, t = 0, n = 0;
            if (!Resolve(parts[0], m_counts.vertices, Total().vertices, "vertex", number, &v, error) ||
                (!parts[1].empty() &&
                 !Resolve(parts[1], m_counts.texture, Total().texture, "texture coordinate", number, &t, error)) ||
                (!parts[2].empty() &&
                 !Resolve(parts[2], m_counts.normals, Total().normals, "normal", number, &n, error)))
                return false;
            element += ' ' + std::to_string(v);
            if (t != 0 || n != 0)
                element += '/' + (t != 0 ? std::to_string(t) : std::string());
            if (n != 0)
                element += '/' + std::to_string(n);
            ++corners;
        }
        // A face of fewer than three corners has no area, a line of one
        // corner no length; the reader would read past the corners of such a
        // face to find its normal.
        const size_t least = words.front() == "f" ? 3 : words.front() == "l" ? 2 : 1;
        if (m_out != nullptr && corners >= least) {
            *m_out += element;
            *m_out += '\n';
        }
        return true;
    }

    const Counts& Total() const { return m_total != nullptr ? *m_total : m_counts; }

    const Counts* m_total;
    std::string* m_out;
    Counts m_counts;
};

}  // namespace

bool MakeObjSafe(const std::string& in, std::string* out, std::string* error)
{
    Pass counting(nullptr, nullptr);
    if (!counting.Run(in, error))
        return false;
    out->clear();
    out->reserve(in.size());
    Pass writing(&counting.Counted(), out);
    return writing.Run(in, error);
}

}  // namespace vk
