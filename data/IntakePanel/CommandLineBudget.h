// How much of a command line FacetDesk opens: every name becomes a tab of
// its own, and the whole list opens in one pass of the event loop, so a list
// of thousands of pictures would take all memory with the window frozen.
// The list is opened from its first name for as long as what the names would
// take, estimated before anything is opened, fits the memory this machine
// can give them.
#pragma once

#include <FileHeaders/LoadedBytes.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CCommandLineBudget {
public:
    // A tab of its own with its view.
    static constexpr uint64_t kTabBytes = fileheaders::kTabBytes;
    // What a picture takes whose size its header hides beyond the bytes read
    // of it: the largest that the picture loader opens.
    static const uint64_t kUnknownBytes;

    // The kind of the loader that takes names of a lower-case extension.
    using KindOf = std::function<fileheaders::LoaderKind(const std::string& extension)>;

    // What the file at `path` would take once open in a tab of its own: the
    // tab, and the data's pixels where the file's header, read as the loader
    // of `kind` reads it, tells its size (for a video the frames it keeps and
    // reads ahead besides), kUnknownBytes where the size may lie beyond what
    // is read of it, else the file's own size. Nothing for a name that no
    // loader takes.
    static uint64_t EstimateBytes(const std::string& path, fileheaders::LoaderKind kind);

    // How many of the names, from the first, fit in `budget` together; the
    // first always does, as it would from the File menu. `taken` gets what
    // those names would take. A project counts its file: what it names is
    // bounded as it loads.
    static size_t NamesWithin(const std::vector<std::string>& paths, uint64_t budget, const KindOf& kindOf,
                              uint64_t* taken);

    // Bytes as the message tells them: "512 MB", "2.6 GB".
    static std::string Size(uint64_t bytes);
};
