// The XML item text of the metadata scheme: the reader's flattening of a
// document into key and text, and the writer that prints a document from an
// item store.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace TagProbe {

// Keys in byte order, a key that begins another first.
using ItemTable = std::map<std::string, std::string>;

// Parses the document and stores each item element under root as key and
// text (arrays joined with line feeds, rows of arrays of arrays with blanks).
// Empties the table first; true when at least one item was stored.
bool ParseItemText(const std::string& text, ItemTable& table);

// One item of the writer's store: a text, a list of texts or a list of
// lists, each text written plain (0), in base64 (1) or as CDATA (2).
struct Item {
    enum Shape { Text, Array, ArrayOfArrays };
    Shape shape = Text;
    int encoding = 0;
    std::string text;
    std::vector<std::string> array;
    std::vector<std::vector<std::string>> rows;
};
using ItemStore = std::map<std::string, Item>;

// Whether the key can stand as an element name that the reader reads back:
// a letter or "_" first, then letters, digits, ".", "-", "_" and ":"; bytes
// from 0x80 on pass as name characters of UTF-8 text.
bool IsItemKey(const std::string& key);

// The printed document, root "MovieMetaData" version 1, items in key order.
// A key that is not an element name would make the whole document unreadable,
// so such items are left out and their keys listed in *refused.
std::string PrintItemDocument(const ItemStore& items, std::vector<std::string>* refused = nullptr);
// The same document written to a file by the XML library's own file writer,
// the form of the side files beside movies; false when it cannot be saved.
bool SaveItemDocument(const ItemStore& items, const std::string& path, std::vector<std::string>* refused = nullptr);

}  // namespace TagProbe
