// The subtitle side file of a movie: its name beside the movie and the
// entries it holds, one per frame, each a number line, a time line, the
// entry text (one JSON document) and an empty line.
#pragma once

#include <cstddef>
#include <istream>
#include <string>

namespace CaptionTags {

// "<folder>/<movie stem>_metadata.srt"; "\", "/" and a drive prefix ("C:")
// all end the folder, and a root separator stays in it.
std::string SideFilePathOf(const std::string& moviePath);

// What one side file may make its reader hold. An entry's text is one
// frame's metadata, deflated: a few hundred bytes, the movie's entry a few
// kilobytes. The budget counts the bytes read from the file and what the
// entries' documents inflate to, so that neither a file without line ends
// nor entries that inflate far can take the reader's memory.
constexpr size_t kMaxSideFileLineBytes = 1u << 20;
constexpr size_t kMaxSideFileBytes = 64u << 20;

struct SrtEntry {
    int number = 0;
    std::string timeLine;
    std::string text;
};

// Reads the next entry: number line, time line, then text lines up to an
// empty line or the end, joined without separators. Line ends may be CR LF
// or LF. Always consumes what it read, and takes it from budget. False,
// with the entry empty, when a line is longer than kMaxSideFileLineBytes
// (the rest of it is passed over) or the budget runs out; a reader then
// stops reading the file.
bool ReadEntry(std::istream& input, SrtEntry& entry, size_t& budget);
// The text from its first "{" through its last "}"; false when the entry
// holds no such document.
bool FindDocument(const std::string& text, std::string* document);

// hh:mm:ss,mmm; hours are not wrapped.
std::string FormatTime(long long milliseconds);
// The time line of frame k at the given rate: start and end from k * 1000 / rate.
std::string TimeLine(int frame, unsigned framesPerSecond);

// Rewrites the time line of every entry of a side file for the given rate,
// keeping everything else; false when the file cannot be read or replaced.
bool RetimeSideFile(const std::string& path, unsigned framesPerSecond);

}  // namespace CaptionTags
