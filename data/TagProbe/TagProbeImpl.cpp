/*
 * Fills one table of keys and texts from a file or a text and converts its entries on request.
 * ParseFile passes embedded text through ParseText or else builds the table from the file's name;
 * a successful parse ends in RebuildIndex, which numbers the keys for access by position. The
 * getters look a key up with Find and convert its text anew at each call. Pointers they hand out
 * lead into members, so a later parse or a getter that refills the same buffer ends their use.
 */
#include "TagProbeImpl.h"

#include "FileNameTags.h"
#include "MetadataSource.h"

#include <qvl/utils/TextEncoding.h>

#include <sstream>

namespace TagProbe {

namespace {

// Cuts at every separator without merging runs; empty tokens are dropped.
std::vector<std::string> Tokens(const std::string& text, const char* separators)
{
    std::vector<std::string> tokens;
    std::string current;
    for (char c : text) {
        // strchr also finds the terminator of the separator list, so without the second test a NUL
        // inside the text would cut a token.
        if (std::strchr(separators, c) != nullptr && c != '\0') {
            if (!current.empty())
                tokens.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty())
        tokens.push_back(current);
    return tokens;
}

// A token that begins with no number yields 0 instead of an error, and whatever follows the number
// is ignored: as int, "2.5" gives 2.
template <class T>
T Extract(const std::string& token)
{
    T value{};
    std::istringstream stream(token);
    stream >> value;
    return value;
}

// True for any present value; the output changes only when the value
// begins with a number.
template <class T>
bool ReadNumber(const std::string* value, T* out)
{
    if (value == nullptr || out == nullptr)
        return false;
    std::istringstream stream(*value);
    T read{};
    if (stream >> read)
        *out = read;
    return true;
}

// Used for arrays and matrices, where any other word, even "true", counts as false. GetBool takes
// the opposite default.
bool TrueWord(const std::string& token) { return token == "True" || token == "1"; }

}  // namespace

int CTagProbeImpl::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(
        id, out,
        {qvl::QueryPart<ITagProbe2_1>(ITagProbe2::IID(), this), qvl::QueryPart<ITagProbe2_1>(ITagProbe2_1::IID(), this),
         qvl::QueryPart<ITagProbe2_1>(qvl::IObjectBase::IID(), this)});
}

bool CTagProbeImpl::ParseFile(const char* path)
{
    if (path == nullptr)
        return false;
    m_store.clear();
    m_metadataText.clear();
    MetadataSource source;
    ReadMetadataSource(path, source);
    if (!source.hasText) {
        // ParseFileName may store some settings and still fail, so single keys can be found after
        // a refusal. The modes are looked up only once the name has given its settings.
        const bool named = ParseFileName(source.text, m_store);
        if (!named || !DetectHdrMode(source.text, m_store) || !DetectShotMode(source.text, m_store))
            return false;
        return RebuildIndex();
    }
    // Kept before the parse, so the text can be read back even when it turns out to hold no items.
    m_metadataText = source.text;
    if (!ParseText(m_metadataText.c_str(), false))
        return false;
    int version = 0;
    if (Find("MetadataVersion") == nullptr)
        return true;
    // The unsigned comparison refuses negative versions too: "-1" becomes 4294967295. A version
    // that is no number leaves the 0 and passes. The items stay in the table either way.
    GetInt("MetadataVersion", &version);
    return static_cast<uint32_t>(version) <= 2;
}

bool CTagProbeImpl::ParseText(const char* text, bool isBase64)
{
    if (text == nullptr)
        return false;
    const std::string document = isBase64 ? Base64Decode(text) : std::string(text);
    if (!ParseItemText(document, m_store))
        return false;
    return RebuildIndex();
}

bool CTagProbeImpl::RebuildIndex()
{
    if (m_store.empty())
        return false;
    m_index.clear();
    uint32_t i = 0;
    // The table is sorted by key, so positions follow that order: Av, ISO and Tv get 0, 1 and 2.
    for (const auto& entry : m_store)
        m_index[i++] = entry.first;
    return true;
}

const std::string* CTagProbeImpl::Find(const char* key) const
{
    if (key == nullptr)
        return nullptr;
    auto found = m_store.find(key);
    return found != m_store.end() ? &found->second : nullptr;
}

bool CTagProbeImpl::GetCount(int* count)
{
    if (count == nullptr)
        return false;
    *count = static_cast<int>(m_index.size());
    return true;
}

const char* CTagProbeImpl::GetKey(unsigned index)
{
    // A search instead of the index operator, which would add an empty entry for a position out of
    // range.
    auto found = m_index.find(index);
    return found != m_index.end() ? found->second.c_str() : nullptr;
}

const char* CTagProbeImpl::GetValue(const char* key)
{
    const std::string* value = Find(key);
    return value != nullptr ? value->c_str() : nullptr;
}

// A position out of range gives a null key, which Find turns into a null value.
const char* CTagProbeImpl::GetValueAt(unsigned index) { return GetValue(GetKey(index)); }

bool CTagProbeImpl::GetInt(const char* key, int* out) { return ReadNumber(Find(key), out); }

// Reading stops at the first character that fits no number, so "1/60" gives 1.
bool CTagProbeImpl::GetDouble(const char* key, double* out) { return ReadNumber(Find(key), out); }

bool CTagProbeImpl::GetBool(const char* key, bool* out)
{
    const std::string* value = Find(key);
    if (value == nullptr || out == nullptr)
        return false;
    *out = !(*value == "False" || *value == "0");
    return true;
}

bool CTagProbeImpl::GetLines(const char* key, const char*** lines, int* count)
{
    const std::string* value = Find(key);
    if (value == nullptr || lines == nullptr || count == nullptr)
        return false;
    m_lines = Tokens(*value, "\n");
    // The pointers are taken only when m_lines is complete, since a growing vector would move its
    // strings.
    m_linePointers.clear();
    for (const std::string& line : m_lines)
        m_linePointers.push_back(line.c_str());
    *lines = m_linePointers.data();
    *count = static_cast<int>(m_linePointers.size());
    return true;
}

bool CTagProbeImpl::GetIntArray(const char* key, int** values, int* count)
{
    const std::string* value = Find(key);
    if (value == nullptr || values == nullptr || count == nullptr)
        return false;
    m_ints.clear();
    // Line ends separate like blanks, so the rows of a matrix come out as one flat run of numbers.
    for (const std::string& token : Tokens(*value, " \n"))
        m_ints.push_back(Extract<int>(token));
    *values = m_ints.data();
    *count = static_cast<int>(m_ints.size());
    return !m_ints.empty();
}

bool CTagProbeImpl::GetDoubleArray(const char* key, double** values, int* count)
{
    const std::string* value = Find(key);
    if (value == nullptr || values == nullptr || count == nullptr)
        return false;
    m_doubles.clear();
    for (const std::string& token : Tokens(*value, " \n"))
        m_doubles.push_back(Extract<double>(token));
    *values = m_doubles.data();
    *count = static_cast<int>(m_doubles.size());
    return !m_doubles.empty();
}

bool CTagProbeImpl::GetBytes(const char* key, const char** bytes, int* size)
{
    const std::string* value = Find(key);
    if (value == nullptr || bytes == nullptr || size == nullptr)
        return false;
    // Bytes may include NUL, so the caller has to go by the size. The boolean getters reuse this
    // buffer.
    m_bytes.assign(value->begin(), value->end());
    *bytes = m_bytes.data();
    *size = static_cast<int>(m_bytes.size());
    return true;
}

bool CTagProbeImpl::GetBoolArray(const char* key, bool** values, int* count)
{
    const std::string* value = Find(key);
    if (value == nullptr || values == nullptr || count == nullptr)
        return false;
    // One char for each flag, because a vector of bool packs its bits and has no array to point
    // to.
    m_bytes.clear();
    for (const std::string& token : Tokens(*value, " \n"))
        m_bytes.push_back(TrueWord(token) ? 1 : 0);
    *values = reinterpret_cast<bool*>(m_bytes.data());
    *count = static_cast<int>(m_bytes.size());
    return !m_bytes.empty();
}

bool CTagProbeImpl::GetBoolMatrix(const char* key, bool** values, int* columns, int* rows)
{
    const std::string* value = Find(key);
    if (value == nullptr || values == nullptr || columns == nullptr || rows == nullptr)
        return false;
    *rows = 0;
    *columns = 0;
    m_bytes.clear();
    // Cells are stored row after row. The lines "1 0 1" and "0 1 0" give 3 columns, 2 rows and the
    // six flags 1 0 1 0 1 0.
    for (const std::string& line : Tokens(*value, "\n")) {
        int inLine = 0;
        for (const std::string& token : Tokens(line, " ")) {
            m_bytes.push_back(TrueWord(token) ? 1 : 0);
            ++inLine;
        }
        // The first row sets the width. A row of another width fails the call before the values
        // pointer is set, though rows and columns have been written by then.
        if (*columns != 0 && *columns != inLine)
            return false;
        ++*rows;
        *columns = inLine;
    }
    *values = reinterpret_cast<bool*>(m_bytes.data());
    return !m_bytes.empty();
}

const char* CTagProbeImpl::GetMetadataText() { return m_metadataText.empty() ? nullptr : m_metadataText.c_str(); }

}  // namespace TagProbe
