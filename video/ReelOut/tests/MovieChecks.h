// What the export tests check in written movies: frames made here with a
// known pattern, the frames ffmpeg decodes back from a movie, and how close
// the two are (PSNR, so that a flip or a red/blue swap fails).
#pragma once

#include <MetadataMovies.h>
#include <ShellAndFiles.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <cstdint>
#include <string>
#include <vector>

namespace reelouttest {

inline const char* FfmpegProgram() { return "/usr/bin/ffmpeg"; }

// Smooth ramps: red grows to the right, green downwards, blue with the
// frame number, so that every mirror or channel swap shows.
inline std::vector<uint8_t> MakeFrame(int width, int height, int index)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 3];
            p[0] = static_cast<uint8_t>(20 + x * 200 / width);
            p[1] = static_cast<uint8_t>(20 + y * 200 / height);
            p[2] = static_cast<uint8_t>(40 + (index * 10) % 160);
        }
    }
    return pixels;
}

// The frame with its rows in the other order. The system's pictures lie
// bottom row first, and so do the raw frames the exporter is given.
inline std::vector<uint8_t> FlipRows(const std::vector<uint8_t>& frame, int width, int height)
{
    const size_t row = static_cast<size_t>(width) * 3;
    std::vector<uint8_t> flipped(frame.size());
    for (int y = 0; y < height; ++y)
        std::copy_n(frame.begin() + static_cast<long>(row * y), row,
                    flipped.begin() + static_cast<long>(row * (height - 1 - y)));
    return flipped;
}

// Every frame of the movie as packed RGB24 rows, top row first.
inline std::vector<std::vector<uint8_t>> DecodeFrames(const std::string& movie, const std::string& rawPath, int width,
                                                      int height)
{
    using testing_support::ShellQuoted;
    qvltest::Shell("ffmpeg -nostdin -v error -y -i " + ShellQuoted("file:" + movie) + " -f rawvideo -pix_fmt rgb24 " +
                   ShellQuoted("file:" + rawPath));
    const std::string bytes = qvltest::ReadFile(rawPath);
    const size_t frameBytes = static_cast<size_t>(width) * height * 3;
    std::vector<std::vector<uint8_t>> frames;
    for (size_t at = 0; at + frameBytes <= bytes.size(); at += frameBytes)
        frames.emplace_back(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + frameBytes));
    return frames;
}

inline double Psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    if (a.size() != b.size() || a.empty())
        return 0.0;
    double sum = 0.0;
    for (size_t i = 0; i < a.size(); ++i) {
        const double d = static_cast<double>(a[i]) - static_cast<double>(b[i]);
        sum += d * d;
    }
    const double mse = sum / static_cast<double>(a.size());
    return mse == 0.0 ? 100.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

// ffprobe's values of the entries, one a line, e.g. "stream=nb_read_frames".
inline std::string ProbeValue(const std::string& movie, const std::string& entries, const std::string& extra = "")
{
    using testing_support::ShellQuoted;
    std::string text = qvltest::Shell("ffprobe -v error " + extra + " -show_entries " + entries +
                                      " -of default=nw=1:nk=1 " + ShellQuoted("file:" + movie));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

// The names in a folder, sorted, to show that nothing was left behind.
inline std::vector<std::string> FolderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace reelouttest
