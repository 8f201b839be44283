#include "FileLog.h"

#include <qvl/utils/Utilities.h>

#include <opencv2/imgcodecs.hpp>

#include <chrono>
#include <cmath>
#include <fstream>
#include <iostream>
#include <mutex>
#include <set>

namespace Correlator {
namespace {

// Each failing path is reported once: a missing folder would otherwise print
// a line per frame.
void ReportFailure(const std::string& what, const std::string& path)
{
    static std::mutex lock;
    static std::set<std::string> reported;
    std::lock_guard<std::mutex> guard(lock);
    if (reported.insert(path).second)
        std::cerr << "Correlator: cannot " << what << " " << path << std::endl;
}

thread_local std::chrono::steady_clock::time_point t_start = std::chrono::steady_clock::now();
thread_local int32_t t_lastElapsed = 0;

}  // namespace

std::string LogFolder(const std::string& sub)
{
    std::string folder = Utilities::GetLogDirectory();
    if (!sub.empty())
        folder += "/" + sub;
    if (!Utilities::CreateDirectoryRecursive(folder)) {
        ReportFailure("create the folder", folder);
        return std::string();
    }
    return folder;
}

bool AppendToLogFile(const std::string& path, const std::string& text)
{
    std::ofstream file(path, std::ios::app);
    file << text;
    file.close();
    if (!file) {
        ReportFailure("write", path);
        return false;
    }
    return true;
}

std::string FileLog::FileName(LogLevel level)
{
    switch (level) {
    case LogLevel::Debug:
        return "log_debug.log";
    case LogLevel::Info:
        return "log_info.log";
    default:
        return "log_error.log";
    }
}

FileLog::~FileLog()
{
    const std::string folder = LogFolder();
    if (!folder.empty())
        AppendToLogFile(folder + "/" + FileName(m_level), m_text.str());
}

void StartTimer() { t_start = std::chrono::steady_clock::now(); }

int32_t StopTimer()
{
    const auto elapsed = std::chrono::steady_clock::now() - t_start;
    t_lastElapsed = static_cast<int32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
    FileLog(LogLevel::Debug) << t_lastElapsed << "\n";
    return t_lastElapsed;
}

int32_t LastElapsed() { return t_lastElapsed; }

int DominantValue(std::vector<float>& values, float* mean)
{
    std::vector<std::vector<float>> groups;
    for (float value : values) {
        bool placed = false;
        for (auto& group : groups) {
            bool near = true;
            for (float member : group)
                near = near && std::fabs(member - value) <= 20.0f;
            if (near) {
                group.push_back(value);
                placed = true;
                break;
            }
        }
        if (!placed)
            groups.push_back({value});
    }
    values.clear();
    FileLog log(LogLevel::Info);
    log << "dispGroups:\n";
    size_t best = 0;
    for (size_t i = 0; i < groups.size(); ++i) {
        log << "  group:\n";
        for (float member : groups[i])
            log << member << " ";
        log << "\n";
        if (groups[i].size() > groups[best].size())
            best = i;
    }
    if (groups.empty())
        return 0;
    float sum = 0.0f;
    for (float member : groups[best])
        sum += member;
    *mean = sum / static_cast<float>(groups[best].size());
    log << "dispGroup[maxInd]:\n" << *mean << "\n";
    int ties = 0;
    for (const auto& group : groups)
        ties += group.size() == groups[best].size() ? 1 : 0;
    return ties;
}

bool WriteImage(const cv::Mat& image, const std::string& path)
{
    if (image.empty())
        return true;
    bool written = false;
    try {
        written = cv::imwrite(path, image);
    } catch (const cv::Exception&) {
        written = false;
    }
    if (!written)
        ReportFailure("write", path);
    return written;
}

bool WriteImageFile(const cv::Mat& image, const std::string& fileName)
{
    const std::string folder = LogFolder();
    return !folder.empty() && WriteImage(image, folder + "/" + fileName);
}

}  // namespace Correlator
