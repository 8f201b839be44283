#include "MovieWriterAgents.h"

GenericWriteMovieAgent::GenericWriteMovieAgent(MergeSignals& signals, std::string libraryFolder)
    : m_signals(signals), m_writer(std::move(libraryFolder))
{
}

bool GenericWriteMovieAgent::SetUpExporter(unsigned width, unsigned height, unsigned fps, std::string outputPath)
{
    if (m_writer.SetUp(width, height, fps, outputPath))
        return true;
    m_signals.Fail();
    return false;
}

bool GenericWriteMovieAgent::EncodeFrame(const FrameImage& frame)
{
    if (m_signals.Halted())
        return false;
    // The exporter takes three samples per pixel in packed rows.
    const bool packed = frame.IsValid() && frame.format == 0 && frame.GetStep() == frame.GetWidth() * 3;
    if (!packed || !m_writer.AddFrame(frame.GetData(), frame.GetWidth(), frame.GetHeight())) {
        m_signals.Fail();
        return false;
    }
    if (m_signals.framesWritten)
        m_signals.framesWritten(m_writer.FramesWritten());
    return true;
}

void GenericWriteMovieAgent::EndMovie(bool failed)
{
    // A run that ended early leaves no movie under the chosen name; one
    // that cannot be closed is a failure, never a finished movie. A run
    // without any frame has nothing to close and writes nothing. An end
    // marker that a stage before this one sent early, after a stop or a
    // failure, ends a movie that is not complete either.
    failed = failed || m_signals.Halted();
    const bool any = m_writer.FramesWritten() > 0;
    const bool kept = m_writer.Finish(!failed);
    if (!failed && any && !kept)
        m_signals.Fail();
    m_completed = !failed && (kept || !any);
    // The movie is closed: its running count goes back to 0.
    if (m_signals.framesWritten)
        m_signals.framesWritten(0);
}

WriteMovieAgent::WriteMovieAgent(FrameQueue& frames, MergeSignals& signals, std::string libraryFolder)
    : GenericWriteMovieAgent(signals, std::move(libraryFolder)), m_frames(frames)
{
}

void WriteMovieAgent::run()
{
    for (;;) {
        Frame frame;
        m_frames.pop(frame);
        if (!frame) {
            EndMovie(false);
            return;
        }
        if (!EncodeFrame(*frame)) {
            frame.reset();
            EndMovie(true);
            DrainFrames(m_frames);
            return;
        }
    }
}

WriteMovieFromBMPAgent::WriteMovieFromBMPAgent(std::string folder, unsigned repeatCount, NumberQueue& numbers,
                                               MergeSignals& signals, std::string libraryFolder)
    : GenericWriteMovieAgent(signals, std::move(libraryFolder)),
      m_folder(std::move(folder)),
      m_repeatCount(repeatCount),
      m_numbers(numbers)
{
}

bool WriteMovieFromBMPAgent::EncodeFile(unsigned number)
{
    if (m_signals.Halted())
        return false;
    FrameImage frame;
    if (!ReadFrameFile(FrameFilePath(m_folder, number), frame)) {
        m_signals.Fail();
        return false;
    }
    return EncodeFrame(frame);
}

void WriteMovieFromBMPAgent::run()
{
    unsigned last = 0;
    for (;;) {
        unsigned number = 0;
        m_numbers.pop(number);
        if (number == 0)
            break;
        last = number;
        if (!EncodeFile(number)) {
            EndMovie(true);
            DrainNumbers(m_numbers);
            return;
        }
    }
    for (unsigned pass = 1; pass < m_repeatCount; ++pass)
        for (unsigned k = 1; k <= last; ++k)
            if (!EncodeFile(k)) {
                EndMovie(true);
                return;
            }
    EndMovie(false);
}
