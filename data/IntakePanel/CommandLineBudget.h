// How much of a command line FacetDesk opens: every name becomes a tab of
// its own, and the whole list opens in one pass of the event loop, at some
// tenth of a second of the window's thread a tab, so a list of thousands of
// pictures would take all memory with the window frozen. The names are
// looked at from the first, each for what it would take, estimated before
// anything is opened: one that fits in what the memory this machine can
// give them leaves opens, one that does not is passed over, until
// kMostNames have opened; the rest are left.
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
    // The tabs a user can work with, the most that one start opens; a
    // project counts as one.
    static constexpr size_t kMostNames = 20;

    // The kind of the loader that takes names of a lower-case extension.
    using KindOf = std::function<fileheaders::LoaderKind(const std::string& extension)>;

    // What the file at `path` would take once open in a tab of its own: the
    // tab, and the data's pixels where the file's header, read as the loader
    // of `kind` reads it, tells its size (for a video the frames its reader
    // keeps besides), kUnknownBytes where the size may lie beyond what is
    // read of it, the tab alone where the picture or video loader finds no
    // size and refuses the file, else (a model, a markup) the file's own
    // size. Nothing for a name that no loader takes.
    static uint64_t EstimateBytes(const std::string& path, fileheaders::LoaderKind kind);

    // What becomes of a name.
    enum class Fate {
        Left,        // never looked at: the bounds were reached before it
        Opens,       // it fits
        PassedOver,  // it cannot fit in what the names before it leave
        Unreadable,  // its file cannot be read
        NoLoader,    // no loader takes it
    };
    struct Name {
        Fate fate = Fate::Left;
        uint64_t bytes = 0;  // what it would take, for one looked at
        int error = 0;       // the errno of the refusal, for one unreadable
    };
    struct Choice {
        std::vector<Name> names;  // one a name, in order
        uint64_t taken = 0;       // what the names that open take
    };

    // The names that open within `budget` bytes, from the first, until
    // kMostNames have opened or kMostNames have not (passed over or
    // unreadable). A project counts its file: what it names is bounded as
    // it loads, and its loader tells its own failures. A name that no
    // loader takes is passed by without a word, as it is when the names
    // open.
    static Choice Choose(const std::vector<std::string>& paths, uint64_t budget, const KindOf& kindOf);

    // What the choice leaves unopened, in one line that names the bounds:
    // empty when every name opens (unreadable names are told as they load).
    static std::string Told(const std::vector<std::string>& paths, const Choice& choice, uint64_t budget);

    // Bytes as the message tells them: "512 MB", "2.6 GB".
    static std::string Size(uint64_t bytes);
};
