/*
 * Appends log text to one file per level, times steps, groups disparities and writes images. A log
 * statement passes its record from BeginLogStatement through the Write functions, which all end in
 * WritePiece. The file lock is held for one piece at a time, so pieces of statements from
 * different threads can interleave. The stopwatch lives in two atomics shared by all threads, and
 * DominantDisparity builds on GroupDisparities and MeanOf.
 */
#include "FileLog.h"

#include <qvl/utils/FileSystem.h>
#include <qvl/utils/Utilities.h>

#include <opencv2/imgcodecs.hpp>

#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <sstream>

namespace Correlator {
namespace {

// Every thread that measures writes to the same three files.
std::mutex& LogLock()
{
    // A local static is constructed once, on first use, even when several threads arrive together.
    static std::mutex lock;
    return lock;
}

// The library's one stopwatch, shared by every thread that measures: a
// start and the last elapsed time in milliseconds of the system's tick
// count. A stop without a start measures from 0.
std::atomic<int64_t> s_start{0};
std::atomic<int32_t> s_lastElapsed{0};

// The steady clock does not jump when the system time is changed, so differences of two counts
// stay meaningful. The count itself is not a time of day.
int64_t TickCount()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

LogRecord WritePiece(LogRecord record, const std::string& text)
{
    // The folder is resolved again for each piece. When that gives an empty name the text is
    // dropped, but the record still goes on, so the rest of the chain runs as usual.
    const std::string folder = LogFolder();
    if (!folder.empty()) {
        const std::lock_guard<std::mutex> guard(LogLock());
        AppendToLogFile(folder + "/" + LogFileName(record.level), text);
    }
    record.opened = false;
    return record;
}

}  // namespace

std::string LogFolder(const std::string& sub)
{
    std::string folder = Utilities::GetLogDirectory();
    if (!sub.empty())
        folder += "/" + sub;
    // The empty string is the failure signal that the callers here test before they build a path.
    return Utilities::CreateDirectoryRecursive(folder) ? folder : std::string();
}

std::string LogFileName(int level)
{
    switch (level) {
    case kLogDebug:
        return "log_debug.log";
    case kLogInfo:
        return "log_info.log";
    default:
        return "log_error.log";
    }
}

bool AppendToLogFile(const std::string& path, const std::string& text)
{
    return FileSystem::WriteLogFile(path, text, FileSystem::LogFileMode::Appended);
}

LogRecord BeginLogStatement(int level)
{
    LogRecord record;
    record.level = level;
    // The statement's file is there from its beginning, even before a piece.
    const std::string folder = LogFolder();
    if (!folder.empty()) {
        const std::lock_guard<std::mutex> guard(LogLock());
        // Appending an empty text creates the file without changing its content; the result only
        // sets the flag, and later pieces are tried whatever it says.
        record.opened = AppendToLogFile(folder + "/" + LogFileName(level), std::string());
    }
    return record;
}

LogRecord WriteText(LogRecord record, const std::string& text) { return WritePiece(record, text); }

LogRecord WriteElapsed(LogRecord record) { return WritePiece(record, std::to_string(s_lastElapsed.load())); }

LogRecord WriteFloat(LogRecord record, float value)
{
    std::ostringstream text;
    text << value;
    return WritePiece(record, text.str());
}

LogRecord WriteCount(LogRecord record, uint64_t value) { return WritePiece(record, std::to_string(value)); }

void StartStopwatch() { s_start = TickCount(); }

int32_t StopStopwatch()
{
    const int32_t elapsed = static_cast<int32_t>(TickCount() - s_start.load());
    // Stored before logging because WriteElapsed prints this shared value, not the local one. If
    // another thread stops in between, the log shows that thread's time while the return value
    // stays this call's own.
    s_lastElapsed = elapsed;
    WriteText(WriteElapsed(BeginLogStatement(kLogDebug)), "\n");
    return elapsed;
}

// The result depends on input order. With 0, 15, 30, 10 the 30 is within 20 of 15 but not of 0, so
// it opens a second group; the 10 fits both groups and joins the first, giving {0, 15, 10} and
// {30}.
std::vector<std::vector<float>> GroupDisparities(std::vector<float> values)
{
    std::vector<std::vector<float>> groups;
    for (float value : values) {
        bool placed = false;
        for (auto& group : groups) {
            bool near = true;
            for (float member : group)
                near = near && std::fabs(value - member) <= 20.0f;
            if (near) {
                group.push_back(value);
                placed = true;
                break;
            }
        }
        if (!placed)
            groups.push_back({value});
    }
    return groups;
}

int DominantDisparity(std::vector<float> values, float* mean)
{
    const std::vector<std::vector<float>> groups = GroupDisparities(std::move(values));
    WriteText(BeginLogStatement(kLogInfo), "disp\n");
    WriteText(BeginLogStatement(kLogInfo), "dispGroups:\n");
    size_t chosen = 0;
    for (size_t i = 0; i < groups.size(); ++i) {
        WriteText(BeginLogStatement(kLogInfo), "  group:\n");
        // The strict comparison keeps the first of equally large groups. Sizes 2, 3, 3 choose
        // index 1, and the function returns 2 because two groups have that size.
        if (groups[i].size() > groups[chosen].size())
            chosen = i;
    }
    WriteText(BeginLogStatement(kLogInfo), "dispGroup[maxInd]:\n");
    // This return must come before groups[chosen], which does not exist for an empty input.
    // Otherwise the result is at least 1, since the chosen group counts itself.
    if (groups.empty())
        return 0;
    const std::vector<float>& group = groups[chosen];
    if (mean)
        *mean = MeanOf(group, static_cast<int>(group.size()));
    int sharing = 0;
    for (const auto& other : groups)
        sharing += other.size() == group.size() ? 1 : 0;
    return sharing;
}

float MeanOf(std::vector<float> values, int n)
{
    if (n <= 0)
        return 0.0f;
    float sum = 0.0f;
    for (int i = 0; i < n && i < static_cast<int>(values.size()); ++i)
        sum += values[static_cast<size_t>(i)];
    return sum / static_cast<float>(n);
}

void SaveImage(const cv::Mat& image, std::string fileName)
{
    const std::string folder = LogFolder();
    if (folder.empty() || image.empty())
        return;
    // Encoded here and written through the log folder's own opener, which
    // neither follows a link nor waits on a FIFO planted under the name.
    const size_t dot = fileName.rfind('.');
    std::vector<uchar> bytes;
    try {
        // The extension, dot included, selects the encoder, so a name without a dot is refused
        // before substr is reached. OpenCV throws for an extension it has no encoder for, which
        // the handler turns into a skipped image.
        if (dot == std::string::npos || !cv::imencode(fileName.substr(dot), image, bytes))
            return;
    } catch (const cv::Exception&) {
        // The writer's outcome is not passed on.
        return;
    }
    FileSystem::WriteLogFile(folder + "/" + fileName, std::string(bytes.begin(), bytes.end()));
}

}  // namespace Correlator
