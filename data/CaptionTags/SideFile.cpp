/*
 * Names a movie's side file, reads its entries from a stream and rewrites their time lines.
 * ReadEntry takes its lines from GetBoundedLine and draws on a byte budget that the caller carries
 * from one entry to the next; FindDocument then cuts the JSON out of the entry's text. TimeLine
 * and FormatTime make the time line for new entries as well as for RetimeSideFile.
 */
#include "SideFile.h"

#include <qvl/utils/FileSystem.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <cstdlib>

namespace CaptionTags {

namespace {

bool GetLine(std::istream& input, std::string& line)
{
    if (!std::getline(input, line))
        return false;
    // Without this the CR of a CR LF line would stay, and the empty line that ends an entry would
    // not test as empty.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

enum class Line { kRead, kEnd, kTooLong };

// One line as GetLine reads it, of at most kMaxSideFileLineBytes; a longer
// line is read to its end, as far as the budget goes, and not kept.
Line GetBoundedLine(std::istream& input, std::string& line, size_t& budget)
{
    line.clear();
    // Reading from the buffer directly leaves the stream's state flags alone, so the end of the
    // file is recorded by hand below; callers test eof().
    std::streambuf* buffer = input.rdbuf();
    bool any = false;
    bool tooLong = false;
    for (;;) {
        // Tested before the read, so a budget that runs out exactly at the end of the file still
        // gives kTooLong, not kEnd.
        if (budget == 0)
            return Line::kTooLong;
        const int c = buffer->sbumpc();
        if (c == std::char_traits<char>::eof()) {
            input.setstate(std::ios::eofbit);
            // As with std::getline, a last line without a line feed still counts as read; only a
            // call that finds no byte at all fails.
            if (!any)
                input.setstate(std::ios::failbit);
            break;
        }
        --budget;
        any = true;
        if (c == '\n')
            break;
        if (line.size() < kMaxSideFileLineBytes)
            line += static_cast<char>(c);
        else
            tooLong = true;
    }
    // The loop has gone on to the line feed by now, so the next call starts on a fresh line. A CR
    // counts towards the cap, as it is removed only afterwards.
    if (tooLong) {
        line.clear();
        return Line::kTooLong;
    }
    if (!any)
        return Line::kEnd;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return Line::kRead;
}

}  // namespace

std::string SideFilePathOf(const std::string& moviePath)
{
    // Only "/" separates folders: a movie named "a\b.mp4" has its side file
    // beside it, never in a folder "a".
    const std::string folder = FileSystem::GetDirectory(moviePath);
    const std::string name = FileSystem::GetFileName(moviePath);
    const size_t dot = name.rfind('.');
    // Only the last extension goes: "clip.final.mp4" gives "clip.final_metadata.srt". The dots of
    // "." and ".." are no extension, and a name without a dot is kept whole.
    const std::string stem = name == "." || name == ".." || dot == std::string::npos ? name : name.substr(0, dot);
    return FileSystem::MakePath(folder, stem + "_metadata.srt", "");
}

bool ReadEntry(std::istream& input, SrtEntry& entry, size_t& budget)
{
    entry = SrtEntry();
    std::string line;
    Line got = GetBoundedLine(input, line, budget);
    if (got == Line::kRead) {
        // A number line that does not start with a number gives 0; the value is not checked here.
        entry.number = std::atoi(line.c_str());
        got = GetBoundedLine(input, entry.timeLine, budget);
    }
    while (got == Line::kRead) {
        got = GetBoundedLine(input, line, budget);
        if (got != Line::kRead || line.empty())
            break;
        // The cap holds for the joined text too, so many short lines cannot add up to more than
        // one long line may hold.
        if (entry.text.size() + line.size() > kMaxSideFileLineBytes) {
            got = Line::kTooLong;
            break;
        }
        entry.text += line;
    }
    // The end of the file counts as success, even in the middle of an entry. Past the last entry
    // the result is therefore true with empty fields, which the caller has to recognise.
    if (got != Line::kTooLong)
        return true;
    entry = SrtEntry();
    return false;
}

bool FindDocument(const std::string& text, std::string* document)
{
    const size_t first = text.find('{');
    const size_t last = text.rfind('}');
    // Text such as "}{" has both braces but in the wrong order. On false the caller's document is
    // left as it was.
    if (first == std::string::npos || last == std::string::npos || first >= last)
        return false;
    *document = text.substr(first, last - first + 1);
    return true;
}

std::string FormatTime(long long milliseconds)
{
    const long long seconds = milliseconds / 1000;
    char text[64];
    // For 3723004 ms, seconds is 3723, which gives "01:02:03,004".
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld,%03lld", seconds / 3600, seconds / 60 % 60, seconds % 60,
                  milliseconds % 1000);
    return text;
}

std::string TimeLine(int frame, unsigned framesPerSecond)
{
    // A rate of 0 gives no finite duration: such entries are timed as at
    // the rate a writer starts with, one a second.
    const double duration = 1000.0 / static_cast<double>(framesPerSecond == 0 ? 1u : framesPerSecond);
    // Multiplying from the index keeps rounding errors from adding up over a long movie. Frame 1
    // at 30 a second runs from 33.33 to 66.67 ms, cut to 00:00:00,033 --> 00:00:00,066.
    const double start = static_cast<double>(frame) * duration;
    return FormatTime(static_cast<long long>(start)) + " --> " + FormatTime(static_cast<long long>(start + duration));
}

bool RetimeSideFile(const std::string& path, unsigned framesPerSecond)
{
    if (framesPerSecond == 0)
        return false;
    std::ifstream input(path, std::ios::binary);
    if (!input.is_open())
        return false;
    // The whole result is built in memory, so the input is closed before its file is replaced.
    std::ostringstream output;
    std::string line;
    int frame = 0;
    // Entries are a number line, a time line, text lines and an empty line.
    while (GetLine(input, line)) {
        if (line.empty())
            continue;
        output << line << "\r\n";
        if (!GetLine(input, line))
            break;
        // The time follows the entry's position in the file, not the number on its number line.
        output << TimeLine(frame++, framesPerSecond) << "\r\n";
        while (GetLine(input, line) && !line.empty())
            output << line << "\r\n";
        output << "\r\n";
    }
    input.close();
    const std::string replacement = path + ".retimed";
    {
        // The inner block closes the stream, which flushes it, before the rename puts the new file
        // in place of the old one.
        std::ofstream file(replacement, std::ios::binary | std::ios::trunc);
        file << output.str();
        if (!file.good())
            return false;
    }
    return std::rename(replacement.c_str(), path.c_str()) == 0;
}

}  // namespace CaptionTags
