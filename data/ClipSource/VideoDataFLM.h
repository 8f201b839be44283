// The video of an FLM frame file: frame count and size from the file's
// header, each frame read into a buffer of its own (gray for the frame as
// stored, colour for display) and turned into an image. FLM files carry no
// metadata. Reads must not overlap: the frame path calls the hooks under its
// source mutex, and the controller starts no read-ahead for FLM videos.
// A frame that cannot be what the header says is refused before a buffer of
// the header's size is made for it, and refused once: its reason is logged
// on the first read, and later reads of it fail at once.
#pragma once

#include "FLMReader.h"
#include "VideoData.h"

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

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
    // Whether the frame was refused before; refuses it with `reason` the
    // first time it is given one.
    bool Refused(unsigned index);
    void Refuse(unsigned index, const std::string& reason);

    std::unique_ptr<flmreadwrite::FLMReader> m_reader;
    // The file's name, as the messages name it.
    std::string m_name;
    // The frames refused so far, with why; a file of millions of frames
    // keeps nothing for the frames that read.
    std::unordered_map<unsigned, std::string> m_refused;
    std::mutex m_refusedMutex;
};

}  // namespace clipsource
