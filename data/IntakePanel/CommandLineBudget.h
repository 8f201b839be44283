// How much of a command line FacetDesk opens: every name becomes a tab of
// its own, and the whole list opens in one pass of the event loop, at some
// tenth of a second of the window's thread a tab, so a list of thousands of
// pictures would take all memory with the window frozen. The names are
// looked at from the first, each for what it would take, estimated before
// anything is opened: one that fits in what the memory this machine can
// give them leaves is chosen, one that does not is passed over, until
// kMostNames are chosen; the rest are left. As the chosen names load, each
// is charged what it really holds where that is more than its estimate (a
// file that changed since it was looked at, a header that hides its size):
// one past the memory left once loaded is closed again, and the names after
// it are looked at while tabs remain. What did not open is told at the end
// in one line, with why.
#pragma once

#include <FileHeaders/LoadedBytes.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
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
    // The names of one reason that the line tells by name; the rest it counts.
    static constexpr size_t kNamedOfAReason = 3;
    // What the program's own memory may grow by while a name loads beyond
    // what its data holds, and is not charged to it: the tables a loader
    // makes on its first use, the heap's own growth.
    static constexpr uint64_t kLoadSlackBytes = 2ull << 20;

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
        Chosen,      // it fits by its estimate and is to be loaded
        Opens,       // it is open in its tab
        PassedOver,  // it cannot fit in what the names before it leave
        Overran,     // loaded, it held more than the names before it left
        Unreadable,  // its file cannot be read
        NotAFile,    // it names a folder, a pipe, a device or a socket
        TooLarge,    // a picture file beyond what the picture loaders read
        NoLoader,    // no loader takes it
        Refused,     // its loader refused it and told why
    };
    struct Name {
        Fate fate = Fate::Left;
        fileheaders::LoaderKind kind = fileheaders::LoaderKind::None;
        uint64_t bytes = 0;  // what it would take, then what it took
        uint64_t held = 0;   // what its data would hold loaded, with no view
        int error = 0;       // the errno of an unreadable one, a not-a-file's type
    };

    CCommandLineBudget(std::vector<std::string> paths, uint64_t budget, KindOf kindOf);

    // The names to load next: those chosen from the first not looked at yet,
    // until the names open or chosen reach kMostNames, or kMostNames have
    // not opened (passed over, overran, unreadable, not a file, too large or
    // refused). A project counts its file: what it names is bounded as it
    // loads, and its loader tells its own failures. Empty once the bounds or
    // the names' end are reached.
    std::vector<size_t> Choose();
    // Whether a chosen name still fits beside what the names open take, by
    // its estimate; one that does not is passed over.
    bool Fits(size_t name);
    // A chosen name has loaded and the program's memory grew by `grown`
    // meanwhile: it takes its estimate, or what its data holds beyond the
    // estimate's, as often as a view holds it, when that is more. Whether it
    // fits; one that does not is to be closed again (`closable`) and has
    // overran, else it is counted open anyway.
    bool Loaded(size_t name, uint64_t grown, bool closable = true);
    // A name that overran has gone again, and the program's memory is still
    // `left` more than before it loaded (what its loader keeps for the next
    // one): that counts beside what the names open take.
    void Closed(size_t name, uint64_t left);
    // A chosen name whose loader, or whose showing, refused it.
    void Refused(size_t name);

    const std::vector<Name>& Names() const { return m_names; }
    // What the names open take.
    uint64_t Taken() const { return m_taken; }
    size_t Opened() const;

    // What did not open and why, in one line: empty when every name opened,
    // or when the names that did not were refused by their loaders, which
    // told why, and no bound was reached.
    std::string Told() const;

    // Bytes as the message tells them: "512 MB", "2.6 GB".
    static std::string Size(uint64_t bytes);

private:
    void LookAt(size_t name);
    size_t Counted(Fate fate) const;

    std::vector<std::string> m_paths;
    std::vector<Name> m_names;
    uint64_t m_budget = 0;
    KindOf m_kindOf;
    std::map<std::string, fileheaders::LoaderKind> m_kinds;  // asked once an extension
    size_t m_next = 0;
    uint64_t m_taken = 0;    // by the names open
    uint64_t m_kept = 0;     // of the names closed again
    uint64_t m_pending = 0;  // by the names chosen, by their estimates
    size_t m_failed = 0;
};
