// The movie's subtitle track through the ffmpeg program: copied out into a
// side file, or packed from a side file into a copy of the movie that then
// replaces it. Paths reach ffmpeg as single arguments with the "file:"
// protocol, so no name can pass for an option or another protocol.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace CaptionTagsInline {

// Every wait on ffmpeg ends by these limits; copying streams of even long
// movies takes far less.
constexpr std::chrono::seconds kExtractLimit(120);
constexpr std::chrono::seconds kPackLimit(900);
// A track is extracted no further than its side-file reader reads: a movie
// may list one sample a million times, which ffmpeg writes out as gigabytes
// of text.
constexpr uint64_t kExtractBytes = 64u << 20;
// Tests make both limits smaller (0 restores the one above).
void SetExtractLimits(uint64_t bytes, std::chrono::milliseconds time);
// The time an extraction may take, as set.
std::chrono::milliseconds ExtractTimeLimit();
// Tests make the packing's limit smaller too (0 restores kPackLimit).
void SetPackLimit(std::chrono::milliseconds time);

// The ffmpeg program: beside the running executable when it is there, the
// system's /usr/bin/ffmpeg otherwise; always an absolute path.
std::string FfmpegProgram();
// Tests point the plug-in at another program ("" restores the default).
void SetFfmpegProgram(const std::string& path);

// A private folder (mode 0700) in the system's temporary folder, removed
// with what it holds when the object goes, unless it is kept.
class PrivateFolder {
public:
    PrivateFolder();
    ~PrivateFolder();
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;
    PrivateFolder(PrivateFolder&& other) noexcept;
    PrivateFolder& operator=(PrivateFolder&& other) noexcept;

    bool IsValid() const { return !m_path.empty(); }
    const std::string& Path() const { return m_path; }
    void Keep() { m_kept = true; }
    void Remove();

private:
    std::string m_path;
    bool m_kept = false;
};

struct TrackExtraction {
    bool written = false;  // some text of the track was kept
    uint64_t bytes = 0;    // the bytes kept
    // Why the track was cut, as the end of a sentence ("it holds more than
    // ..."); empty when it was kept whole.
    std::string cut;
};

// The command line of the extraction below, as it is logged.
std::string ExtractCommandLine(const std::string& moviePath);

// Has ffmpeg copy the movie's first subtitle stream as SRT through a pipe
// into `into`, a new file open for writing; with -1 the extraction ends at
// the track's first bytes, which tell only that there is one. The limits,
// or *cancel turning true, end it: the text is then cut after its last whole
// entry. Nothing else is written anywhere.
TrackExtraction ExtractSubtitleTrack(const std::string& moviePath, int into, const std::atomic<bool>* cancel);

// The movie's frame rate rounded to whole frames per second; 0 when the
// movie cannot be read or has no video.
int MovieFrameRate(const std::string& moviePath);

// Streams of a movie file as libavformat sees them; false when it cannot be
// opened.
struct StreamCounts {
    int video = 0;
    int audio = 0;
    int subtitle = 0;
};
bool CountStreams(const std::string& moviePath, StreamCounts* counts);

// Result of packing the side file into the movie.
enum class PackResult { Replaced, NoOutput, FileSystemError };

// Writes a copy of the movie with its video and audio streams copied and
// the side file as its one mov_text subtitle track (the movie's former
// subtitle tracks are not carried over), next to the movie, checks it, and
// renames it over the movie. The movie is untouched unless the result is
// Replaced. beforeRun is given the command line just before ffmpeg starts;
// error receives the file-system error's text.
PackResult PackSubtitleTrack(const std::string& moviePath, const std::string& sideFile,
                             const std::function<void(const std::string& commandLine)>& beforeRun, std::string* error);

}  // namespace CaptionTagsInline
