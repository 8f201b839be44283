/*
 * Keeps composed frames on disk between two threads, so that a sequence can be played again
 * without being composed again. The writer saves a frame before it sends that frame's number, so
 * the reader opens only files that are already written. Either stage, on failure or stop, sends
 * its end marker on first and then empties what is left of its input, so neither neighbour stays
 * blocked on a queue. This relies on the sender closing its stream with an end marker in every
 * case.
 */
#include "FrameFiles.h"

#include <opencv2/imgcodecs.hpp>

#include <filesystem>
#include <stdlib.h>

bool Agent::start()
{
    // The flag is not cleared by wait(), so an agent that has run cannot be started again.
    if (m_started)
        return false;
    try {
        m_thread = std::thread([this] { run(); });
    } catch (const std::system_error&) {
        // No thread could be had; m_started is still false, so a later start() may try again.
        return false;
    }
    m_started = true;
    return true;
}

void Agent::wait()
{
    // A thread never started or already joined is not joinable, so repeated calls do no harm.
    // Derived destructors call this too, because run() uses members that are gone by the time the
    // base destructor runs.
    if (m_thread.joinable())
        m_thread.join();
}

TempFolder::TempFolder()
{
    std::error_code error;
    const std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error)
        return;
    // A fresh private name: a fixed one in the shared folder could be
    // prepared by another user, or be in use by a second merge.
    std::string pattern = (base / "pairplay-XXXXXX").string();
    // mkdtemp writes the final name over the X's in place, so it needs a writable buffer; on
    // failure m_path stays empty.
    if (::mkdtemp(pattern.data()) != nullptr)
        m_path = pattern;
}

TempFolder::~TempFolder() { Remove(); }

void TempFolder::Remove()
{
    if (m_path.empty())
        return;
    // With an error code remove_all reports failure instead of throwing, which matters in the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
    m_path.clear();
}

std::string FrameFilePath(const std::string& folder, unsigned number)
{
    return folder + "/tmpimg" + std::to_string(number) + ".bmp";
}

cv::Mat MatOf(const FrameImage& image)
{
    if (!image.IsValid())
        return cv::Mat();
    // The matrix borrows the block: it must not outlive the image or a reallocation of it.
    return cv::Mat(image.GetHeight(), image.GetWidth(), image.format == 0 ? CV_8UC3 : CV_8UC1, image.GetData(),
                   size_t(image.GetStep()));
}

bool WriteFrameFile(const std::string& path, const FrameImage& frame)
{
    // Three samples per pixel in packed rows, as Allocate makes them.
    if (!frame.IsValid() || frame.format != 0)
        return false;
    try {
        // The bytes are stored in the order the frame holds them; reading
        // puts each back in its place.
        const cv::Mat pixels(frame.GetHeight(), frame.GetWidth(), CV_8UC3, frame.GetData(),
                             size_t(frame.GetWidth()) * 3);
        return cv::imwrite(path, pixels);
    } catch (const std::exception&) {
        return false;
    }
}

bool ReadFrameFile(const std::string& path, FrameImage& frame)
{
    try {
        const cv::Mat read = cv::imread(path, cv::IMREAD_COLOR);
        // An unreadable file gives an empty matrix, whose type is not CV_8UC3.
        if (read.type() != CV_8UC3 || !frame.Allocate(read.cols, read.rows))
            return false;
        cv::Mat target = MatOf(frame);
        if (target.type() != CV_8UC3)
            return false;
        read.copyTo(target);
        // copyTo would allocate anew on a size mismatch; the same address shows that the pixels
        // landed in the frame.
        return target.data == frame.GetData();
    } catch (const std::exception&) {
        return false;
    }
}

void DrainFrames(FrameQueue& source)
{
    for (Frame frame;;) {
        source.pop(frame);
        if (!frame)
            return;
    }
}

void DrainNumbers(NumberQueue& source)
{
    for (unsigned number = 1; number != 0;)
        source.pop(number);
}

WriteToBMPAgent::WriteToBMPAgent(std::string folder, FrameQueue& frames, MergeSignals& signals, NumberQueue& numbers)
    : m_folder(std::move(folder)), m_frames(frames), m_signals(signals), m_numbers(numbers)
{
}

void WriteToBMPAgent::run()
{
    unsigned n = 0;
    for (;;) {
        Frame frame;
        m_frames.pop(frame);
        if (!frame) {
            m_numbers.push(0);
            return;
        }
        // With n at 2 the third frame goes to tmpimg3.bmp, and n becomes 3 only after the write
        // succeeded, so the numbers have no gaps.
        if (m_signals.Halted() || !WriteFrameFile(FrameFilePath(m_folder, n + 1), *frame)) {
            // A failed write is a failure of the run, not a shorter movie.
            if (!m_signals.Halted())
                m_signals.Fail();
            m_numbers.push(0);
            frame.reset();
            DrainFrames(m_frames);
            return;
        }
        m_numbers.push(++n);
    }
}

ReadFromBMPAgent::ReadFromBMPAgent(std::string folder, unsigned repeatCount, NumberQueue& numbers,
                                   MergeSignals& signals, FrameQueue& frames)
    : m_folder(std::move(folder)), m_repeatCount(repeatCount), m_numbers(numbers), m_signals(signals), m_frames(frames)
{
}

bool ReadFromBMPAgent::Deliver(unsigned number)
{
    if (m_signals.Halted())
        return false;
    // A new image for each delivery, since the queue shares the reference and a reused one would
    // change under its receiver.
    auto frame = std::make_shared<FrameImage>();
    if (!ReadFrameFile(FrameFilePath(m_folder, number), *frame)) {
        m_signals.Fail();
        return false;
    }
    m_frames.push(frame);
    return true;
}

void ReadFromBMPAgent::run()
{
    unsigned count = 0;
    for (;;) {
        unsigned number = 0;
        m_numbers.pop(number);
        if (number == 0)
            break;
        count = number;
        if (!Deliver(number)) {
            m_frames.push(NullFrame);
            DrainNumbers(m_numbers);
            return;
        }
    }
    // The first pass was delivered as the numbers came in: 4 frames with a repeat count of 3 give
    // 4 + 2 * 4 = 12. The 0 is already taken here, so a failure needs no draining.
    for (unsigned pass = 1; pass < m_repeatCount; ++pass)
        for (unsigned k = 1; k <= count; ++k)
            if (!Deliver(k)) {
                m_frames.push(NullFrame);
                return;
            }
    m_frames.push(NullFrame);
}
