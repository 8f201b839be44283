// Movies as the movie reader opens them with FFmpeg: the rule by which a
// stream's timing gives frame periods, and the frames its header claims.
#pragma once

#include <FileHeaders/ByteSource.h>

#include <cstdint>
#include <string>

FILEHEADERS_BEGIN
namespace fileheaders {

// Whether a stream's time base and frame rate give a frame period: a rate
// or time base of 0 frames per tick would divide by zero in the ticks per
// frame, and a stream without a duration has no frame count.
bool MovieTimingIsUsable(int timeBaseNum, int timeBaseDen, int rateNum, int rateDen, int64_t duration);

// The frames that a stream of that timing claims: its duration in frame
// periods.
double ClaimedMovieFrames(int timeBaseNum, int timeBaseDen, int rateNum, int rateDen, int64_t duration);

struct MovieShape {
    uint64_t width = 0;
    uint64_t height = 0;
    uint64_t frames = 0;
    uint64_t fps = 0;
};

// The first video stream that is no cover picture, as the reader chooses
// it, opened with FFmpeg from the source; `extension` guides the guess of
// the container, as the file's own name does for the reader.
HeaderRead ReadMovie(ByteSource& source, const std::string& extension, MovieShape* out);

}  // namespace fileheaders
FILEHEADERS_END
