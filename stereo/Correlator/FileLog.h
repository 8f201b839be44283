// The library's plain-text logs and statistics, all in the log folder: the
// folder is made when missing, and a file that cannot be written is reported
// once on standard error instead of being skipped silently.
#pragma once

#include <opencv2/core.hpp>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace Correlator {

enum class LogLevel { Debug = 0, Info = 1, Error = 2 };

// The folder of the library's files below the log folder (sub may be empty);
// created when missing. "" when it cannot be made (reported).
std::string LogFolder(const std::string& sub = std::string());

// Appends text to a file of the log folder; false (reported) on failure.
bool AppendToLogFile(const std::string& path, const std::string& text);

// One log statement: collects its text and appends it to the level's file
// when it ends.
class FileLog {
public:
    explicit FileLog(LogLevel level) : m_level(level) {}
    ~FileLog();
    FileLog(const FileLog&) = delete;
    FileLog& operator=(const FileLog&) = delete;

    template <class T>
    FileLog& operator<<(const T& value)
    {
        m_text << value;
        return *this;
    }

    static std::string FileName(LogLevel level);

private:
    LogLevel m_level;
    std::ostringstream m_text;
};

// Milliseconds of a step. Each thread times its own steps.
void StartTimer();
int32_t StopTimer();
int32_t LastElapsed();

// Groups values in order (a value joins the first group all of whose members
// lie within 20 of it), writes the grouping to the info log and sets mean to
// the mean of the largest group (the first on a tie). Returns how many groups
// have that size; 0 for no values. values is emptied.
int DominantValue(std::vector<float>& values, float* mean);

// Writes an image to a path (format by extension); false (reported) on
// failure. An empty image is not written and is no failure.
bool WriteImage(const cv::Mat& image, const std::string& path);
// Writes an image into the log folder; false (reported) on failure.
bool WriteImageFile(const cv::Mat& image, const std::string& fileName);

}  // namespace Correlator
