#include "FFMpegReelOut.h"

#include <qvl/utils/FileSystem.h>
#include <qvl/utils/Utilities.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

namespace reelout {

namespace {

// The program's output is read in chunks of this size, and this much of it
// is kept for the frame counter.
constexpr size_t kReadChunk = 100;
constexpr size_t kKeptOutput = 300;
// A line longer than this is no line of ffmpeg's; only its start is kept,
// which holds the level.
constexpr size_t kMaxLine = 4096;
constexpr int kReaderPollMs = 100;
constexpr auto kReapInterval = std::chrono::milliseconds(20);

bool HasContent(const std::string& path)
{
    struct stat info {};
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
}

void RemoveIfSet(std::string& path)
{
    if (!path.empty())
        unlink(path.c_str());
    path.clear();
}

// Whether the program has ended, without reaping it.
bool HasEnded(pid_t pid)
{
    siginfo_t info;
    std::memset(&info, 0, sizeof(info));
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
        return true;
    return info.si_pid == pid;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

struct FFMpegReaderState {
    int fd = -1;
    FILE* logFile = nullptr;
    pid_t pid = -1;
    // Guards everything below.
    std::mutex lock;
    std::condition_variable changed;
    ProgressCallback callback = nullptr;
    void* callbackData = nullptr;
    bool errorSeen = false;
    // The engine waits for the program itself and tells the reader to stop
    // once it has ended, even if something still holds the output open.
    std::atomic<bool> stop{false};
    // The reader has read its last: it then waits to learn who finishes.
    bool finished = false;
    // The engine finishes the movie itself.
    bool owned = false;
    // The engine is gone: the reader waits for the program and puts the
    // movie in place (or, when the silent track was due, leaves the first
    // pass where it lies).
    bool orphaned = false;
    std::string partPath;
    std::string outputPath;
    bool renameWhenDone = false;
    // The library is going: a program still running is killed.
    bool killRequested = false;
    bool reaped = false;
    bool done = false;
    ~FFMpegReaderState()
    {
        if (fd >= 0)
            close(fd);
    }
};

namespace {

// Programs whose engine was destroyed while they ran, with the threads that
// wait for them. They may outlive every engine but not the library whose
// code the threads run: unloading it stops what is left.
class OrphanPrograms {
public:
    static OrphanPrograms& Get()
    {
        static OrphanPrograms programs;
        return programs;
    }

    void Adopt(std::shared_ptr<FFMpegReaderState> state, std::thread thread)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        for (auto it = m_orphans.begin(); it != m_orphans.end();) {
            bool done = false;
            {
                std::lock_guard<std::mutex> stateGuard(it->first->lock);
                done = it->first->done;
            }
            if (done) {
                it->second.join();
                it = m_orphans.erase(it);
            } else {
                ++it;
            }
        }
        m_orphans.emplace_back(std::move(state), std::move(thread));
    }

    ~OrphanPrograms()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        for (auto& orphan : m_orphans) {
            {
                // A program still writing holds its reader in the read loop.
                std::lock_guard<std::mutex> stateGuard(orphan.first->lock);
                orphan.first->killRequested = true;
                if (!orphan.first->reaped)
                    kill(orphan.first->pid, SIGKILL);
            }
            orphan.first->changed.notify_all();
            orphan.second.join();
        }
    }

private:
    std::mutex m_lock;
    std::vector<std::pair<std::shared_ptr<FFMpegReaderState>, std::thread>> m_orphans;
};

// Waits for an orphaned program, killing it only when the library goes;
// the pid is reaped under the state's lock, so that no kill reaches a
// process that has taken over its number. True when it exited with 0.
bool ReapOrphan(FFMpegReaderState& state)
{
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(state.lock);
            int status = 0;
            const pid_t done = waitpid(state.pid, &status, WNOHANG);
            if (done == state.pid || (done < 0 && errno != EINTR)) {
                state.reaped = true;
                return done == state.pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
            }
            if (state.killRequested)
                kill(state.pid, SIGKILL);
        }
        std::this_thread::sleep_for(kReapInterval);
    }
}

}  // namespace

