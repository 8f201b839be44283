// Paths arrive as UTF-8 text; text that is not valid UTF-8 is refused with
// the standard range error "bad conversion".
#pragma once

#include <stdexcept>
#include <string>

namespace PictureKit {

inline std::wstring Utf8ToWide(const std::string& text)
{
    std::wstring wide;
    for (size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        int extra = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : -1;
        // For a single byte the limit is raised by one and never trips; a longer sequence must end
        // within the text.
        if (extra < 0 || i + size_t(extra) >= text.size() + (extra == 0 ? 1 : 0))
            throw std::range_error("bad conversion");
        // The mask drops the length bits: C3 A9 gives 0xC3 & 0x1F = 3, then (3 << 6) | 0x29 =
        // 0xE9.
        unsigned long code = extra == 0 ? lead : lead & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + size_t(k)]);
            if ((next & 0xC0) != 0x80)
                throw std::range_error("bad conversion");
            code = (code << 6) | (next & 0x3F);
        }
        // Smallest code per sequence length, which refuses overlong forms: C0 80 decodes to 0,
        // below 0x80.
        static const unsigned long kMin[] = {0, 0x80, 0x800, 0x10000};
        if (code < kMin[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            throw std::range_error("bad conversion");
        wide.push_back(static_cast<wchar_t>(code));
        i += size_t(extra) + 1;
    }
    return wide;
}

}  // namespace PictureKit
