/*
 * Derives the sizes of a merge in steps: one source view, the grid of views, the composed picture,
 * the written frame, and last the scale that fits a view into its cell. It also reads the
 * process's memory use, which the merge job sets against its limit.
 */
#include "MergeLayout.h"

#include <cstdio>
#include <string>

#include <unistd.h>

namespace {

// 3555 becomes 3556, while 3556 stays.
int RoundUpTo4(int value) { return value % 4 == 0 ? value : value / 4 * 4 + 4; }

}  // namespace

bool ComputeMergeLayout(const MergeLayoutInput& in, MergeLayout* out)
{
    if (out == nullptr || in.columns == 0 || in.rows == 0 || in.splitType < 0 || in.splitType > 2)
        return false;
    const bool stereo = in.splitType != 0;
    const bool squeeze = in.force16x9 && stereo;
    unsigned viewWidth = in.sourceWidth;
    // A side-by-side frame holds both views, so 1920 gives views of 960; with frame shift a view
    // is the full frame.
    if (in.splitType == 1)
        viewWidth /= 2;
    if (viewWidth == 0 || in.sourceHeight == 0)
        return false;
    // A height of 0 would make every cell empty and the scale divide by it.
    if (!in.naturalSize && in.monoFrameHeight == 0)
        return false;

    // The products are taken as doubles, so large grids do not wrap around in unsigned arithmetic.
    const double w0 = double(viewWidth) * in.columns;
    const double h0 = double(in.sourceHeight) * in.rows;
    const double aspect = w0 / h0;
    int width, height;
    if (in.naturalSize) {
        width = int(w0) * (stereo ? 2 : 1);
        height = int(h0);
    } else {
        height = int(in.monoFrameHeight);
        width = int(in.monoFrameHeight * aspect) * (stereo ? 2 : 1);
        if (width % 2 != 0)
            ++width;
    }

    int outWidth = width, outHeight = height;
    if (squeeze) {
        // Two 16:9 views side by side. Natural content of 2000 x 1000 is narrower, so fw is 3555,
        // rounded to 3556, and the written frame is 1778 x 1000.
        const double ratio = 32.0 / 9.0;
        int fw, fh;
        if (double(width) / height < ratio) {
            fh = height;
            fw = int(height * ratio);
        } else {
            fw = width;
            fh = int(width / ratio);
        }
        fw = RoundUpTo4(fw);
        fh = RoundUpTo4(fh);
        // The requested height wins. Views of aspect 4 at height 720 first give fh 1620; then fh
        // is 720, fw 2560, and the content shrinks to 2560 x 320.
        if (!in.naturalSize && fh != int(in.monoFrameHeight)) {
            fh = int(in.monoFrameHeight);
            fw = RoundUpTo4(int(in.monoFrameHeight * 16.0 / 9.0) * 2);
            width = fw;
            height = int((width / 2) / aspect);
        }
        outWidth = fw / 2;
        outHeight = fh;
    }
    if (width <= 0 || height <= 0)
        return false;

    // Divides in whole pixels as ComposeFrame does, so the scale matches the cells drawn.
    int cellWidth = width / int(in.columns);
    if (stereo)
        cellWidth /= 2;
    const double sx = double(cellWidth) / viewWidth;
    const double sy = double(height / int(in.rows)) / in.sourceHeight;
    out->contentWidth = width;
    out->contentHeight = height;
    out->outputWidth = outWidth;
    out->outputHeight = outHeight;
    out->viewWidth = int(viewWidth);
    // The smaller factor keeps the whole view inside its cell in both directions.
    out->cellScale = sx > sy ? sy : sx;
    return true;
}

uint64_t GetProcessWorkingSet(int pid)
{
    // statm: total and resident pages, then more.
    const std::string path = "/proc/" + std::to_string(pid) + "/statm";
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr)
        return 0;
    unsigned long long total = 0, resident = 0;
    const int read = std::fscanf(file, "%llu %llu", &total, &resident);
    std::fclose(file);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (read != 2 || pageSize <= 0)
        return 0;
    // The counts are in pages: 1000 resident pages of 4096 bytes give 4096000.
    return uint64_t(resident) * uint64_t(pageSize);
}
