// How a picture is cut into textures that the GL can hold: one texture of the
// picture's own size when both sides lie within the context's limit, tiles of
// nearly equal size otherwise. A pure function of the sizes, so that a table
// of cases checks it without a window.
#pragma once

#include <vector>

namespace stereoout {

// One tile, in picture pixels counted from the first row in memory: it draws
// [x, x + width) by [y, y + height); its texture holds [heldX, heldX +
// heldWidth) by [heldY, heldY + heldHeight), that part with one column or row
// more on each side where a neighbour lies, so that linear filtering over a
// seam reads the neighbour's texels as one texture of the whole would.
struct TextureTile {
    int x, y, width, height;
    int heldX, heldY, heldWidth, heldHeight;

    bool operator==(const TextureTile& other) const
    {
        return x == other.x && y == other.y && width == other.width && height == other.height && heldX == other.heldX &&
               heldY == other.heldY && heldWidth == other.heldWidth && heldHeight == other.heldHeight;
    }
};

namespace tiles {

// A part of one side: where it starts and how long it is, drawn and held.
struct Span {
    int start, length, heldStart, heldLength;
};

// The parts of a side of `size` pixels with textures of at most `limit`:
// the whole side when it fits (a side of 0 included), else the fewest parts
// of nearly equal length that fit with a neighbour's pixel on either side;
// none when the limit leaves no room for that.
inline std::vector<Span> SpansOf(int size, int limit)
{
    if (size <= limit)
        return {{0, size, 0, size}};
    if (limit < 3)
        return {};
    const int room = limit - 2;
    const int count = static_cast<int>((static_cast<long long>(size) + room - 1) / room);
    std::vector<Span> spans;
    int start = 0;
    for (int i = 0; i < count; ++i) {
        const int length = size / count + (i < size % count ? 1 : 0);
        const int before = i > 0 ? 1 : 0;
        const int after = i + 1 < count ? 1 : 0;
        spans.push_back({start, length, start - before, length + before + after});
        start += length;
    }
    return spans;
}

}  // namespace tiles

// The tiles of a picture of width by height pixels, row by row from the
// first row in memory; none when it cannot be cut within `limit`.
inline std::vector<TextureTile> TilesOf(int width, int height, int limit)
{
    const std::vector<tiles::Span> columns = tiles::SpansOf(width, limit);
    const std::vector<tiles::Span> rows = tiles::SpansOf(height, limit);
    std::vector<TextureTile> result;
    for (const tiles::Span& row : rows)
        for (const tiles::Span& column : columns)
            result.push_back({column.start, row.start, column.length, row.length, column.heldStart, row.heldStart,
                              column.heldLength, row.heldLength});
    return result;
}

}  // namespace stereoout
