// The exporter's named metadata items, turned into text as they are set and
// written as the XML item document: embedded (base64) in the movie's comment
// when an export begins, saved beside the movie when it ends.
#pragma once

#include <ItemText.h>

#include <string>
#include <vector>

namespace reelout {

class CMetadataStore {
public:
    bool Empty() const { return m_items.empty(); }
    const TagProbe::ItemStore& Items() const { return m_items; }

    bool SetText(const char* key, const std::string& text, int encoding);
    bool SetArray(const char* key, std::vector<std::string> texts, int encoding);
    bool SetRows(const char* key, std::vector<std::vector<std::string>> rows);
    bool Remove(const char* key);
    void Clear() { m_items.clear(); }

    // The printed document; false when an item cannot stand in it.
    bool Print(std::string& document) const;
    bool Save(const std::string& path) const;

    // The stream conventions of the stored texts ("%g" for doubles).
    static std::string FromDouble(double value);

private:
    TagProbe::ItemStore m_items;
};

}  // namespace reelout
