// The library's own plain-text logs, one file per level in the log folder,
// written statement by statement; the stopwatch that times the measuring
// steps; and the small services of the matching code: the dominant disparity
// of a set of matches and the saving of inspection images. Nothing here
// reaches the caller as a failure: a piece that cannot be written is lost and
// measuring goes on.
#pragma once

#include <opencv2/core.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace Correlator {

// Levels of the log statements; any other value writes to the error log.
constexpr int kLogDebug = 0;
constexpr int kLogInfo = 1;
constexpr int kLogError = 2;

// The folder of the library's files below the log folder (sub may be empty),
// made when missing; "" when it cannot be made.
std::string LogFolder(const std::string& sub = std::string());

// "log_debug.log", "log_info.log" or "log_error.log".
std::string LogFileName(int level);

// Appends text to a file; false when it cannot be opened or written.
bool AppendToLogFile(const std::string& path, const std::string& text);

// One log statement is a chain: BeginLogStatement, then pieces, each taking
// the record and handing it on. Every piece is appended to the level's file
// on its own, which is closed again at once; a statement ends with a line
// break at the end of its last text.
struct LogRecord {
    bool opened = false;  // the level's file was opened for this record and not yet closed
    int level = kLogError;
};

LogRecord BeginLogStatement(int level);
LogRecord WriteText(LogRecord record, const std::string& text);
// The stopwatch's last elapsed milliseconds.
LogRecord WriteElapsed(LogRecord record);
LogRecord WriteFloat(LogRecord record, float value);
LogRecord WriteCount(LogRecord record, uint64_t value);

// Milliseconds of a step, on the library's one stopwatch: a stop measures
// from the last start, whichever thread made it.
void StartStopwatch();
// Keeps the elapsed time since the last start, logs it at debug level and
// returns it.
int32_t StopStopwatch();

// Values in input order, each in the first group all of whose members lie
// within 20 of it, or else in a new group of its own.
std::vector<std::vector<float>> GroupDisparities(std::vector<float> values);
// The number of groups that share the largest size; mean receives the mean
// of the first such group and is left alone when there are no values. Only
// the grouping's headings go into the info log.
int DominantDisparity(std::vector<float> values, float* mean);
// The mean of the first n values, 0 when n is 0.
float MeanOf(std::vector<float> values, int n);

// Writes an image into the log folder (the format from the extension).
// Inspection only: an image that cannot be written is skipped.
void SaveImage(const cv::Mat& image, std::string fileName);

}  // namespace Correlator