int FindFrameNumber(const std::string& text, size_t* end)
{
    const size_t at = text.find("frame=");
    if (at == std::string::npos)
        return -1;
    size_t i = at + 6;
    while (i < text.size() && !IsDigit(text[i]))
        ++i;
    if (i >= text.size())
        return -1;
    uint32_t number = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i)
        number = number * 10 + static_cast<uint32_t>(text[i] - '0');
    // A number that reaches the end may go on in the next chunk.
    if (i >= text.size())
        return -1;
    if (end != nullptr)
        *end = i;
    return static_cast<int>(number);
}

bool IsErrorLine(const std::string& line)
{
    size_t pos = 0;
    while (pos < line.size() && line[pos] == ' ')
        ++pos;
    while (pos < line.size() && line[pos] == '[') {
        const size_t close = line.find(']', pos);
        if (close == std::string::npos)
            return false;
        const std::string token = line.substr(pos + 1, close - pos - 1);
        if (token == "error" || token == "fatal" || token == "panic")
            return true;
        // "[mp4 @ 0x55d0c0] " names the component; its level follows.
        if (token.find(" @ ") == std::string::npos)
            return false;
        pos = close + 1;
        while (pos < line.size() && line[pos] == ' ')
            ++pos;
    }
    return false;
}

CFFMpegReelOut::CFFMpegReelOut() = default;

CFFMpegReelOut::~CFFMpegReelOut()
{
    if (m_running) {
        // The program sees the end of its input and completes the movie by
        // itself; the reader's thread then waits for it and puts it in place.
        close(m_program.inputFd);
        m_program.inputFd = -1;
        {
            std::lock_guard<std::mutex> guard(m_reader->lock);
            m_reader->callback = nullptr;
            m_reader->orphaned = true;
            m_reader->partPath = m_finalPartPath;
            m_reader->outputPath = m_outputPath;
            m_reader->renameWhenDone = !m_settings.addSilentAudio;
        }
        m_reader->changed.notify_all();
        m_finalPartPath.clear();
        if (m_settings.addSilentAudio) {
            // The first pass is the movie then; it stays where it was made.
            m_firstPassPath.clear();
            m_privateFolder.clear();
        }
        OrphanPrograms::Get().Adopt(std::move(m_reader), std::move(m_readerThread));
        m_running = false;
    }
    // Nothing runs: what Begin made holds nothing yet.
    RemoveWorkFiles();
}

int CFFMpegReelOut::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<IFFMPegReelOut3>(IFFMPegReelOut3::IID(), this),
                                qvl::QueryPart<IFFMPegReelOut3>(qvl::IObject::IID(), this),
                                qvl::QueryPart<IFFMPegReelOut3>(qvl::IObjectBase::IID(), this)});
}

int CFFMpegReelOut::SetExtraArguments(const char* arguments)
{
    m_settings.extraArguments = arguments != nullptr ? arguments : "";
    return 0;
}

int CFFMpegReelOut::SetInputKind(int kind)
{
    m_settings.inputKind = kind;
    // A program that cannot start leaves the movie begun with no pipe open,
    // so that a later frame tries again.
    if (!m_begun || (!m_running && !Start()))
        return qvl::STATUS_FAIL;
    return 0;
}

int CFFMpegReelOut::SetAddSilentAudio(bool add)
{
    m_settings.addSilentAudio = add;
    return 0;
}

int CFFMpegReelOut::GetAddSilentAudio(bool* out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = m_settings.addSilentAudio;
    return 0;
}

bool CFFMpegReelOut::Begin()
{
    if (m_settings.program.empty() || m_outputPath.empty() || m_settings.outputWidth <= 0 ||
        m_settings.outputHeight <= 0 || m_begun)
        return false;
    // A movie that cannot have its work files is not begun at all.
    if (!MakeWorkFiles()) {
        RemoveWorkFiles();
        return false;
    }
    m_begun = true;
    return true;
}

bool CFFMpegReelOut::MakeWorkFiles()
{
    if (!MakePartFile())
        return false;
    if (!m_settings.addSilentAudio)
        return true;

    // The first pass of a movie that gets a silent track goes to a private
    // temporary folder, named from the prefix "ffmpeg".
    std::string folder = Utilities::GetTempDirectory();
    if (folder.empty())
        folder = "/tmp/";
    if (folder.back() != '/')
        folder += '/';
    const std::string pattern = folder + "ffmpegXXXXXX";
    std::vector<char> model(pattern.begin(), pattern.end());
    model.push_back('\0');
    if (mkdtemp(model.data()) == nullptr)
        return false;
    m_privateFolder = model.data();
    std::string extension;
    FileSystem::SplitPath(m_outputPath, nullptr, nullptr, &extension);
    m_firstPassPath = m_privateFolder + "/first" + (extension.empty() ? std::string() : "." + extension);
    return true;
}

