// The side-file writer: one entry per frame, written and flushed at once;
// the movie metadata goes into the first entry.
#pragma once

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/Ref.h>
#include <vk/IMetadataWriter.h>

#include <fstream>
#include <string>

namespace CaptionTags {

// The writer proper, free of interface plumbing; CSRTMetadataWriterWrapper exposes it to callers.
class MetadataSRTWriter {
public:
    // Keeps the path and creates the movie map, but does not touch the file before Open.
    explicit MetadataSRTWriter(std::string path);
    virtual ~MetadataSRTWriter() = default;

    bool Open();
    void Close();
    virtual int AddMetadata(const char* prefix, qvl::ISimpleMap* map);
    virtual int SetDouble(const char* key, double value);
    virtual int SetInt(const char* key, int value);
    virtual int SetString(const char* key, const char* value);
    virtual int SetMovieMetadata(qvl::ISimpleMap* map);
    // Fails for a null map and while the file is not open. Each successful call adds one entry, in
    // the order of the calls.
    int AddFrameMetadata(qvl::ISimpleMap* map);
    int SetFrameRate(int framesPerSecond);

private:
    // May be empty, and is the caller's own map after SetMovieMetadata.
    qvl::Ref<qvl::ISimpleMap> m_movieMetadata;
    std::string m_path;
    std::ofstream m_output;
    // Both the index of the next frame and, while 0, the sign that the movie metadata is still to
    // be written.
    int m_entryCount = 0;
    // In frames per second; used for the time lines only.
    unsigned m_frameRate = 1;
};

// Forwards each call to the writer it holds.
class CSRTMetadataWriterWrapper : public vk::IMetadataWriter3, public qvl::ObjectImpl {
public:
    explicit CSRTMetadataWriterWrapper(std::string path) : m_writer(std::move(path)) {}
    QVL_IMPLEMENT_OBJECT(CSRTMetadataWriterWrapper)
    int QueryInterface(const char* id, void** out) override;

    int Open() override;
    int Reserved() override { return qvl::STATUS_NOT_SUPPORTED; }
    int Close() override;
    int AddMetadata(const char* prefix, qvl::ISimpleMap* map) override { return m_writer.AddMetadata(prefix, map); }
    int SetDouble(const char* key, double value) override { return m_writer.SetDouble(key, value); }
    int SetInt(const char* key, int value) override { return m_writer.SetInt(key, value); }
    int SetString(const char* key, const char* value) override { return m_writer.SetString(key, value); }
    int SetMovieMetadata(qvl::ISimpleMap* map) override { return m_writer.SetMovieMetadata(map); }
    int AddFrameMetadata(qvl::ISimpleMap* map) override { return m_writer.AddFrameMetadata(map); }
    int SetFrameRate(int framesPerSecond) override { return m_writer.SetFrameRate(framesPerSecond); }

private:
    // Held by value, so an open file is closed at the latest when the wrapper is destroyed.
    MetadataSRTWriter m_writer;
};

}  // namespace CaptionTags
