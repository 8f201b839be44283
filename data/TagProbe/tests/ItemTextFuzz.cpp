// Feeds arbitrary bytes to the item text parse, as a comment or profile
// description from a file of any origin reaches it.
#include "ItemText.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    TagProbe::ItemTable table;
    TagProbe::ParseItemText(text, table);
    TagProbe::ItemStore store;
    for (const auto& [key, value] : table) {
        TagProbe::Item item;
        item.text = value;
        item.encoding = 1;
        store[key] = item;
    }
    TagProbe::ItemTable again;
    TagProbe::ParseItemText(TagProbe::PrintItemDocument(store), again);
    return 0;
}
