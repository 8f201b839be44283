// What the loader of a name on the command line will make of its file, read
// from the file's own header the way that loader reads it and before
// anything is loaded: the size of its pictures and their samples, and for a
// movie its frames. Each format is read by the library its loader reads it
// with: pictures through the image library (its TIFF and camera raw readers
// among them), JPEG through the JPEG library, movies through FFmpeg, frame
// files through their own header reader.
#pragma once

#include <cstdint>
#include <string>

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

// A regular file read at positions of the caller's choosing, at most
// kMaxHeaderBytes of it in all: a header never needs more, whatever a
// damaged one claims.
class CHeaderFile {
public:
    static constexpr uint64_t kMaxHeaderBytes = 16ull << 20;

    explicit CHeaderFile(int fd);
    uint64_t Size() const { return m_size; }
    // Up to `bytes` from `at`, fewer at the end of the file or of the
    // bytes it may read; the count read.
    uint64_t ReadAt(uint64_t at, void* to, uint64_t bytes);

private:
    int m_fd;
    uint64_t m_size = 0;
    uint64_t m_read = 0;
};

namespace LoaderHeaders {

// The shape of the open file whose name has the lower-case `extension`, as
// the loader of that extension reads it; false when that loader finds no
// size in it (a damaged file, or content of another format than the name
// says), or when no loader of the extension reads a header of its own.
bool Read(int fd, const std::string& extension, LoadedShape* out);

// The parts of Read for pictures (jpg, jpeg, jps, tif, tiff, png, pns, bmp
// and the camera raw formats) and for movies (mov, mp4, avi) and frame files
// (flm).
bool ReadPicture(CHeaderFile& file, const std::string& extension, LoadedShape* out);
bool ReadMovie(CHeaderFile& file, const std::string& extension, LoadedShape* out);
bool ReadFrameFile(int fd, LoadedShape* out);

}  // namespace LoaderHeaders
