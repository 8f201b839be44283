// The last stage of a merge: loads the movie exporter library ReelOut by its
// absolute path, checks its version, and writes the merged frames as an
// H.264 QuickTime movie through the ffmpeg program. The movie is written
// under a temporary name beside the chosen one and takes that name only
// when it was closed well, so a failed run never touches a file the user
// chose to overwrite.
#pragma once

#include <qvl/helpers/Ref.h>
#include <qvl/utils/NamedLibrary.h>
#include <reelout/IReelOut.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class MovieWriter {
public:
    // `libraryFolder`: where "libReelOut.so" lies (the program's folder).
    explicit MovieWriter(std::string libraryFolder = qvl::CNamedLibrary::ProgramFolder());
    ~MovieWriter();
    MovieWriter(const MovieWriter&) = delete;
    MovieWriter& operator=(const MovieWriter&) = delete;

    // Loads and configures the exporter for one movie; false when the
    // library, its version, the ffmpeg engine or a setting is refused.
    bool SetUp(unsigned width, unsigned height, unsigned fps, const std::string& outputPath);
    // One frame of width x height x 3 bytes, red, green, blue, packed rows,
    // top row first. The first frame begins the movie.
    bool AddFrame(const uint8_t* pixels, int width, int height);
    // Closes the movie. With `keep` and a well-closed movie the file takes
    // the chosen name; otherwise whatever was written goes. True when the
    // movie now stands under the chosen name.
    bool Finish(bool keep);

    unsigned FramesWritten() const { return m_frameCount; }

private:
    int LoadExporter();
    void Discard();

    std::string m_folder;
    std::unique_ptr<qvl::CNamedLibrary> m_library;
    // 5.1: the source size and the engine object.
    qvl::Ref<reelout::IReelOut5_1> m_exporter;
    std::string m_outputPath;
    std::string m_partPath;
    bool m_begun = false;
    unsigned m_frameCount = 0;
    // The frame in the exporter's row order.
    std::vector<uint8_t> m_bottomUp;
};