bool CFFMpegReelOut::MakePartFile()
{
    if (!m_finalPartPath.empty())
        return true;
    // The finished movie waits beside the output under a hidden name with
    // the output's extension, so that the rename stays on one file system.
    std::string directory;
    std::string name;
    std::string extension;
    FileSystem::SplitPath(m_outputPath, &directory, &name, &extension);
    const std::string suffix = extension.empty() ? std::string() : "." + extension;
    std::string part = (directory.empty() ? std::string(".") : directory) + "/." + name + ".XXXXXX" + suffix;
    std::vector<char> partModel(part.begin(), part.end());
    partModel.push_back('\0');
    const int fd = mkstemps(partModel.data(), static_cast<int>(suffix.size()));
    if (fd < 0)
        return false;
    // mkstemps makes the file private; the movie that replaces the output
    // gets the permissions ffmpeg would have given it, writing there itself.
    const bool shared = fchmod(fd, FileSystem::ModeForWriting(m_outputPath)) == 0;
    close(fd);
    if (!shared) {
        unlink(partModel.data());
        return false;
    }
    m_finalPartPath = partModel.data();
    return true;
}

void CFFMpegReelOut::RemoveWorkFiles()
{
    RemoveIfSet(m_firstPassPath);
    RemoveIfSet(m_finalPartPath);
    if (!m_privateFolder.empty())
        FileSystem::DeleteTree(m_privateFolder.c_str());
    m_privateFolder.clear();
}

bool CFFMpegReelOut::Start()
{
    if (m_settings.program.empty() || m_outputPath.empty() || m_settings.outputWidth <= 0 ||
        m_settings.outputHeight <= 0 || !m_begun || m_settings.inputKind == kInputNone)
        return false;
    if (m_settings.inputKind == kInputRaw && (m_settings.sourceWidth <= 0 || m_settings.sourceHeight <= 0))
        return false;
    FFMpegRun run;
    if (!MakePartFile())
        return false;
    const std::string& output = m_settings.addSilentAudio ? m_firstPassPath : m_finalPartPath;
    if (!BuildFirstPass(m_settings, output, run))
        return false;
    qvl::PipedProgram program;
    if (!qvl::StartPipedProgram(run.arguments, program))
        return false;
    auto state = std::make_shared<FFMpegReaderState>();
    state->fd = program.outputFd;
    state->logFile = m_logFile;
    state->pid = program.pid;
    state->callback = m_callback;
    state->callbackData = m_callbackData;
    try {
        m_readerThread = std::thread(&CFFMpegReelOut::ReadOutput, state);
    } catch (const std::system_error&) {
        // No program runs without a reader of its output.
        close(program.inputFd);
        kill(program.pid, SIGKILL);
        qvl::WaitProgram(program.pid, m_endLimit);
        return false;
    }
    m_program = program;
    m_reader = state;
    m_running = true;
    return true;
}

