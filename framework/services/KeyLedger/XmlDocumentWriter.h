// The written form of a settings document: no declaration, one element per
// line, four spaces per level, empty elements as "<name ... />".
#pragma once

#include <tinyxml.h>

#include <string>

namespace config {

class XmlDocumentWriter {
public:
    static std::string Write(const TiXmlElement& root);
    // Attribute text escaped for a double-quoted attribute.
    static std::string Escape(const std::string& text);

private:
    static void WriteElement(const TiXmlElement& element, int depth, std::string& out);
};

}  // namespace config
