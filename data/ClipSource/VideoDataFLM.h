// The video of an FLM frame file: frame count and size from the file's
// header, each frame read into a buffer of its own (gray for the frame as
// stored, colour for display) and turned into an image. FLM files carry no
// metadata. Reads must not overlap: the frame path calls the hooks under its
// source mutex, and the controller starts no read-ahead for FLM videos.
// A frame that cannot be what the header says is refused before a buffer of
// the header's size is made for it.
#pragma once

#include "FLMReader.h"
#include "VideoData.h"

#include <memory>
#include <string>

namespace clipsource {

class CVideoDataFLM : public CVideoData {
public:
    // A file that does not open leaves a video without frames.
    explicit CVideoDataFLM(const std::string& path);
    ~CVideoDataFLM() override;

    int GetFrameCount() override;
    int GetFrameSize(int* width, int* height) override;
    int getRawDataInternal(unsigned index, qvl::IConstImage** out) override;
    int getColorDataInternal(unsigned index, qvl::IConstImage** out) override;
    int GetFrameMetadataInternal(unsigned index, qvl::ISimpleMap** out) override;

private:
    int ReadFrame(unsigned index, int outputMode, qvl::IConstImage** out);

    std::unique_ptr<flmreadwrite::FLMReader> m_reader;
};

}  // namespace clipsource
