// The last stage of a merge: a stage that takes the finished frames in
// order and hands them to the movie writer. One takes frames from a queue
// (the fast merger), the other reads them back from their numbered files and
// writes the repetitions itself (the slow merger). A failure of the writer,
// and a movie that cannot be closed, are raised as failures of the run.
#pragma once

#include "FrameFiles.h"
#include "MovieWriter.h"

class GenericWriteMovieAgent : public Agent {
public:
    GenericWriteMovieAgent(MergeSignals& signals, std::string libraryFolder);

    // Loads and configures the exporter for one movie, on the caller's
    // thread before the stage starts. A failure is raised as well.
    bool SetUpExporter(unsigned width, unsigned height, unsigned fps, std::string outputPath);
    // After the stage ended: the whole movie stands under its name (or the
    // stream held no frame at all, and nothing was to be written).
    bool Completed() const { return m_completed; }

protected:
    bool EncodeFrame(const FrameImage& frame);
    // Closes the movie; it keeps its name only after a complete run.
    void EndMovie(bool failed);

    MergeSignals& m_signals;

private:
    MovieWriter m_writer;
    bool m_completed = false;
};

class WriteMovieAgent : public GenericWriteMovieAgent {
public:
    WriteMovieAgent(FrameQueue& frames, MergeSignals& signals, std::string libraryFolder);
    ~WriteMovieAgent() override { wait(); }

protected:
    void run() override;

private:
    FrameQueue& m_frames;
};

class WriteMovieFromBMPAgent : public GenericWriteMovieAgent {
public:
    WriteMovieFromBMPAgent(std::string folder, unsigned repeatCount, NumberQueue& numbers, MergeSignals& signals,
                           std::string libraryFolder);
    ~WriteMovieFromBMPAgent() override { wait(); }

protected:
    void run() override;

private:
    bool EncodeFile(unsigned number);

    std::string m_folder;
    unsigned m_repeatCount;
    NumberQueue& m_numbers;
};
