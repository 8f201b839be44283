/*
 * Turns a TinyXML element tree into text in one depth-first walk, with every level appending to
 * the same string.
 */
#include "XmlDocumentWriter.h"

#include <cstdio>

namespace config {

std::string XmlDocumentWriter::Escape(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            // The cast keeps UTF-8 bytes from 0x80 up, negative where char is signed, out of this
            // branch, so they pass unchanged. A newline gives &#x0A;, six characters and the
            // terminator, which fits ref.
            if (static_cast<unsigned char>(c) < 0x20) {
                char ref[8];
                std::snprintf(ref, sizeof ref, "&#x%02X;", static_cast<unsigned char>(c));
                out += ref;
            } else {
                out += c;
            }
        }
    }
    return out;
}

void XmlDocumentWriter::WriteElement(const TiXmlElement& element, int depth, std::string& out)
{
    const std::string indent(4 * depth, ' ');
    out += indent;
    out += '<';
    // Names go out as they stand; only attribute values pass through Escape.
    out += element.Value();
    for (const TiXmlAttribute* a = element.FirstAttribute(); a != nullptr; a = a->Next()) {
        out += ' ';
        out += a->Name();
        out += "=\"";
        out += Escape(a->ValueStr());
        out += '"';
    }
    // Only child elements count: one holding just text or comments is closed here, and that
    // content is not written.
    if (element.FirstChildElement() == nullptr) {
        out += " />\n";
        return;
    }
    out += ">\n";
    for (const TiXmlElement* child = element.FirstChildElement(); child != nullptr; child = child->NextSiblingElement())
        WriteElement(*child, depth + 1, out);
    out += indent;
    out += "</";
    out += element.Value();
    out += ">\n";
}

std::string XmlDocumentWriter::Write(const TiXmlElement& root)
{
    std::string out;
    // Depth 0 puts the root at column zero; the result ends with a newline.
    WriteElement(root, 0, out);
    return out;
}

}  // namespace config
