// Feeds arbitrary bytes to the side file's entry reader, entry after entry,
// as a side file or an extracted subtitle track reaches it.
#include "SideFile.h"

#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::istringstream input(std::string(reinterpret_cast<const char*>(data), size));
    // A budget that the input itself can run out of, as a larger file runs
    // out of the reader's.
    size_t budget = size / 2;
    for (int i = 0; i < 64 && input; ++i) {
        CaptionTags::SrtEntry entry;
        if (!CaptionTags::ReadEntry(input, entry, budget))
            break;
        std::string document;
        CaptionTags::FindDocument(entry.text, &document);
    }
    CaptionTags::SideFilePathOf(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
