// Writes chosen frames of a movie as PNG files, as the video reader sees them.
// Usage: ClipDump MOVIE OUTDIR INDEX...   (files OUTDIR/frame_<INDEX>.png)
#include "VideoReader.h"

#include <Collection.h>
#include <ImageFactory.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    std::setlocale(LC_NUMERIC, "C");  // numbers are read and printed the C way
    // The program's name, the movie, the folder and at least one index make four.
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s MOVIE OUTDIR INDEX...\n", argv[0]);
        return 2;
    }
    qvl::Ref<qvl::ImageFactory> images;
    qvl::Ref<qvl::CollectionFactory> collections;
    qvl::ImageFactory::GetInstance(&images);
    qvl::CollectionFactory::GetInstance(&collections);
    // The reader is given plain pointers to both factories. It is declared after their references,
    // so it is destroyed before they are released.
    videoserializer::VideoReader reader(images.Get(), collections.Get());
    if (reader.Open(argv[1], false) < 0) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    // Indexes are checked one by one, so the files of earlier ones are already written when a
    // later one ends the program.
    for (int a = 3; a < argc; ++a) {
        char* end = nullptr;
        const unsigned long index = std::strtoul(argv[a], &end, 10);
        // Text without digits leaves end at its start, and "12x" stops at the x. "-1" wraps to the
        // largest unsigned long and fails against the frame count, which is checked before the
        // index is narrowed to 32 bits.
        if (end == argv[a] || *end != '\0' || index >= reader.GetFrameCount()) {
            std::fprintf(stderr, "no frame %s (the movie has %llu)\n", argv[a],
                         static_cast<unsigned long long>(reader.GetFrameCount()));
            return 1;
        }
        qvl::Ref<qvl::IConstImage> frame;
        if (reader.ReadFrame(static_cast<uint32_t>(index), images.Get(), frame.OutParam()) < 0 || !frame) {
            std::fprintf(stderr, "cannot read frame %lu\n", index);
            return 1;
        }
        // The matrix borrows the frame's pixels without copying, so the frame must live until
        // cvtColor has made its own copy. The stride lets rows carry padding.
        const cv::Mat rgba(frame->GetHeight(), frame->GetWidth(), CV_8UC4, const_cast<void*>(frame->GetData()),
                           static_cast<size_t>(frame->GetStride()));
        cv::Mat bgr, upright;
        // imwrite takes colours in BGR order; the alpha channel is dropped here.
        cv::cvtColor(rgba, bgr, cv::COLOR_RGBA2BGR);
        cv::flip(bgr, upright, 0);  // stored bottom row first
        // The name is made from the parsed number, so an argument of 007 gives frame_7.png.
        const std::string path = std::string(argv[2]) + "/frame_" + std::to_string(index) + ".png";
        if (!cv::imwrite(path, upright)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
