// One frame record of an FLM file: where its payload lies and how to turn it
// into gray (output mode 0, one byte per pixel) or colour (mode 1, three
// bytes per pixel in blue, green, red order, as raw colour payloads store
// them) pixels.
#pragma once

#include <FileHeaders/FLMHeader.h>
#include "JpegOcv.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace flmreadwrite {

class FLMFrame {
public:
    FLMFrame(int64_t offset, int32_t number, int32_t size) : m_offset(offset), m_number(number), m_size(size) {}
    virtual ~FLMFrame() = default;

    virtual bool Read(int handle, const FLMHeader& header, unsigned char* out, int outputMode,
                      std::vector<unsigned char>& buffer) = 0;
    // The payload as stored, decoded into width x height pixels of the
    // frame's own kind (gray or colour).
    virtual bool ReadData(int handle, int width, int height, int size, unsigned char* out,
                          std::vector<unsigned char>& buffer) = 0;

    int64_t GetOffset() const { return m_offset; }
    int32_t GetNumber() const { return m_number; }
    int32_t GetSize() const { return m_size; }

protected:
    bool SeekToPayload(int handle) const;
    // Reads the frame for output mode 0 (gray) or 1 (colour): straight when
    // the mode is the frame's own, else through pixels of its own kind
    // (ownChannels each) that convert(own, out, i) turns into pixel i of out.
    template <class Convert>
    bool ReadInMode(int handle, const FLMHeader& header, unsigned char* out, int outputMode,
                    std::vector<unsigned char>& buffer, int ownMode, size_t ownChannels, Convert convert);

    int64_t m_offset;
    int32_t m_number;
    int32_t m_size;
};

class FLMGrayScaleFrame : public FLMFrame {
public:
    using FLMFrame::FLMFrame;
    bool Read(int handle, const FLMHeader& header, unsigned char* out, int outputMode,
              std::vector<unsigned char>& buffer) override;
};

class FLMColorFrame : public FLMFrame {
public:
    using FLMFrame::FLMFrame;
    bool Read(int handle, const FLMHeader& header, unsigned char* out, int outputMode,
              std::vector<unsigned char>& buffer) override;
};

class BMPFLMGrayScaleFrame : public FLMGrayScaleFrame {
public:
    using FLMGrayScaleFrame::FLMGrayScaleFrame;
    bool ReadData(int handle, int width, int height, int size, unsigned char* out,
                  std::vector<unsigned char>& buffer) override;
};

class BMPFLMColorFrame : public FLMColorFrame {
public:
    using FLMColorFrame::FLMColorFrame;
    bool ReadData(int handle, int width, int height, int size, unsigned char* out,
                  std::vector<unsigned char>& buffer) override;
};

using JpegDecodeFunction = bool (*)(int& width, int& height, const unsigned char* data, int size, unsigned char* out);

// Reads a JPEG payload into the shared buffer and decodes it into exactly
// width x height x channels bytes of out.
template <JpegDecodeFunction Decode, int Channels>
class TJPEGReader {
public:
    virtual ~TJPEGReader() = default;
    virtual bool ReadJPEG(int handle, int width, int height, int size, unsigned char* out,
                          std::vector<unsigned char>& buffer);
};

extern template class TJPEGReader<JpegOcv::readGrayImage, 1>;
extern template class TJPEGReader<JpegOcv::readColorImage, 3>;

class JPGFLMGrayScaleFrame : public FLMGrayScaleFrame, public TJPEGReader<JpegOcv::readGrayImage, 1> {
public:
    using FLMGrayScaleFrame::FLMGrayScaleFrame;
    bool ReadData(int handle, int width, int height, int size, unsigned char* out,
                  std::vector<unsigned char>& buffer) override;
};

class JPGFLMColorFrame : public FLMColorFrame, public TJPEGReader<JpegOcv::readColorImage, 3> {
public:
    using FLMColorFrame::FLMColorFrame;
    bool ReadData(int handle, int width, int height, int size, unsigned char* out,
                  std::vector<unsigned char>& buffer) override;
};

}  // namespace flmreadwrite
