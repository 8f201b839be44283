// Feeds arbitrary bytes to the FLM reader as a file and reads every frame in
// both output modes.
#include "FLMReader.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int handle = memfd_create("flm", MFD_CLOEXEC);
    if (handle < 0)
        return 0;
    if (size > 0 && write(handle, data, size) != static_cast<ssize_t>(size)) {
        close(handle);
        return 0;
    }
    lseek(handle, 0, SEEK_SET);
    auto reader = flmreadwrite::FLMReader::FromHandle(handle);
    if (!reader)
        return 0;
    const size_t pixels = static_cast<size_t>(reader->GetWidth()) * static_cast<size_t>(reader->GetHeight());
    // Frames of the largest sizes only cost time here; their reads take the
    // same paths as small ones.
    if (pixels > (1u << 20))
        return 0;
    // Exactly the size the caller's buffer has, so that the sanitizer sees
    // any write past it.
    std::vector<unsigned char> gray(pixels), colour(pixels * 3);
    const int frames = reader->GetFrameCount();
    for (int i = 0; i < frames && i < 64; ++i) {
        reader->ReadFrame(static_cast<unsigned>(i), gray.data(), 0);
        reader->ReadFrame(static_cast<unsigned>(i), colour.data(), 1);
        int number = 0;
        reader->GetFrameNumber(static_cast<unsigned>(i), &number);
    }
    reader->ReadFrame(static_cast<unsigned>(frames), gray.data(), 0);
    return 0;
}
