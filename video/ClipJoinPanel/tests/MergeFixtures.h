// What the merge tests share: where the exporter library lies, and the
// small movies ffmpeg makes for them at test time.
#pragma once

#include <MetadataMovies.h>
#include <ShellAndFiles.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace mergetest {

// The build's program folder, where libReelOut.so lies.
inline std::string LibraryFolder()
{
    const char* bin = std::getenv("QVL_BIN_DIR");
    return bin != nullptr ? bin : "";
}

// A testsrc movie of `frames` frames at 10 per second, MPEG-4 in the
// container the name asks for.
inline std::string TestMovie(const std::filesystem::path& path, int width, int height, int frames)
{
    qvltest::Shell("ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=" + std::to_string(width) + "x" +
                   std::to_string(height) + ":rate=10 -frames:v " + std::to_string(frames) + " -c:v mpeg4 -q:v 2 " +
                   testing_support::ShellQuoted("file:" + path.string()));
    return path.string();
}

}  // namespace mergetest
