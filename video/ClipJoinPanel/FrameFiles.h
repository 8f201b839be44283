// How composed frames travel between the stages of a merge: shared frame
// references through blocking queues, each frame stored once as a numbered
// BMP file in a private temporary folder so that the sequence can be read
// back as often as the movie repeats it. A null frame ends a stream of
// frames and the number 0 a stream of numbers.
#pragma once

#include "FrameImage.h"

#include <opencv2/core.hpp>
#include <tbb/concurrent_queue.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

// 8-bit RGB, packed rows, top row first.
using FrameImage = TIppImageRGB<unsigned char>;
using Frame = std::shared_ptr<FrameImage>;
const Frame NullFrame;

// The image's pixels as an OpenCV matrix over the same memory, for the
// imaging work; empty for an image without pixels.
cv::Mat MatOf(const FrameImage& image);

using FrameQueue = tbb::concurrent_bounded_queue<Frame>;
using NumberQueue = tbb::concurrent_bounded_queue<unsigned>;

// What every stage of one run reads and raises: the operator's stop request
// and a failure of any stage, kept apart so that a failure is never shown as
// a stop; and where the movie writer counts the frames it has written.
struct MergeSignals {
    std::atomic<bool>* stop = nullptr;
    std::atomic<bool> failed{false};
    std::function<void(unsigned)> framesWritten;

    bool Halted() const { return (stop != nullptr && stop->load()) || failed.load(); }
    void Fail() { failed = true; }
};

// A stage with a thread of its own, started once and waited for once.
class Agent {
public:
    virtual ~Agent() { wait(); }
    bool start();
    void wait();

protected:
    virtual void run() = 0;

private:
    std::thread m_thread;
    bool m_started = false;
};

// A folder of the merge's own, made with mode 0700 under a fresh name in the
// system's temporary folder, removed with everything in it on destruction.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // Empty when no folder could be made.
    std::string GetPath() const { return m_path; }
    void Remove();

private:
    std::string m_path;
};

// folder/tmpimgN.bmp
std::string FrameFilePath(const std::string& folder, unsigned number);
bool WriteFrameFile(const std::string& path, const FrameImage& frame);
// Allocates `frame` at the file's size and copies its picture in; false
// when it cannot be read.
bool ReadFrameFile(const std::string& path, FrameImage& frame);

// Takes frames off the queue until the end marker, so a sender waiting on a
// full queue is always let go.
void DrainFrames(FrameQueue& source);
void DrainNumbers(NumberQueue& source);

// Composed frames in, numbered files out (1, 2, 3 ..., then 0).
class WriteToBMPAgent : public Agent {
public:
    WriteToBMPAgent(std::string folder, FrameQueue& frames, MergeSignals& signals, NumberQueue& numbers);
    ~WriteToBMPAgent() override { wait(); }

protected:
    void run() override;

private:
    std::string m_folder;
    FrameQueue& m_frames;
    MergeSignals& m_signals;
    NumberQueue& m_numbers;
};

// Numbers in, frames read back out; after the 0 the whole sequence again,
// `repeatCount` - 1 more times, then the end marker.
class ReadFromBMPAgent : public Agent {
public:
    ReadFromBMPAgent(std::string folder, unsigned repeatCount, NumberQueue& numbers, MergeSignals& signals,
                     FrameQueue& frames);
    ~ReadFromBMPAgent() override { wait(); }

protected:
    void run() override;

private:
    bool Deliver(unsigned number);

    std::string m_folder;
    unsigned m_repeatCount;
    NumberQueue& m_numbers;
    MergeSignals& m_signals;
    FrameQueue& m_frames;
};
