#include <libmanager/BoundedXml.h>

#include <qvl/utils/FileSystem.h>

#include <tinyxml.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cerrno>
#include <cstring>

namespace libmanager {

namespace {

// The most bytes a character takes in UTF-8 as TinyXML reads it.
constexpr size_t kUtf8Longest = 4;

bool StartsWith(const std::string& text, size_t at, const char* prefix)
{
    return text.compare(at, std::strlen(prefix), prefix) == 0;
}

bool StartsWithIgnoringCase(const std::string& text, size_t at, const char* prefix)
{
    for (size_t i = 0; prefix[i] != '\0'; ++i) {
        if (at + i >= text.size() ||
            std::tolower(static_cast<unsigned char>(text[at + i])) != static_cast<unsigned char>(prefix[i]))
            return false;
    }
    return true;
}

// The first position after the end mark, or npos.
size_t After(const std::string& text, size_t from, const char* mark)
{
    const size_t found = text.find(mark, from);
    return found == std::string::npos ? found : found + std::strlen(mark);
}

// The first '>' outside quotes; TinyXML reads attribute values in quotes
// whole, so a '>' inside one does not end the tag. equals (when given)
// counts the '=' outside quotes on the way.
size_t AfterTag(const std::string& text, size_t from, int* equals = nullptr)
{
    for (size_t i = from; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"' || c == '\'') {
            i = text.find(c, i + 1);
            if (i == std::string::npos)
                return i;
        } else if (c == '>') {
            return i + 1;
        } else if (c == '=' && equals != nullptr) {
            ++*equals;
        }
    }
    return std::string::npos;
}

bool StartsElementName(unsigned char c) { return std::isalpha(c) != 0 || c == '_' || c >= 127; }

// An XML declaration whose end TinyXML and a quote-aware reading put in
// different places: one of its quotes has no partner.
bool DeclarationQuotesMismatch(const std::string& text)
{
    for (size_t i = text.find("<?"); i != std::string::npos; i = text.find("<?", i + 2)) {
        if (StartsWithIgnoringCase(text, i, "<?xml") && After(text, i, ">") != AfterTag(text, i))
            return true;
    }
    return false;
}

// One document: TinyXML stops reading, without an error, at text after the
// root element that does not begin with '<' and at a zero byte, and reads a
// second root element as a sibling of the first. Only a declaration (first),
// comments, a document type and processing instructions may stand beside the
// one root element.
bool IsOneDocument(const TiXmlDocument& document, const char* text, size_t length, const char* end, std::string& reason)
{
    // Reading up to a zero byte, TinyXML hands back no position.
    if (end == nullptr)
        end = text + std::strlen(text);
    while (end < text + length && std::isspace(static_cast<unsigned char>(*end)) != 0)
        ++end;
    if (end < text + length) {
        reason = "not well formed: text after the root element at byte " + std::to_string(end - text);
        return false;
    }
    int elements = 0;
    for (const TiXmlNode* node = document.FirstChild(); node != nullptr; node = node->NextSibling()) {
        switch (node->Type()) {
        case TiXmlNode::TINYXML_ELEMENT:
            ++elements;
            break;
        case TiXmlNode::TINYXML_COMMENT:
            break;
        case TiXmlNode::TINYXML_DECLARATION:
            if (node == document.FirstChild())
                break;
            reason = "not well formed: an XML declaration that is not at the start";
            return false;
        case TiXmlNode::TINYXML_UNKNOWN:
            if (node->ValueStr().rfind("!DOCTYPE", 0) == 0 || node->ValueStr().rfind("?", 0) == 0)
                break;
            reason = "not well formed: markup \"<" + node->ValueStr().substr(0, 32) + "\" beside the root element";
            return false;
        default:
            reason = "not well formed: text beside the root element";
            return false;
        }
    }
    if (elements > 1) {
        reason = "not well formed: " + std::to_string(elements) + " root elements";
        return false;
    }
    return true;
}

}  // namespace

int BoundedXml::NestingDepth(const std::string& text, int limit) { return Measure(text, limit, INT_MAX).depth; }

