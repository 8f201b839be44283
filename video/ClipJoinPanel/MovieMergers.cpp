#include "MovieMergers.h"

#include <qvl/Result.h>

#include <algorithm>

namespace {

constexpr const char* kFastFile = "src/FastMovieMerger";
constexpr const char* kSlowFile = "src/SlowMovieMerger";

}  // namespace

FastMovieMerger::FastMovieMerger(MergeSignals& signals, unsigned bufferFrames, unsigned repeatCount,
                                 std::string libraryFolder)
    : m_signals(signals)
{
    // After the disk about twice the room of before it; never a queue of
    // no room, which would hold every sender for good.
    m_composedFrames.set_capacity(std::max(1u, bufferFrames / 3));
    m_readFrames.set_capacity(std::max<uint64_t>(1, uint64_t(bufferFrames) * 2 / 3));
    const std::string folder = m_tempFolder.GetPath();
    m_movieWriter = std::make_unique<WriteMovieAgent>(m_readFrames, signals, std::move(libraryFolder));
    m_bmpWriter = std::make_unique<WriteToBMPAgent>(folder, m_composedFrames, signals, m_frameNumbers);
    m_bmpReader =
        std::make_unique<ReadFromBMPAgent>(folder, std::max(1u, repeatCount), m_frameNumbers, signals, m_readFrames);
}

FastMovieMerger::~FastMovieMerger()
{
    Finish();
    // The stages go before the queues and the folder they use.
    m_movieWriter.reset();
    m_bmpWriter.reset();
    m_bmpReader.reset();
}

int FastMovieMerger::Start(unsigned width, unsigned height, unsigned fps, const std::string& outputPath)
{
    // A run in progress is completed first; its stages start only once, so
    // a merger serves one run.
    QVL_FORWARD_FAILURE_AT(Finish(), kFastFile, 48);
    QVL_CHECK_PRECOND_AT(m_movieWriter && m_bmpWriter && m_bmpReader, kFastFile, 51);
    QVL_RETURN_FAIL_IF(m_tempFolder.GetPath().empty());
    QVL_RETURN_FAIL_IF_FALSE_AT(m_movieWriter->SetUpExporter(width, height, fps, outputPath), kFastFile, 53);
    QVL_RETURN_FAIL_IF_FALSE_AT(m_bmpWriter->start(), kFastFile, 55);
    const bool readerStarted = m_bmpReader->start();
    const bool writerStarted = readerStarted && m_movieWriter->start();
    if (!writerStarted) {
        // The stages already running end as after a failed run: each
        // passes the end on and nothing is left waiting.
        m_signals.Fail();
        m_composedFrames.push(NullFrame);
        m_bmpWriter->wait();
        m_bmpReader->wait();
    }
    QVL_RETURN_FAIL_IF_FALSE_AT(readerStarted, kFastFile, 56);
    QVL_RETURN_FAIL_IF_FALSE_AT(writerStarted, kFastFile, 57);
    m_running = true;
    return 0;
}

int FastMovieMerger::PushFrame(const Frame& frame)
{
    QVL_CHECK_PRECOND_AT(m_running, kFastFile, 67);
    m_composedFrames.push(frame);
    return 0;
}

int FastMovieMerger::Finish()
{
    if (!m_running)
        return 0;
    QVL_FORWARD_FAILURE_AT(PushFrame(NullFrame), kFastFile, 79);
    m_bmpWriter->wait();
    m_bmpReader->wait();
    m_movieWriter->wait();
    m_running = false;
    return m_movieWriter->Completed() ? 0 : -1;
}

SlowMovieMerger::SlowMovieMerger(MergeSignals& signals, unsigned repeatCount, std::string libraryFolder)
    : m_signals(signals)
{
    m_movieWriter = std::make_unique<WriteMovieFromBMPAgent>(m_tempFolder.GetPath(), std::max(1u, repeatCount),
                                                             m_frameNumbers, signals, std::move(libraryFolder));
}

SlowMovieMerger::~SlowMovieMerger()
{
    Finish();
    m_movieWriter.reset();
}

int SlowMovieMerger::Start(unsigned width, unsigned height, unsigned fps, const std::string& outputPath)
{
    // A run in progress is completed first; its stages start only once, so
    // a merger serves one run.
    QVL_FORWARD_FAILURE_AT(Finish(), kSlowFile, 36);
    QVL_RETURN_EPOINTER_IF_NULL_AT(m_movieWriter, kSlowFile, 38);
    QVL_RETURN_FAIL_IF(m_tempFolder.GetPath().empty());
    QVL_RETURN_FAIL_IF_FALSE_AT(m_movieWriter->SetUpExporter(width, height, fps, outputPath), kSlowFile, 39);
    QVL_RETURN_FAIL_IF_FALSE_AT(m_movieWriter->start(), kSlowFile, 41);
    m_running = true;
    return 0;
}

int SlowMovieMerger::PushFrame(const Frame& frame)
{
    QVL_CHECK_PRECOND_AT(m_running, kSlowFile, 50);
    if (!frame) {
        m_frameCounter = 0;
        m_frameNumbers.push(0);
        return 0;
    }
    // A frame whose file cannot be written keeps its number; none is queued.
    ++m_frameCounter;
    const bool written = WriteFrameFile(FrameFilePath(m_tempFolder.GetPath(), m_frameCounter), *frame);
    if (!written)
        m_signals.Fail();
    QVL_RETURN_FAIL_IF_FALSE_AT(written, kSlowFile, 55);
    m_frameNumbers.push(m_frameCounter);
    return 0;
}

int SlowMovieMerger::Finish()
{
    if (!m_running)
        return 0;
    QVL_FORWARD_FAILURE_AT(PushFrame(NullFrame), kSlowFile, 72);
    m_movieWriter->wait();
    m_running = false;
    return m_movieWriter->Completed() ? 0 : -1;
}
