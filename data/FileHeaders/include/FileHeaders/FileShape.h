// What the loader that takes a file will make of it, read from the file's
// own header the way that loader reads it and before anything is loaded:
// the size of its pictures and their samples, and for a video its frames.
// The loader is the one the loader registry chooses for the name; only its
// header is read.
#pragma once

#include <FileHeaders/ByteSource.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vk {
struct IIntakeHubInternal;
}

FILEHEADERS_BEGIN
namespace fileheaders {

// The loaders whose files have headers of their own, by what they make.
enum class LoaderKind {
    None,     // no loader takes the name
    Picture,  // a picture or a side-by-side stereo picture
    Video,    // a movie, a frame file or an image set
    Other,    // a model, a markup: no header read here
};

// The kind of the loader that the registry chooses for the lower-case
// `extension`, as a file named on the command line or in a project is
// loaded: the first loader of the extension (of several files of it at
// once, for `multi`), by what its manifest says it makes.
LoaderKind LoaderKindOf(vk::IIntakeHubInternal* hub, const std::string& extension, bool multi = false);

// The video loader's source of a file by its lower-case extension: the
// codes of vk::VIDEO_SOURCE_*, 0 for none.
int VideoSourceOf(const std::string& extension);

struct LoadedShape {
    uint64_t width = 0;  // of a picture, or of each frame
    uint64_t height = 0;
    // Samples of 16 bits, read and kept beside the 8-bit picture shown.
    bool deep = false;
    // A video: its frames, the frames per second it plays at, and whether a
    // reader decodes blocks of frames ahead of the one shown (a movie).
    bool video = false;
    uint64_t frames = 0;
    uint64_t fps = 0;
    bool readsAhead = false;
};

struct FileShape {
    HeaderRead read = HeaderRead::NoSize;
    LoadedShape shape;
    // The file's size; 0 for what is no regular file.
    uint64_t fileBytes = 0;
};

// The shape of the open regular file `fd` (which stays the caller's), named
// with the lower-case `extension`, as the loader of `kind` reads it.
FileShape ReadFileShape(int fd, const std::string& extension, LoaderKind kind);

// The parts of it for pictures, movies and frame files.
HeaderRead ReadPictureShape(ByteSource& source, const std::string& extension, LoadedShape* out);
HeaderRead ReadMovieShape(ByteSource& source, const std::string& extension, LoadedShape* out);
HeaderRead ReadFrameFileShape(int fd, LoadedShape* out);

// Products and sums that stop at the largest value instead of wrapping: a
// header may claim any size.
inline uint64_t Times(uint64_t a, uint64_t b)
{
    const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
    return product > UINT64_MAX ? UINT64_MAX : uint64_t(product);
}
inline uint64_t Plus(uint64_t a, uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

// The memory that what the user names may still take on this machine: a
// share of the physical memory beside what the program holds already, and
// no more than a share of what is free now, nor than the same shares of
// every cgroup memory limit (memory.max) over the program and of its
// address-space limit (RLIMIT_AS), nor than the bound in bytes that the
// environment's FACETDESK_MEMORY_BUDGET sets (a test's, or a user's who
// wants FacetDesk to take less).
uint64_t MemoryShare();
// The bound that the text of FACETDESK_MEMORY_BUDGET sets: its bytes, or no
// bound (the largest value) for no text or text that is no number.
uint64_t MemoryBound(const char* text);
// The same from the numbers it is made of, in bytes.
uint64_t MemoryShare(uint64_t total, uint64_t available, uint64_t held);

// A limit on memory and what is in use under it, in bytes.
struct MemoryLimit {
    uint64_t limit = UINT64_MAX;
    uint64_t used = 0;
};

// Everything MemoryShare() is made of.
struct MemoryFigures {
    uint64_t total = 0;      // the machine's physical memory
    uint64_t available = 0;  // what its kernel counts free now, caches it can drop included
    uint64_t held = 0;       // what the program holds (its resident set, the heap's free pages given back)
    // Of that, the memory of its own data, not the pages of its files (its
    // code among them) that the system reads in as they are used.
    uint64_t own = 0;
    // The memory.max of the program's cgroup and of each cgroup above it
    // that sets one, each with what its processes use and the kernel cannot
    // drop (memory.current less the inactive file cache).
    std::vector<MemoryLimit> groups;
    // RLIMIT_AS, with the address space the program has mapped.
    MemoryLimit addressSpace;
    // The address space that the threads still to start will map, which
    // counts under that limit too.
    uint64_t threadsToCome = 0;
    uint64_t bound = UINT64_MAX;  // FACETDESK_MEMORY_BUDGET's
};
// A limit counts as a machine of its own size: the same shares of it, of
// what it leaves free and beside what the program holds under it.
uint64_t MemoryShare(const MemoryFigures& figures);

// Under an address-space limit (RLIMIT_AS) the heaps that glibc gives each
// thread of its own, 64 MiB of address space each whatever the thread
// holds, up to eight a processor, are kept to kThreadHeapsUnderALimit,
// which the threads share. Called as the program starts, before its
// threads run.
constexpr int kThreadHeapsUnderALimit = 4;
void KeepThreadHeapsWithinTheAddressSpace();

// The address space that the program's threads still to start will map,
// with `running` threads of its `kOwnThreads` and of kThreadsPerProcessor a
// processor (the GL's two, its rasterizer's and the other, Qt's pool's, the
// task scheduler's) running: a stack of `stackBytes` each, and the heaps
// that they may still make.
constexpr uint64_t kThreadsPerProcessor = 4;
constexpr uint64_t kOwnThreads = 6;
uint64_t ThreadsToComeBytes(uint64_t running, uint64_t processors, uint64_t stackBytes);
// This program's, now.
MemoryFigures MemoryFiguresNow();

// The cgroup folder of this program in the cgroup2 hierarchy, from the texts
// of /proc/self/mountinfo and /proc/self/cgroup; `top` gets the folder the
// hierarchy is mounted at. Empty where no cgroup2 hierarchy is mounted.
std::string CgroupFolder(const std::string& mountinfo, const std::string& cgroups, std::string* top);
// The memory limits set on the cgroup `folder` and on each parent up to
// `top`, from their memory.max, memory.current and memory.stat files.
std::vector<MemoryLimit> CgroupLimits(const std::string& top, const std::string& folder);

// What this machine's kernel counts free now (MemAvailable), caches it can
// drop included: the memory a movie's reader sizes its blocks by.
uint64_t AvailableBytes();

}  // namespace fileheaders
FILEHEADERS_END
