#include "SubtitleTrack.h"

#include <qvl/utils/ProgramRun.h>

#include <qvl/platform/Platform.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <vector>

namespace CaptionTagsInline {

namespace {

std::mutex s_programLock;
std::string s_program;

std::string Joined(const std::vector<std::string>& arguments)
{
    std::string line;
    for (const std::string& argument : arguments)
        line += (line.empty() ? "" : " ") + argument;
    return line;
}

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

PrivateFolder::PrivateFolder()
{
    std::error_code error;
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

void PrivateFolder::Remove()
{
    if (m_path.empty())
        return;
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
    m_path.clear();
}

bool ExtractSubtitleTrack(const std::string& moviePath, const std::string& sideFile, std::string* commandLine)
{
    const std::vector<std::string> arguments = {
        FfmpegProgram(), "-nostdin", "-v",   "error", "-y", "-i",  "file:" + moviePath, "-map", "0:s:0",
        "-an",           "-vn",      "-c:s", "srt",   "-f", "srt", "file:" + sideFile};
    if (commandLine != nullptr)
        *commandLine = Joined(arguments);
    // A movie that is no regular file is not handed to ffmpeg at all.
    if (FileSize(moviePath) < 0)
        return false;
    qvl::RunProgram(arguments, kExtractLimit);
    return FileSize(sideFile) > 0;
}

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

PackResult PackSubtitleTrack(const std::string& moviePath, const std::string& sideFile, std::string* commandLine,
                             std::string* error)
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
    std::string copy = (movie.parent_path() / ("." + movie.stem().string() + "-XXXXXX" + extension)).string();
    const int fd = ::mkstemps(copy.data(), static_cast<int>(extension.size()));
    if (fd < 0) {
        *error = std::strerror(errno);
        return PackResult::FileSystemError;
    }
    ::close(fd);
    const std::vector<std::string> arguments = {FfmpegProgram(),
                                                "-nostdin",
                                                "-v",
                                                "error",
                                                "-y",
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
                                                "-map_metadata",
                                                "0",
                                                "-c:v",
                                                "copy",
                                                "-c:a",
                                                "copy",
                                                "-c:s",
                                                "mov_text",
                                                "file:" + copy};
    if (commandLine != nullptr)
        *commandLine = Joined(arguments);
    const qvl::ProgramResult run = qvl::RunProgram(arguments, kPackLimit);
    StreamCounts after;
    const bool good = run.Succeeded() && FileSize(copy) > 0 && CountStreams(copy, &after) &&
                      after.video == before.video && after.audio == before.audio && after.subtitle == 1;
    if (!good) {
        ::unlink(copy.c_str());
        return PackResult::NoOutput;
    }
    if (::chmod(copy.c_str(), movieStatus.st_mode & 07777) != 0 || ::rename(copy.c_str(), moviePath.c_str()) != 0) {
        *error = std::strerror(errno);
        ::unlink(copy.c_str());
        return PackResult::FileSystemError;
    }
    return PackResult::Replaced;
}

}  // namespace CaptionTagsInline
