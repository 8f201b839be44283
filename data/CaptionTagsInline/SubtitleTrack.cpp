/*
 * Runs ffmpeg to copy a movie's first subtitle stream out as SRT or to pack an SRT file into a
 * movie, and uses libavformat within the process to read frame rates and count streams.
 * ExtractSubtitleTrack reads ffmpeg's output through a pipe and applies the byte, time and cancel
 * limits itself. PackSubtitleTrack has ffmpeg write a copy beside the movie, checks its streams
 * and renames it over the movie. The program's path and the limits are process-wide settings under
 * one lock, and PrivateFolder owns a temporary directory that can be moved but not copied.
 */
#include "SubtitleTrack.h"

#include <qvl/utils/ProgramRun.h>

#include <qvl/platform/Platform.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <vector>

namespace CaptionTagsInline {

namespace {

// Guards the settings below. It is not recursive, and FfmpegProgram and the functions that return
// a time limit take it themselves, so none of them may be called while it is held.
std::mutex s_programLock;
std::string s_program;
// Zero stands for the built-in limit here and in the two times below, as an empty s_program stands
// for the default program.
uint64_t s_extractBytes = 0;
std::chrono::milliseconds s_extractTime(0);
std::chrono::milliseconds s_packTime(0);

// Puts single spaces between the arguments and quotes nothing, so the line serves the log only: a
// path with a space looks like two arguments. ffmpeg is started from the list itself.
std::string Joined(const std::vector<std::string>& arguments)
{
    std::string line;
    for (const std::string& argument : arguments)
        line += (line.empty() ? "" : " ") + argument;
    return line;
}

// Doubles as the test for a regular file: a missing path, a folder or a FIFO gives -1, while an
// empty file gives 0. Links are followed, so one that leads to a regular file passes.
long long FileSize(const std::string& path)
{
    struct stat status;
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return -1;
    return static_cast<long long>(status.st_size);
}

// Opens the movie with libavformat; null when it cannot.
AVFormatContext* OpenMovie(const std::string& moviePath)
{
    // libavformat opens what it is given, a FIFO as well.
    if (FileSize(moviePath) < 0)
        return nullptr;
    AVFormatContext* context = nullptr;
    if (avformat_open_input(&context, ("file:" + moviePath).c_str(), nullptr, nullptr) < 0)
        return nullptr;
    // A failed open leaves nothing to free, but from here on the context is open: it is closed on
    // failure and otherwise belongs to the caller, who ends with avformat_close_input.
    if (avformat_find_stream_info(context, nullptr) < 0) {
        avformat_close_input(&context);
        return nullptr;
    }
    return context;
}

}  // namespace

std::string FfmpegProgram()
{
    {
        std::lock_guard<std::mutex> guard(s_programLock);
        if (!s_program.empty())
            return s_program;
    }
    return qvl::ProgramBesideExecutable("ffmpeg");
}

void SetFfmpegProgram(const std::string& path)
{
    std::lock_guard<std::mutex> guard(s_programLock);
    s_program = path;
}

void SetExtractLimits(uint64_t bytes, std::chrono::milliseconds time)
{
    std::lock_guard<std::mutex> guard(s_programLock);
    s_extractBytes = bytes;
    s_extractTime = time;
}

void SetPackLimit(std::chrono::milliseconds time)
{
    std::lock_guard<std::mutex> guard(s_programLock);
    s_packTime = time;
}

namespace {
std::chrono::milliseconds PackTimeLimit()
{
    std::lock_guard<std::mutex> guard(s_programLock);
    return s_packTime.count() > 0 ? s_packTime : std::chrono::milliseconds(kPackLimit);
}
}  // namespace

std::chrono::milliseconds ExtractTimeLimit()
{
    std::lock_guard<std::mutex> guard(s_programLock);
    return s_extractTime.count() > 0 ? s_extractTime : std::chrono::milliseconds(kExtractLimit);
}

PrivateFolder::PrivateFolder()
{
    std::error_code error;
    // mkdtemp replaces the six X in place, so the string must be writable and afterwards holds the
    // folder's real name. m_path takes it only on success; an empty path means that there is no
    // folder.
    std::string pattern = (std::filesystem::temp_directory_path(error) / "facetdesk-srt-XXXXXX").string();
    if (!error && ::mkdtemp(pattern.data()) != nullptr)
        m_path = pattern;
}

PrivateFolder::~PrivateFolder()
{
    if (!m_kept)
        Remove();
}

PrivateFolder::PrivateFolder(PrivateFolder&& other) noexcept : m_path(std::move(other.m_path)), m_kept(other.m_kept)
{
    // A moved-from string may still hold text, and a path left in it would let the other object's
    // destructor delete the folder that now belongs here.
    other.m_path.clear();
}

PrivateFolder& PrivateFolder::operator=(PrivateFolder&& other) noexcept
{
    if (this != &other) {
        if (!m_kept)
            Remove();
        m_path = std::move(other.m_path);
        m_kept = other.m_kept;
        other.m_path.clear();
    }
    return *this;
}

// Does not look at m_kept, so a direct call deletes a kept folder too. Errors are dropped because
// this also runs in the destructor, and the cleared path makes a further call do nothing.
void PrivateFolder::Remove()
{
    if (m_path.empty())
        return;
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
    m_path.clear();
}

namespace {

// "120 s", "0.3 s".
std::string Seconds(std::chrono::milliseconds time)
{
    // Tenths are cut off, not rounded: 350 ms gives "0.3 s", 1050 ms gives "1.0 s" and 2000 ms
    // gives "2 s".
    const long long ms = time.count();
    return std::to_string(ms / 1000) + (ms % 1000 != 0 ? "." + std::to_string(ms % 1000 / 100) : "") + " s";
}

// A single write may take fewer bytes than it is given or be interrupted by a signal, so the loop
// goes on from the first byte not yet taken.
bool WriteAll(int fd, const char* bytes, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

}  // namespace

namespace {

// The first subtitle stream, as SRT, into the pipe.
std::vector<std::string> ExtractArguments(const std::string& moviePath)
{
    // The map "0:s:0" has no "?", so ffmpeg fails on a movie without subtitles and the pipe ends
    // with no text. The logged line and the real run both come from this list, which keeps them
    // alike.
    return {FfmpegProgram(), "-i",    "file:" + moviePath, "-an", "-vn", "-map", "0:s:0", "-c:s:0", "srt", "-f",
            "srt",           "pipe:1"};
}

}  // namespace

std::string ExtractCommandLine(const std::string& moviePath) { return Joined(ExtractArguments(moviePath)); }

TrackExtraction ExtractSubtitleTrack(const std::string& moviePath, int into, const std::atomic<bool>* cancel)
{
    const std::vector<std::string> arguments = ExtractArguments(moviePath);
    TrackExtraction result;
    // A movie that is no regular file is not handed to ffmpeg at all.
    if (FileSize(moviePath) < 0)
        return result;
    uint64_t limitBytes = kExtractBytes;
    const std::chrono::milliseconds limitTime = ExtractTimeLimit();
    {
        std::lock_guard<std::mutex> guard(s_programLock);
        if (s_extractBytes > 0)
            limitBytes = s_extractBytes;
    }
    qvl::PipedProgram program;
    if (!qvl::StartReadingProgram(arguments, program))
        return result;
    // The steady clock keeps the deadline in place when the system's time is changed.
    const auto deadline = std::chrono::steady_clock::now() + limitTime;
    std::vector<char> buffer(1 << 16);
    uint64_t kept = 0;
    // The end of the last whole entry, after its empty line, and the line
    // ends met since the last character of text.
    uint64_t entryEnd = 0;
    int lineEnds = 0;
    // True when the output is at its end or can no longer be read; ffmpeg is then left to finish,
    // while after any other way out of the loop it is killed. Whether the text is trimmed depends
    // on result.cut instead.
    bool ended = false;
    for (;;) {
        if (cancel != nullptr && cancel->load()) {
            result.cut = "its extraction was cancelled";
            break;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            result.cut = "its extraction took longer than " + Seconds(limitTime);
            break;
        }
        // Short waits, so that a cancel is seen soon.
        pollfd entry{program.outputFd, POLLIN, 0};
        const int ready = ::poll(&entry, 1, static_cast<int>(std::min<long long>(left.count(), 100)));
        if (ready < 0 && errno != EINTR) {
            ended = true;
            break;
        }
        // Nothing to read yet, or a signal came: back to the top, where the cancel flag and the
        // deadline are looked at again.
        if (ready <= 0)
            continue;
        const ssize_t got = ::read(program.outputFd, buffer.data(), buffer.size());
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (got <= 0) {
            ended = true;
            break;
        }
        // The first bytes already answer whether there is a track. Their number makes the result
        // count as written, though nothing is stored, and ffmpeg is killed below since its output
        // is not read further.
        if (into < 0) {
            kept = static_cast<uint64_t>(got);
            break;
        }
        // kept never passes limitBytes, so the subtraction cannot wrap. With a limit of 100, 90
        // kept and 30 read, 10 bytes are stored and the shortfall ends the loop below. A track of
        // exactly 100 bytes is not cut, as no further bytes arrive.
        const size_t keep = static_cast<size_t>(std::min<uint64_t>(static_cast<uint64_t>(got), limitBytes - kept));
        // An SRT entry ends with an empty line, that is, a second line feed with no text since the
        // first; carriage returns are passed over so that both line-end styles work. If "Hi"
        // starts at byte 10 and two line feeds follow at 12 and 13, entryEnd becomes 14. The count
        // outlives each read, so an empty line split between two blocks is found too.
        for (size_t i = 0; i < keep; ++i) {
            if (buffer[i] == '\n') {
                if (++lineEnds == 2)
                    entryEnd = kept + i + 1;
            } else if (buffer[i] != '\r') {
                lineEnds = 0;
            }
        }
        if (!WriteAll(into, buffer.data(), keep)) {
            result.cut = "it cannot be written (" + std::string(std::strerror(errno)) + ")";
            break;
        }
        kept += keep;
        if (keep < static_cast<size_t>(got)) {
            result.cut = "it holds more than " + std::to_string(limitBytes) + " bytes";
            break;
        }
    }
    ::close(program.outputFd);
    // Only our own child, by its id; one that has closed its output is let
    // end by itself a little while.
    if (!ended)
        ::kill(program.pid, SIGKILL);
    qvl::WaitProgram(program.pid, std::chrono::seconds(5));
    // A cut before the first whole entry leaves entryEnd at 0, and the track then counts as not
    // written. So does one whose file cannot be shortened, as its text may stop in the middle of
    // an entry.
    if (into >= 0 && !result.cut.empty()) {
        kept = entryEnd;
        if (::ftruncate(into, static_cast<off_t>(kept)) != 0)
            kept = 0;
    }
    result.bytes = kept;
    result.written = kept > 0;
    return result;
}

// Takes the average rate, or r_frame_rate when the average is not a positive fraction. 30000/1001
// is about 29.97 and gives 30; a rate below one half rounds to 0, which the writer treats as no
// rate.
int MovieFrameRate(const std::string& moviePath)
{
    AVFormatContext* context = OpenMovie(moviePath);
    if (context == nullptr)
        return 0;
    int rate = 0;
    const int index = av_find_best_stream(context, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index >= 0) {
        AVRational r = context->streams[index]->avg_frame_rate;
        if (r.num <= 0 || r.den <= 0)
            r = context->streams[index]->r_frame_rate;
        if (r.num > 0 && r.den > 0)
            rate = static_cast<int>(std::lround(av_q2d(r)));
    }
    avformat_close_input(&context);
    return rate;
}

// The caller's counts are reset before counting, so old values are not added to, and they stay
// untouched when the movie cannot be opened. Streams of other kinds, such as data, are left out.
bool CountStreams(const std::string& moviePath, StreamCounts* counts)
{
    AVFormatContext* context = OpenMovie(moviePath);
    if (context == nullptr)
        return false;
    *counts = StreamCounts();
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        switch (context->streams[i]->codecpar->codec_type) {
        case AVMEDIA_TYPE_VIDEO:
            ++counts->video;
            break;
        case AVMEDIA_TYPE_AUDIO:
            ++counts->audio;
            break;
        case AVMEDIA_TYPE_SUBTITLE:
            ++counts->subtitle;
            break;
        default:
            break;
        }
    }
    avformat_close_input(&context);
    return true;
}

// The movie's streams are counted first, as the measure for the copy. In ffmpeg's arguments the
// "?" lets a movie without video or without audio pass, while "1:0" has none, so a side file
// without a stream makes the run fail.
PackResult PackSubtitleTrack(const std::string& moviePath, const std::string& sideFile,
                             const std::function<void(const std::string& commandLine)>& beforeRun, std::string* error)
{
    const std::filesystem::path movie(moviePath);
    StreamCounts before;
    struct stat movieStatus;
    if (::stat(moviePath.c_str(), &movieStatus) != 0 || !S_ISREG(movieStatus.st_mode) ||
        !CountStreams(moviePath, &before))
        return PackResult::NoOutput;
    // The copy is made beside the movie, so that it replaces the movie by a
    // rename within one file system: the movie is either the old or the new
    // file, never half of one.
    const std::string extension = movie.extension().string();
    // "/m/clip.mp4" gives "/m/.clip-XXXXXX.mp4". The extension stays at the end because ffmpeg
    // picks the output format by it, and mkstemps is told its length, here 4, to find the X before
    // it.
    std::string copy = (movie.parent_path() / ("." + movie.stem().string() + "-XXXXXX" + extension)).string();
    const int fd = ::mkstemps(copy.data(), static_cast<int>(extension.size()));
    if (fd < 0) {
        *error = std::strerror(errno);
        return PackResult::FileSystemError;
    }
    ::close(fd);
    // The movie's video and audio streams copied and the side file as the
    // one subtitle track; "-y" because the copy's file was made beforehand.
    const std::vector<std::string> arguments = {FfmpegProgram(),
                                                "-i",
                                                "file:" + moviePath,
                                                "-i",
                                                "file:" + sideFile,
                                                "-map",
                                                "0:v?",
                                                "-map",
                                                "0:a?",
                                                "-map",
                                                "1:0",
                                                "-c:s",
                                                "mov_text",
                                                "-c:v",
                                                "copy",
                                                "-c:a",
                                                "copy",
                                                "-y",
                                                "file:" + copy};
    if (beforeRun)
        beforeRun(Joined(arguments));
    const qvl::ProgramResult run = qvl::RunProgram(arguments, PackTimeLimit());
    StreamCounts after;
    // Exit code 0 alone is not enough. A movie with 1 video, 2 audio and 3 subtitle streams must
    // give a copy with 1, 2 and 1; any other result deletes the copy and leaves the movie as it
    // was.
    const bool good = run.Succeeded() && FileSize(copy) > 0 && CountStreams(copy, &after) &&
                      after.video == before.video && after.audio == before.audio && after.subtitle == 1;
    if (!good) {
        ::unlink(copy.c_str());
        return PackResult::NoOutput;
    }
    // mkstemps makes the file with mode 0600, so the movie's permission bits are set before the
    // rename; set afterwards, the movie would be closed to other users for a moment. The mask
    // drops the file-type bits that stat reports along with them.
    if (::chmod(copy.c_str(), movieStatus.st_mode & 07777) != 0 || ::rename(copy.c_str(), moviePath.c_str()) != 0) {
        *error = std::strerror(errno);
        ::unlink(copy.c_str());
        return PackResult::FileSystemError;
    }
    return PackResult::Replaced;
}

}  // namespace CaptionTagsInline
