// What a file will take in memory once its loader has loaded it, told from
// its header before anything is loaded: shown in a tab of its own, as a
// file named on the command line is, or held as one of a project's items
// until it is shown.
#pragma once

#include <FileHeaders/FileShape.h>

#include <cstdint>
#include <string>
#include <utility>

FILEHEADERS_BEGIN
namespace fileheaders {

enum class Keeping {
    Shown,  // in a tab of its own, with its view
    Held,   // loaded, and shown by no view yet
};

// A tab of its own with its view, as measured with small pictures (some
// 11.5 MB a tab).
constexpr uint64_t kTabBytes = 13ull << 20;

// What the loaded data takes kept so, from its shape; a movie shown on this
// machine as its memory stands now.
uint64_t ShapeBytes(const LoadedShape& shape, Keeping keeping);
// The same on a machine with `freeBytes` free, as a movie's reader reckons
// it (AvailableBytes) when it sizes its blocks of frames.
uint64_t ShapeBytes(const LoadedShape& shape, Keeping keeping, uint64_t freeBytes);

// A movie's reader decodes its frames in blocks, its own rule: a block holds
// up to three seconds of frames (`fps` a second), two with 3 GiB free or
// less, one with 2 GiB or less, and never more than the movie's `frames`.
int64_t ReadBlockFrames(int fps, uint64_t frames, double freeGiB);
// It shortens a block of `size` frames of `frameBytes` each to what four
// blocks hold in `bytes` (half the memory free), but to no fewer than
// kMinReadBlock frames.
int64_t FitReadBlock(int64_t size, uint64_t frameBytes, uint64_t bytes);
constexpr int64_t kMinReadBlock = 2;
// What an open movie adds to the image pool's limit, for the pictures given
// back to the pool for reuse: a movie keeps them as it plays.
constexpr uint64_t kPoolRaiseBytes = 207667200;

// What data that holds `held` bytes loaded, with no view, takes once a view
// shows it, beside its tab: a picture its pixels as often as a view holds
// them, other data as much as it holds.
uint64_t ShownBytes(uint64_t held, LoaderKind kind);

// What a picture takes kept so whose size its header hides beyond the bytes
// read of it: the most that the picture loader opens.
uint64_t UnknownBytes(Keeping keeping);

// What the open regular file `fd` (which stays the caller's; -1 for a name
// that is no regular file), named with the lower-case `extension`, takes
// once the loader of `kind` has loaded it and it is kept so: the data's
// pixels where its header tells their size (for a video the frames it can
// keep and read ahead besides), UnknownBytes where the size may lie beyond
// what is read of it, nothing where the picture or video loader finds no
// size and refuses the file, and a model's or markup's own file size; a tab
// of its own besides for what is shown. Nothing for a name that no loader
// takes. Only the file's header is read.
uint64_t EstimateBytes(int fd, const std::string& extension, LoaderKind kind, Keeping keeping);
// The same from the file's shape as ReadFileShape read it for `kind`, so
// that one header read serves both ways of keeping.
uint64_t EstimateBytes(const FileShape& file, LoaderKind kind, Keeping keeping);

// The lower-case text after the last "." of the path, as the loader
// registry takes a name's extension.
std::string ExtensionOf(const std::string& path);

// Bytes as a message tells them: "512 MB", "2.6 GB".
std::string SizeText(uint64_t bytes);
// Two sizes that a message tells together, as SizeText tells them; where
// they differ and would read alike, with as many more digits as tell them
// apart: "1.44 GB" and "1.41 GB", "512.4 MB" and "512.0 MB".
std::pair<std::string, std::string> SizeTexts(uint64_t first, uint64_t second);

}  // namespace fileheaders
FILEHEADERS_END
