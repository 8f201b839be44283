// The exporter engine that writes movies through the ffmpeg program: frames
// go to the program's standard input through a pipe, its output is read on a
// thread of its own (copied to an optional log, "frame=" counts reported as
// progress, error lines noted), and a second run can add a silent audio
// track. The movie is written under a temporary name beside the output and
// renamed over the output only when everything succeeded, so a failed run
// never touches a file that already stood there.
#pragma once

#include "FFMpegCommandLine.h"

#include <qvl/ObjectImpl.h>
#include <qvl/utils/ProgramRun.h>
#include <reelout/IReelOut.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace reelout {

class CFFMpegReelOut : public IFFMPegReelOut3, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CFFMpegReelOut)
    CFFMpegReelOut();
    ~CFFMpegReelOut();

    int QueryInterface(const char* id, void** out) override;
    int SetExtraArguments(const char* arguments) override;
    int SetInputKind(int kind) override;
    int SetAddSilentAudio(bool add) override;
    int GetAddSilentAudio(bool* out) override;

    // Configuration; changed by the exporter only while not begun.
    FFMpegSettings& Settings() { return m_settings; }
    void SetOutputPath(const std::string& path) { m_outputPath = path; }
    void SetComment(const std::string& comment) { m_comment = comment; }
    void SetLogFile(FILE* file) { m_logFile = file; }
    void SetProgress(ProgressCallback callback, void* userData)
    {
        m_callback = callback;
        m_callbackData = userData;
    }
    // Limits of every wait: one frame's write, and each program's end.
    void SetLimits(std::chrono::milliseconds frameWrite, std::chrono::milliseconds programEnd)
    {
        m_frameLimit = frameWrite;
        m_endLimit = programEnd;
    }
    bool IsBegun() const { return m_begun; }
    bool IsRunning() const { return m_running; }

    bool Begin();
    bool WriteFrame(const void* data, size_t size);
    // Closes the input, waits for the movie and puts it in place; false when
    // no movie was written. Always leaves the engine idle.
    bool Finish();

private:
    struct ReaderState;
    bool Start();
    bool MakeWorkFiles();
    void RemoveWorkFiles();
    bool StopProgram(bool* errorSeen);
    bool AddSilentAudio();
    void Reset();
    static void ReadOutput(std::shared_ptr<ReaderState> state);
    // Writes handed-over frames to the program's input, so that the caller
    // assembles the next frame while ffmpeg reads this one. At most one frame
    // waits, so the encoder still paces the caller.
    void FeedInput();
    bool HandOver(const void* data, size_t size);
    // Lets the feeder write what waits and stop; false when a write failed.
    bool StopFeeding();

    FFMpegSettings m_settings;
    bool m_begun = false;
    bool m_running = false;
    std::string m_outputPath;
    std::string m_comment;
    // Private folder for the first pass and the metadata file; the file
    // beside the output that becomes the output on success.
    std::string m_privateFolder;
    std::string m_firstPassPath;
    std::string m_finalPartPath;
    FILE* m_logFile = nullptr;
    ProgressCallback m_callback = nullptr;
    void* m_callbackData = nullptr;
    qvl::PipedProgram m_program;
    std::shared_ptr<ReaderState> m_reader;
    std::thread m_readerThread;
    std::thread m_feeder;
    std::mutex m_feedLock;
    std::condition_variable m_feedChanged;
    std::vector<uint8_t> m_pending;
    bool m_hasPending = false;
    bool m_feedStop = false;
    bool m_feedFailed = false;
    std::chrono::milliseconds m_frameLimit{std::chrono::seconds(60)};
    std::chrono::milliseconds m_endLimit{std::chrono::minutes(10)};
};

// The frame number after the first "frame=" of a line; -1 without one.
int ParseFrameNumber(const std::string& line);
// Whether the line is one that ffmpeg printed at error level or worse (the
// lines carry their level because the program runs with "level+").
bool IsErrorLine(const std::string& line);

}  // namespace reelout
