// One stereo movie at a time: every frame is assembled in the writer's own
// buffer (side by side, or one picture) and handed as raw RGB to the movie
// exporter's ffmpeg engine; the movie's and the frames' metadata go to a
// metadata writer, and the Quobe items into the exporter's comment.
#pragma once

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/Ref.h>
#include <reelout/IReelOut.h>
#include <vk/IMetadataWriter.h>
#include <vk/IStereoVideoWriter.h>

#include <cstdint>
#include <string>
#include <vector>

namespace stereovideowriter {

class CStereoVideoWriter : public IStereoVideoWriter1, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CStereoVideoWriter)
    CStereoVideoWriter();
    ~CStereoVideoWriter();

    int QueryInterface(const char* id, void** out) override;

    void SetQualityLossless() override;
    void SetQualityHigh() override;
    void SetQualityMedium() override;
    void SetQualityLow() override;
    bool SetFrameFormat(int width, int height, int bytesPerPixel) override;
    bool IsFrameFormatSet() override { return m_formatSet; }
    bool Open(const char* path, int framesPerSecond, int splitType) override;
    bool IsOpen() override { return m_splitType != -1; }
    int GetOutputFileName(qvl::IString** out) override;
    bool WriteStereoFrame(const void* left, const void* right) override;
    bool WriteMonoFrame(const void* pixels) override;
    bool Close() override;

    int SetWriteMetadata(bool write) override;
    int GetWriteMetadata(bool* out) override;
    int SetMetadata(qvl::IObject* metadata) override;
    int SetQuobeMetadataMode(int mode) override;
    int GetQuobeMetadataMode(int* out) override;
    bool WriteStereoFrameWithMetadata(const void* left, const void* right, qvl::ISimpleMap* frameMetadata) override;
    bool WriteMonoFrameWithMetadata(const void* pixels, qvl::ISimpleMap* frameMetadata) override;
    bool OpenEx(const char* path, int framesPerSecond, int splitType, int framesShift) override;

    // For tests: the exporter every movie of this writer goes through.
    reelout::IReelOut5_1* Exporter() { return m_exporter.Get(); }
    int BufferWidth() const { return m_bufferWidth; }
    int BufferHeight() const { return m_bufferHeight; }
    const std::vector<uint8_t>& Buffer() const { return m_buffer; }

private:
    int MakeExporter();
    bool SetUpExporter(const std::string& path, int framesPerSecond);
    bool SetUpMetadata(int framesShift);
    void HandOverQuobeItems(qvl::ISimpleMap* map);
    void CopyPicture(const void* picture, int byteColumn);
    bool WriteFrame(const void* left, const void* right, bool stereo);
    bool WriteFrameMetadata(qvl::ISimpleMap* frameMetadata);

    int m_width = 0;
    int m_height = 0;
    int m_bytesPerPixel = 0;
    bool m_formatSet = false;
    int m_splitType = -1;
    qvl::Ref<reelout::IReelOut5_1> m_exporter;
    std::vector<uint8_t> m_buffer;
    int m_bufferWidth = 0;
    int m_bufferHeight = 0;
    std::string m_container;
    std::string m_codec;
    std::string m_encoderArguments;
    std::string m_outputPath;
    bool m_writeMetadata = true;
    int m_quobeMode = 0;
    qvl::Ref<vk::IMetadataWriter2> m_metadataWriter;
    qvl::Ref<qvl::IObject> m_metadata;
};

}  // namespace stereovideowriter