// Follows TinyXML's reading of markup: comments, CDATA sections, the
// declaration and other "<!" or "<?" constructs hold no elements; a start tag
// opens one unless it ends in "/>"; an end tag closes one.
BoundedXml::Shape BoundedXml::Measure(const std::string& text, int depthLimit, int attributeLimit)
{
    Shape shape;
    int depth = 0;
    int& deepest = shape.depth;
    size_t i = text.find('<');
    while (i != std::string::npos && i < text.size()) {
        size_t next = std::string::npos;
        if (StartsWith(text, i, "<!--")) {
            next = After(text, i + 4, "-->");
        } else if (StartsWith(text, i, "<![CDATA[")) {
            next = After(text, i + 9, "]]>");
        } else if (StartsWithIgnoringCase(text, i, "<?xml")) {
            // The declaration's known attributes are read with their quotes,
            // anything else up to the first '>'. Where the two readings
            // disagree, the end of the declaration is unclear: count the
            // document as too deep rather than guess.
            const size_t plain = After(text, i, ">");
            if (plain != AfterTag(text, i)) {
                deepest = depthLimit + 1;
                return shape;
            }
            next = plain;
        } else if (StartsWith(text, i, "<!") || StartsWith(text, i, "<?")) {
            next = After(text, i, ">");
        } else if (StartsWith(text, i, "</")) {
            next = After(text, i, ">");
            if (depth > 0)
                --depth;
        } else if (i + 1 < text.size() && StartsElementName(static_cast<unsigned char>(text[i + 1]))) {
            int attributes = 0;
            next = AfterTag(text, i + 1, &attributes);
            // An empty element ("/>") is a level of its own but holds none.
            const bool empty = next != std::string::npos && text[next - 2] == '/';
            if (depth + 1 > deepest)
                deepest = depth + 1;
            shape.attributes = std::max(shape.attributes, attributes);
            if (deepest > depthLimit || shape.attributes > attributeLimit)
                return shape;
            if (!empty)
                ++depth;
        } else {
            // Anything else after a '<' is read up to the first '>'.
            next = After(text, i, ">");
        }
        if (next == std::string::npos)
            break;
        i = text.find('<', next);
    }
    return shape;
}

bool BoundedXml::ParseText(TiXmlDocument& document, const std::string& text, std::string* why, TiXmlEncoding encoding,
                           bool whole)
{
    std::string ignored;
    std::string& reason = why != nullptr ? *why : ignored;
    if (DeclarationQuotesMismatch(text)) {
        reason = "not well formed: the XML declaration has a quote without its partner or a '>' inside a quoted value";
        return false;
    }
    const Shape shape = Measure(text, kMaxDepth, kMaxAttributes);
    if (shape.depth > kMaxDepth) {
        reason = "elements nested deeper than " + std::to_string(kMaxDepth) + " levels";
        return false;
    }
    if (shape.attributes > kMaxAttributes) {
        reason = "an element with more than " + std::to_string(kMaxAttributes) + " attributes";
        return false;
    }
    document.Clear();
    // Reading UTF-8, TinyXML steps over a character by the length that its
    // first byte announces, also where the text ends sooner, and reads on
    // from there up to the next zero byte. The zeros after the text make sure
    // that such a step lands on one, inside the buffer.
    std::string padded;
    padded.reserve(text.size() + kUtf8Longest);
    padded.append(text).append(kUtf8Longest, '\0');
    const char* end = document.Parse(padded.c_str(), nullptr, encoding);
    if (document.Error()) {
        reason = std::string("not well formed: ") + document.ErrorDesc() + " at row " +
                 std::to_string(document.ErrorRow()) + ", column " + std::to_string(document.ErrorCol());
        return false;
    }
    return !whole || IsOneDocument(document, padded.c_str(), text.size(), end, reason);
}

bool BoundedXml::Parse(TiXmlDocument& document, const std::string& text, std::string* why, TiXmlEncoding encoding)
{
    return ParseText(document, text, why, encoding, false);
}

bool BoundedXml::ReadFile(TiXmlDocument& document, const std::string& path, std::string* why, bool whole)
{
    std::string text;
    if (!FileSystem::ReadRegularFile(path, text, kMaxBytes)) {
        if (why != nullptr) {
            if (errno == EINVAL)
                *why = "not a regular file";
            else if (errno == EFBIG)
                *why = "larger than " + std::to_string(kMaxBytes) + " bytes";
            else
                *why = std::strerror(errno);
        }
        return false;
    }
    // Line ends as TinyXML's own file loading leaves them.
    std::string lines;
    lines.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r')
            lines += text[i];
        else if (i + 1 >= text.size() || text[i + 1] != '\n')
            lines += '\n';
    }
    document.SetValue(path);
    return ParseText(document, lines, why, TIXML_DEFAULT_ENCODING, whole);
}

bool BoundedXml::LoadFile(TiXmlDocument& document, const std::string& path, std::string* why)
{
    return ReadFile(document, path, why, false);
}

bool BoundedXml::LoadDocument(TiXmlDocument& document, const std::string& path, std::string* why)
{
    return ReadFile(document, path, why, true);
}

}  // namespace libmanager
