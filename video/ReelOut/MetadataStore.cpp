/*
 * Keeps metadata items by key and turns the whole set into one document, as a string or a file.
 * The setters check the key before they touch the store, then replace whatever the key held, even
 * an item of another shape. Print and Save succeed only when no item was refused.
 */
#include "MetadataStore.h"

#include <sstream>

namespace reelout {

namespace {

// Keys become element names; one that cannot be is refused when it is set.
bool ValidKey(const char* key) { return key != nullptr && TagProbe::IsItemKey(key); }

}  // namespace

bool CMetadataStore::SetText(const char* key, const std::string& text, int encoding)
{
    if (!ValidKey(key))
        return false;
    TagProbe::Item item;
    item.shape = TagProbe::Item::Text;
    item.encoding = encoding;
    item.text = text;
    m_items[key] = std::move(item);
    return true;
}

bool CMetadataStore::SetArray(const char* key, std::vector<std::string> texts, int encoding)
{
    // An empty list is refused, not stored, so an item already under the key stays.
    if (!ValidKey(key) || texts.empty())
        return false;
    TagProbe::Item item;
    item.shape = TagProbe::Item::Array;
    item.encoding = encoding;
    item.array = std::move(texts);
    m_items[key] = std::move(item);
    return true;
}

bool CMetadataStore::SetRows(const char* key, std::vector<std::vector<std::string>> rows)
{
    if (!ValidKey(key) || rows.empty())
        return false;
    TagProbe::Item item;
    item.shape = TagProbe::Item::ArrayOfArrays;
    item.rows = std::move(rows);
    m_items[key] = std::move(item);
    return true;
}

bool CMetadataStore::Remove(const char* key) { return ValidKey(key) && m_items.erase(key) == 1; }

bool CMetadataStore::Print(std::string& document) const
{
    std::vector<std::string> refused;
    // The caller's string is overwritten even when the answer is false.
    document = TagProbe::PrintItemDocument(m_items, &refused);
    return refused.empty() && !document.empty();
}

bool CMetadataStore::Save(const std::string& path) const
{
    std::vector<std::string> refused;
    return TagProbe::SaveItemDocument(m_items, path, &refused) && refused.empty();
}

std::string CMetadataStore::FromDouble(double value)
{
    std::ostringstream stream;
    // Default stream precision keeps six significant digits: 1234567.0 becomes "1.23457e+06".
    stream << value;
    return stream.str();
}

}  // namespace reelout
