// Reading of the XML files that start-up depends on (the wiring file, the
// settings files): only regular files under a size cap, and only documents
// whose elements nest no deeper than a limit. TinyXML parses, prints and
// frees a document by recursion, one level per element, so a deep enough
// document would overflow the stack before any check of ours could run.
#pragma once

#include <tinyxml.h>

#include <cstddef>
#include <string>

namespace libmanager {

class BoundedXml {
public:
    // Far beyond any settings or wiring file that people write or the
    // program saves.
    static constexpr size_t kMaxBytes = 16u << 20;
    static constexpr int kMaxDepth = 256;
    // TinyXML looks through an element's attributes for every attribute it
    // adds, so that the time to read grows with the square of their number:
    // a settings file of one element with 160,000 attributes held the start
    // for a minute and a half. No file of the program gives an element more
    // than a few.
    static constexpr int kMaxAttributes = 256;

    // Parses the regular file at path into document; false, with the reason
    // in why (when given), for a file that is missing, not regular, too
    // large, too deeply nested, with an element of too many attributes or
    // not well formed. As TinyXML reads it, the
    // document ends with its first root element or at a zero byte.
    static bool LoadFile(TiXmlDocument& document, const std::string& path, std::string* why = nullptr);
    // The same, for a file that must be one well-formed document as a
    // whole: markup or text after the root element, a second root element
    // and a zero byte inside it make it not well formed, as a file that the
    // program writes back would lose them.
    static bool LoadDocument(TiXmlDocument& document, const std::string& path, std::string* why = nullptr);
    // Parses text as TinyXML reads it in the given encoding, with the same
    // checks; a text of any bytes is read within its own buffer.
    static bool Parse(TiXmlDocument& document, const std::string& text, std::string* why = nullptr,
                      TiXmlEncoding encoding = TIXML_DEFAULT_ENCODING);

    // The deepest nesting of elements in the text, read as TinyXML reads
    // it; the scan stops as soon as it passes limit.
    static int NestingDepth(const std::string& text, int limit);

private:
    // The deepest nesting and the most attributes of one start tag (counted
    // by their "=" outside quoted values), read as TinyXML reads the text;
    // the scan stops as soon as either passes its limit.
    struct Shape {
        int depth = 0;
        int attributes = 0;
    };
    static Shape Measure(const std::string& text, int depthLimit, int attributeLimit);

    static bool ReadFile(TiXmlDocument& document, const std::string& path, std::string* why, bool whole);
    static bool ParseText(TiXmlDocument& document, const std::string& text, std::string* why, TiXmlEncoding encoding,
                          bool whole);
};

}  // namespace libmanager