void CFFMpegReelOut::ReadOutput(std::shared_ptr<FFMpegReaderState> state)
{
    std::deque<char> kept;
    std::string line;
    // After an error line the output is only drained: a program blocked on
    // a full output pipe would never end.
    bool interpreting = true;
    char chunk[kReadChunk];
    for (;;) {
        pollfd entry{state->fd, POLLIN, 0};
        const int ready = poll(&entry, 1, kReaderPollMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0) {
            if (state->stop.load())
                break;
            continue;
        }
        const ssize_t got = ready > 0 ? read(state->fd, chunk, sizeof(chunk)) : -1;
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        if (state->logFile != nullptr)
            fwrite(chunk, 1, static_cast<size_t>(got), state->logFile);
        if (!interpreting)
            continue;
        bool error = false;
        for (ssize_t i = 0; i < got; ++i) {
            if (chunk[i] == '\r' || chunk[i] == '\n') {
                error = error || IsErrorLine(line);
                line.clear();
            } else if (line.size() < kMaxLine) {
                line += chunk[i];
            }
        }
        kept.insert(kept.end(), chunk, chunk + got);
        while (kept.size() > kKeptOutput)
            kept.pop_front();
        if (error) {
            std::lock_guard<std::mutex> guard(state->lock);
            state->errorSeen = true;
            interpreting = false;
            continue;
        }
        size_t end = 0;
        const int frame = FindFrameNumber(std::string(kept.begin(), kept.end()), &end);
        if (frame >= 0) {
            kept.erase(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(end));
            std::lock_guard<std::mutex> guard(state->lock);
            if (state->callback != nullptr)
                state->callback(state->callbackData, frame);
        }
    }
    if (state->logFile != nullptr)
        fflush(state->logFile);

    std::unique_lock<std::mutex> lock(state->lock);
    if (interpreting && IsErrorLine(line))
        state->errorSeen = true;
    state->finished = true;
    state->changed.notify_all();
    state->changed.wait(lock, [&state] { return state->owned || state->orphaned; });
    if (state->owned)
        return;
    lock.unlock();
    const bool exited = ReapOrphan(*state);
    lock.lock();
    const bool written = exited && !state->errorSeen && HasContent(state->partPath);
    if (!(written && state->renameWhenDone && std::rename(state->partPath.c_str(), state->outputPath.c_str()) == 0))
        unlink(state->partPath.c_str());
    state->done = true;
}

bool CFFMpegReelOut::WriteFrame(const void* data, size_t size)
{
    if (!m_begun || data == nullptr)
        return false;
    if (!m_running && !Start())
        return false;
    if (m_settings.inputKind == kInputNone ||
        (m_settings.inputKind == kInputRaw && (m_settings.sourceWidth <= 0 || m_settings.sourceHeight <= 0)))
        return false;
    if (HasEnded(m_program.pid)) {
        Finish();
        return false;
    }
    bool errorSeen = false;
    {
        std::lock_guard<std::mutex> guard(m_reader->lock);
        errorSeen = m_reader->errorSeen;
    }
    // A full pipe holds the caller until the program has read enough, at
    // most the frame's limit.
    if (errorSeen || !qvl::WriteToPipe(m_program.inputFd, data, size, m_frameLimit)) {
        Finish();
        return false;
    }
    return true;
}

bool CFFMpegReelOut::StopProgram(bool* errorSeen)
{
    close(m_program.inputFd);
    m_program.inputFd = -1;
    const qvl::ProgramResult result = qvl::WaitProgram(m_program.pid, m_endLimit);
    m_program.pid = -1;
    m_reader->stop = true;
    {
        std::lock_guard<std::mutex> guard(m_reader->lock);
        m_reader->owned = true;
    }
    m_reader->changed.notify_all();
    if (m_readerThread.joinable())
        m_readerThread.join();
    {
        std::lock_guard<std::mutex> guard(m_reader->lock);
        *errorSeen = m_reader->errorSeen;
    }
    m_reader.reset();
    m_running = false;
    return result.Succeeded();
}

bool CFFMpegReelOut::Finish()
{
    if (!m_begun)
        return false;
    // No program was ever started: there is no input to close, and the
    // movie stays begun for a later frame to start it. The file that would
    // have become the movie holds nothing and goes until then.
    if (!m_running) {
        RemoveIfSet(m_finalPartPath);
        return false;
    }
    bool errorSeen = false;
    bool written = StopProgram(&errorSeen) && !errorSeen;
    m_begun = false;
    const std::string& firstOutput = m_settings.addSilentAudio ? m_firstPassPath : m_finalPartPath;
    written = written && HasContent(firstOutput);
    if (written && m_settings.addSilentAudio)
        written = AddSilentAudio();
    if (written)
        written = std::rename(m_finalPartPath.c_str(), m_outputPath.c_str()) == 0;
    if (written)
        m_finalPartPath.clear();
    RemoveWorkFiles();
    return written;
}

bool CFFMpegReelOut::AddSilentAudio()
{
    FFMpegRun run;
    BuildSilentAudioPass(m_settings, m_firstPassPath, m_finalPartPath, run);
    return qvl::RunProgram(run.arguments, m_endLimit).Succeeded() && HasContent(m_finalPartPath);
}

}  // namespace reelout
