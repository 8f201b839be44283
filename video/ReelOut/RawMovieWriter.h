// The built-in raw movie writer ("vkv"): a "TITLE 02" file with one movie
// chunk of uncompressed frames, 24-bit BGR, rows widened to a multiple of 4
// pixels.
#pragma once

#include "pvx/PvxImage.h"

#include <reelout/IReelOut.h>

#include <cstdio>
#include <string>

namespace reelout {

class CRawMovieWriter {
public:
    ~CRawMovieWriter();

    // Settings; the exporter changes them only while not started.
    int frameRate = 15;
    int width = -1;
    int height = -1;
    std::string path;
    ProgressCallback callback = nullptr;
    void* callbackData = nullptr;

    bool IsStarted() const { return m_file != nullptr; }
    bool Begin();
    // Packed RGB rows, top row first; brought to the writer's size.
    bool AddFrame(const void* pixels, int frameWidth, int frameHeight);
    bool Finish();

private:
    bool WriteHeader();

    FILE* m_file = nullptr;
    int m_chunkSize = 0;
    int m_frameCount = 0;
    int m_storedWidth = -1;
    int m_storedHeight = -1;
    pvx::SimpleImage m_resized;
    pvx::SimpleImage m_frame;
};

}  // namespace reelout
