// How much of a command line FacetDesk opens: every name becomes a tab of
// its own, and the whole list opens in one pass of the event loop, so a list
// of thousands of pictures would take all memory with the window frozen.
// The list is opened from its first name for as long as what the names would
// take, estimated before anything is opened, fits the memory given to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CCommandLineBudget {
public:
    // A tab of its own with its view, as measured with small pictures
    // (some 11.5 MB a tab).
    static constexpr uint64_t kTabBytes = 13ull << 20;
    // The memory one command line may take beside the program's own.
    static constexpr uint64_t kBudgetBytes = 512ull << 20;

    // What the file at `path` would take once open in a tab of its own: the
    // tab, and the data's pixels where the file's header, read as the loader
    // of its extension reads it, tells its size (for a video the frames it
    // keeps and reads ahead besides), else the file's own size. Only a
    // regular file is read, and only its header.
    static uint64_t EstimateBytes(const std::string& path);

    // How many of the names, from the first, fit in `budget` together; the
    // first always does, as it would from the File menu. `taken` gets what
    // those names would take.
    static size_t NamesWithin(const std::vector<std::string>& paths, uint64_t budget, uint64_t* taken);

    // Bytes as the message tells them: "512 MB", "2.6 GB".
    static std::string Size(uint64_t bytes);
};
