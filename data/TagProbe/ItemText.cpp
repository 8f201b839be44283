/*
 * Converts between XML item documents and key tables in both directions. Reading goes from the
 * bounded parser through ElementText, ValueOf and JoinArray into a flat table. Writing goes
 * through BuildItemDocument for the printed text and the saved file alike, so both hold the same
 * items. The "type" and "encoding" attributes tie the two halves together: what the writer marks
 * as an array or as base64, the reader joins or decodes by the same mark.
 */
#include "ItemText.h"

#include <libmanager/BoundedXml.h>
#include <qvl/utils/TextEncoding.h>

#include <tinyxml.h>

#include <cstdio>

namespace TagProbe {

namespace {

bool IsExactly(const TiXmlElement* element, const char* attribute, const char* value)
{
    const char* found = element->Attribute(attribute);
    return found != nullptr && std::string(found) == value;
}

// The element's text as TinyXML delivers it; false when it has none.
bool ElementText(const TiXmlElement* element, std::string* out)
{
    // The first child alone counts: an element that opens with a comment or another element has no
    // text here, even if text follows.
    const TiXmlNode* first = element->FirstChild();
    const TiXmlText* text = first != nullptr ? first->ToText() : nullptr;
    if (text == nullptr || text->Value() == nullptr)
        return false;
    *out = text->Value();
    return true;
}

std::string ValueOf(const TiXmlElement* element, const std::string& text)
{
    return IsExactly(element, "encoding", "base64") ? Base64Decode(text) : text;
}

// The separator follows a text but precedes a nested array. The items a and b give "a\nb\n"; the
// rows (a, b) and (c) give "\na b \nc ". An item without text adds nothing, not even a separator,
// so positions in the list are not kept.
std::string JoinArray(const TiXmlElement* element, const std::string& separator)
{
    std::string joined;
    for (const TiXmlElement* child = element->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        if (IsExactly(child, "type", "array")) {
            joined += separator + JoinArray(child, " ");
            continue;
        }
        std::string text;
        if (ElementText(child, &text))
            joined += ValueOf(child, text) + separator;
    }
    return joined;
}

// The parameter is unsigned so that bytes from 0x80 on compare as large values; as a signed char
// they would be negative and fail the last test.
bool IsNameStart(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80; }

bool IsNameChar(unsigned char c)
{
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == ':';
}

// Nodes passed to LinkEndChild belong to the tree from then on, which is why nothing here deletes
// them. Any encoding other than 1 and 2 is written as plain text.
void AddText(TiXmlElement* element, const std::string& text, int encoding)
{
    if (encoding == 1) {
        element->SetAttribute("encoding", "base64");
        element->LinkEndChild(new TiXmlText(Base64Encode(text)));
    } else if (encoding == 2) {
        auto* cdata = new TiXmlText(text);
        cdata->SetCDATA(true);
        element->LinkEndChild(cdata);
    } else {
        element->LinkEndChild(new TiXmlText(text));
    }
}

void AddItems(TiXmlElement* parent, const std::vector<std::string>& texts, int encoding)
{
    for (const std::string& text : texts) {
        auto* item = new TiXmlElement("Item");
        AddText(item, text, encoding);
        parent->LinkEndChild(item);
    }
}

}  // namespace

bool ParseItemText(const std::string& text, ItemTable& table)
{
    table.clear();
    // TinyXML parses and frees by recursion, and so does the joining of
    // arrays: the text comes from files of any origin, so it is read with
    // its nesting bounded and within its own buffer.
    TiXmlDocument document;
    if (!libmanager::BoundedXml::Parse(document, text, nullptr, TIXML_ENCODING_UTF8))
        return false;
    const TiXmlElement* root = document.RootElement();
    if (root == nullptr)
        return false;
    // The items start at the root's first child; a document that opens with
    // anything else is not an item text.
    const TiXmlNode* first = root->FirstChild();
    if (first == nullptr || first->ToElement() == nullptr)
        return false;
    // Steps from element to element, so comments and loose text between the items are passed over.
    for (const TiXmlElement* element = first->ToElement(); element != nullptr;
         element = element->NextSiblingElement()) {
        const bool isArray = IsExactly(element, "type", "array");
        std::string value;
        if (isArray)
            value = JoinArray(element, "\n");
        std::string content;
        const bool hasText = ElementText(element, &content);
        // Text at the start of an array element replaces the joined items.
        if (hasText)
            value = ValueOf(element, content);
        // An array without items is stored with an empty value, while a plain element without
        // text, such as <a/>, leaves no key. When a name occurs twice, the later element
        // overwrites the earlier one.
        if (isArray || hasText)
            table[element->Value()] = value;
    }
    return !table.empty();
}

bool IsItemKey(const std::string& key)
{
    if (key.empty() || !IsNameStart(static_cast<unsigned char>(key[0])))
        return false;
    for (unsigned char c : key) {
        if (!IsNameChar(c))
            return false;
    }
    return true;
}

namespace {

// The shape of an item decides which of its fields is read; the others are ignored. Refused keys
// are appended, so entries already in the caller's list stay.
void BuildItemDocument(const ItemStore& items, TiXmlDocument& document, std::vector<std::string>* refused)
{
    document.LinkEndChild(new TiXmlDeclaration("1.0", "", ""));
    auto* root = new TiXmlElement("MovieMetaData");
    root->SetAttribute("version", 1);
    document.LinkEndChild(root);
    for (const auto& [key, item] : items) {
        if (!IsItemKey(key)) {
            if (refused != nullptr)
                refused->push_back(key);
            continue;
        }
        auto* element = new TiXmlElement(key.c_str());
        if (item.shape == Item::Text) {
            AddText(element, item.text, item.encoding);
        } else {
            element->SetAttribute("type", "array");
            if (item.shape == Item::Array) {
                AddItems(element, item.array, item.encoding);
            } else {
                for (const auto& row : item.rows) {
                    auto* inner = new TiXmlElement("Item");
                    // Each row needs the mark as well: JoinArray recognises a nested array by it
                    // and would otherwise look for text directly in the row and find none.
                    inner->SetAttribute("type", "array");
                    AddItems(inner, row, item.encoding);
                    element->LinkEndChild(inner);
                }
            }
        }
        root->LinkEndChild(element);
    }
}

}  // namespace

std::string PrintItemDocument(const ItemStore& items, std::vector<std::string>* refused)
{
    TiXmlDocument document;
    BuildItemDocument(items, document, refused);
    TiXmlPrinter printer;
    printer.SetIndent("    ");
    printer.SetLineBreak("\n");
    document.Accept(&printer);
    return printer.Str();
}

bool SaveItemDocument(const ItemStore& items, const std::string& path, std::vector<std::string>* refused)
{
    TiXmlDocument document;
    BuildItemDocument(items, document, refused);
    // Opening for writing empties an existing file at once, so its old content is gone even when
    // the save fails later.
    FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr)
        return false;
    // The library's writer does not look at the close, where a full disk
    // shows when the last buffer is written.
    const bool written = document.SaveFile(file);
    // The close stands first in the condition so that it also runs after a failed write; the other
    // way round the file would stay open.
    return std::fclose(file) == 0 && written;
}

}  // namespace TagProbe
