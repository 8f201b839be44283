// The exporter engine that writes movies through the ffmpeg program: frames
// go to the program's standard input through a pipe, its output is read on a
// thread of its own (copied to an optional log, "frame=" counts reported as
// progress, error lines noted), and a second run can add a silent audio
// track. The movie is written under a hidden name beside the output and
// renamed over the output only when everything succeeded, so a failed run
// never touches a file that already stood there.
#pragma once

#include "FFMpegCommandLine.h"

#include <qvl/ObjectImpl.h>
#include <qvl/utils/ProgramRun.h>
#include <reelout/IReelOut.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

namespace reelout {

// What the engine and the thread that reads the program's output share.
struct FFMpegReaderState;

class CFFMpegReelOut : public IFFMPegReelOut3, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CFFMpegReelOut)
    CFFMpegReelOut();
    // Closes the program's input without waiting for it: a program still
    // running completes its movie on its own, which is then put in place.
    ~CFFMpegReelOut();

    int QueryInterface(const char* id, void** out) override;
    int SetExtraArguments(const char* arguments) override;
    int SetInputKind(int kind) override;
    int SetAddSilentAudio(bool add) override;
    int GetAddSilentAudio(bool* out) override;

    // Configuration; changed by the exporter only while not begun.
    FFMpegSettings& Settings() { return m_settings; }
    void SetOutputPath(const std::string& path) { m_outputPath = path; }
    void SetComment(const std::string& comment) { m_settings.comment = comment; }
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
    // no movie was written. Without a program ever started it answers false
    // and the movie stays begun.
    bool Finish();

private:
    bool Start();
    bool MakeWorkFiles();
    bool MakePartFile();
    void RemoveWorkFiles();
    bool StopProgram(bool* errorSeen);
    bool AddSilentAudio();
    static void ReadOutput(std::shared_ptr<FFMpegReaderState> state);

    FFMpegSettings m_settings;
    bool m_begun = false;
    bool m_running = false;
    std::string m_outputPath;
    // Private folder for the first pass of a movie that gets silent audio;
    // the first pass's movie there; the file beside the output that becomes
    // the output on success.
    std::string m_privateFolder;
    std::string m_firstPassPath;
    std::string m_finalPartPath;
    FILE* m_logFile = nullptr;
    ProgressCallback m_callback = nullptr;
    void* m_callbackData = nullptr;
    qvl::PipedProgram m_program;
    std::shared_ptr<FFMpegReaderState> m_reader;
    std::thread m_readerThread;
    std::chrono::milliseconds m_frameLimit{std::chrono::seconds(60)};
    std::chrono::milliseconds m_endLimit{std::chrono::minutes(10)};
};

// The frame number after the first "frame=" of the text, past whatever is
// not a digit, when a character that is not a digit follows it in the text:
// its value and the offset of that character; -1 otherwise.
int FindFrameNumber(const std::string& text, size_t* end);
// Whether the line is one that ffmpeg printed at error level or worse (the
// lines carry their level because the program runs with "level+").
bool IsErrorLine(const std::string& line);

}  // namespace reelout
