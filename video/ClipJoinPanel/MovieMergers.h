// The two ways a merge hands its composed frames to the movie writer. Both
// pass every frame through its numbered BMP file, so that the sequence can
// be written again for each repetition without composing it again.
// FastMovieMerger keeps a few frames in memory on both sides of the files
// and lets composition, disk and encoding run at the same time;
// SlowMovieMerger writes each frame's file on the caller's thread and keeps
// none, for merges whose frames hardly fit in memory.
#pragma once

#include "FrameFiles.h"
#include "MovieWriterAgents.h"

#include <qvl/ObjectImpl.h>

#include <memory>

// A counted object with no identifier of its own: it answers no query, and
// the job holds it by a reference to this face.
class IMovieMerger : public qvl::IObject {
public:
    // 0, or negative when the folder, the exporter or a stage cannot start.
    virtual int Start(unsigned width, unsigned height, unsigned fps, const std::string& outputPath) = 0;
    virtual int PushFrame(const Frame& frame) = 0;
    // Ends the stream and waits until the movie is written. Negative when
    // any stage failed: the movie is then not left under its name.
    virtual int Finish() = 0;

protected:
    ~IMovieMerger() = default;
};

class FastMovieMerger : public IMovieMerger, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(FastMovieMerger)
    int QueryInterface(const char*, void**) override { return qvl::STATUS_NO_INTERFACE; }

    // `bufferFrames`: frames the merger may hold in memory (at least 3).
    FastMovieMerger(MergeSignals& signals, unsigned bufferFrames, unsigned repeatCount, std::string libraryFolder);
    ~FastMovieMerger();

    int Start(unsigned width, unsigned height, unsigned fps, const std::string& outputPath) override;
    int PushFrame(const Frame& frame) override;
    int Finish() override;

    std::string Folder() const { return m_tempFolder.GetPath(); }

private:
    MergeSignals& m_signals;
    bool m_running = false;
    FrameQueue m_composedFrames;
    FrameQueue m_readFrames;
    NumberQueue m_frameNumbers;
    TempFolder m_tempFolder;
    std::unique_ptr<WriteMovieAgent> m_movieWriter;
    std::unique_ptr<WriteToBMPAgent> m_bmpWriter;
    std::unique_ptr<ReadFromBMPAgent> m_bmpReader;
};

class SlowMovieMerger : public IMovieMerger, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(SlowMovieMerger)
    int QueryInterface(const char*, void**) override { return qvl::STATUS_NO_INTERFACE; }

    SlowMovieMerger(MergeSignals& signals, unsigned repeatCount, std::string libraryFolder);
    ~SlowMovieMerger();

    int Start(unsigned width, unsigned height, unsigned fps, const std::string& outputPath) override;
    int PushFrame(const Frame& frame) override;
    int Finish() override;

    std::string Folder() const { return m_tempFolder.GetPath(); }

private:
    MergeSignals& m_signals;
    bool m_running = false;
    unsigned m_frameCounter = 0;
    NumberQueue m_frameNumbers;
    TempFolder m_tempFolder;
    std::unique_ptr<WriteMovieFromBMPAgent> m_movieWriter;
};
