// Small movies for the metadata tests, made by ffmpeg at test time (one
// second of testsrc at 10 frames per second), and what ffprobe reports of
// them. Paths go to both programs with the "file:" protocol.
#pragma once

#include <ShellAndFiles.h>

#include <gtest/gtest.h>

#include <string>

namespace testing_support {

inline std::string ShellQuoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// extraArgs are output options such as "-metadata comment=..." (quoted by
// the caller).
inline std::string MakeMetadataMovie(const std::string& path, const std::string& extraArgs = std::string())
{
    const qvltest::CommandResult made =
        qvltest::RunCommand("ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=64x48:rate=10 -t 1 -c:v mpeg4 " +
                            extraArgs + " " + ShellQuoted("file:" + path) + " 2>&1");
    EXPECT_EQ(made.exitCode, 0) << made.output;
    return path;
}

// A movie whose subtitle track lists one sample of about 60 KB `count` times
// (data/testing/repeated_sample_movie.py).
inline std::string MakeRepeatedSampleMovie(const std::string& path, int count)
{
    const qvltest::CommandResult made = qvltest::RunCommand(
        "/usr/bin/python3 " + ShellQuoted(qvltest::Env("QVL_SOURCE_DIR") + "/data/testing/repeated_sample_movie.py") +
        " " + std::to_string(count) + " " + ShellQuoted(path) + " 2>&1");
    EXPECT_EQ(made.exitCode, 0) << made.output;
    return path;
}

// ffprobe's CSV lines for the entries asked, e.g. "stream=codec_type".
inline std::string ProbeMovie(const std::string& path, const std::string& entries)
{
    return qvltest::Shell("ffprobe -v error -show_entries " + entries + " -of csv=p=0 " + ShellQuoted("file:" + path));
}

}  // namespace testing_support
