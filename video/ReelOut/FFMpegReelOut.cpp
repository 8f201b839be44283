#include "FFMpegReelOut.h"

#include <qvl/utils/FileSystem.h>
#include <qvl/utils/Utilities.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <system_error>
#include <vector>

namespace reelout {

namespace {

constexpr size_t kReadChunk = 4096;
// A line longer than this is no line of ffmpeg's; only its end is kept.
constexpr size_t kMaxLine = 4096;
constexpr int kReaderPollMs = 100;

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

}  // namespace

struct CFFMpegReelOut::ReaderState {
    int fd = -1;
    FILE* logFile = nullptr;
    ProgressCallback callback = nullptr;
    void* callbackData = nullptr;
    std::mutex lock;
    bool errorSeen = false;
    std::atomic<bool> stop{false};
    ~ReaderState()
    {
        if (fd >= 0)
            close(fd);
    }
};

int ParseFrameNumber(const std::string& line)
{
    const size_t at = line.find("frame=");
    if (at == std::string::npos)
        return -1;
    size_t i = at + 6;
    while (i < line.size() && line[i] == ' ')
        ++i;
    if (i >= line.size() || line[i] < '0' || line[i] > '9')
        return -1;
    long long number = 0;
    for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
        number = number * 10 + (line[i] - '0');
        if (number > 0x7fffffff)
            return -1;
    }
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
    // A movie still open is completed within the limits, not abandoned.
    if (m_begun)
        Finish();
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
    if (!MakeWorkFiles()) {
        RemoveWorkFiles();
        return false;
    }
    m_begun = true;
    return true;
}

bool CFFMpegReelOut::MakeWorkFiles()
{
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
    if (m_settings.addSilentAudio)
        m_firstPassPath = m_privateFolder + "/first" + suffix;
    return true;
}

void CFFMpegReelOut::RemoveWorkFiles()
{
    RemoveIfSet(m_firstPassPath);
    RemoveIfSet(m_finalPartPath);
    if (!m_privateFolder.empty())
        FileSystem::DeleteTree(m_privateFolder.c_str());
    m_privateFolder.clear();
    m_settings.metadataFile.clear();
}

bool CFFMpegReelOut::Start()
{
    if (m_settings.program.empty() || m_outputPath.empty() || m_settings.outputWidth <= 0 ||
        m_settings.outputHeight <= 0 || !m_begun || m_settings.inputKind == kInputNone)
        return false;
    if (m_settings.inputKind == kInputRaw && (m_settings.sourceWidth <= 0 || m_settings.sourceHeight <= 0))
        return false;
    m_settings.metadataFile.clear();
    if (!m_comment.empty()) {
        // A comment of any size goes through a file, never the command line.
        const std::string path = m_privateFolder + "/comment.txt";
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file << MetadataFileText(m_comment);
        file.close();
        if (!file)
            return false;
        m_settings.metadataFile = path;
    }
    std::vector<std::string> arguments;
    const std::string& output = m_settings.addSilentAudio ? m_firstPassPath : m_finalPartPath;
    if (!BuildFirstPass(m_settings, output, arguments))
        return false;
    qvl::PipedProgram program;
    if (!qvl::StartPipedProgram(arguments, program))
        return false;
    auto state = std::make_shared<ReaderState>();
    state->fd = program.outputFd;
    state->logFile = m_logFile;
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
    m_hasPending = false;
    m_feedStop = false;
    m_feedFailed = false;
    try {
        m_feeder = std::thread(&CFFMpegReelOut::FeedInput, this);
    } catch (const std::system_error&) {
        m_running = true;
        bool ignored = false;
        StopProgram(&ignored);
        return false;
    }
    m_running = true;
    return true;
}

void CFFMpegReelOut::FeedInput()
{
    std::vector<uint8_t> writing;
    std::unique_lock<std::mutex> lock(m_feedLock);
    for (;;) {
        m_feedChanged.wait(lock, [this] { return m_hasPending || m_feedStop; });
        if (!m_hasPending)
            break;
        writing.swap(m_pending);
        m_hasPending = false;
        m_feedChanged.notify_all();
        lock.unlock();
        const bool written = qvl::WriteToPipe(m_program.inputFd, writing.data(), writing.size(), m_frameLimit);
        lock.lock();
        if (!written) {
            m_feedFailed = true;
            m_feedChanged.notify_all();
            break;
        }
    }
}

bool CFFMpegReelOut::HandOver(const void* data, size_t size)
{
    std::unique_lock<std::mutex> lock(m_feedLock);
    if (!m_feedChanged.wait_for(lock, m_frameLimit, [this] { return !m_hasPending || m_feedFailed; }) || m_feedFailed)
        return false;
    const auto* bytes = static_cast<const uint8_t*>(data);
    m_pending.assign(bytes, bytes + size);
    m_hasPending = true;
    m_feedChanged.notify_all();
    return true;
}

bool CFFMpegReelOut::StopFeeding()
{
    {
        std::lock_guard<std::mutex> guard(m_feedLock);
        m_feedStop = true;
    }
    m_feedChanged.notify_all();
    if (m_feeder.joinable())
        m_feeder.join();
    return !m_feedFailed;
}

void CFFMpegReelOut::ReadOutput(std::shared_ptr<ReaderState> state)
{
    std::string pending;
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
        pending.append(chunk, static_cast<size_t>(got));
        // Keeps draining after an error: a program blocked on a full output
        // pipe would never end.
        size_t start = 0;
        for (size_t i = 0; i < pending.size(); ++i) {
            if (pending[i] != '\r' && pending[i] != '\n')
                continue;
            const std::string line = pending.substr(start, i - start);
            start = i + 1;
            if (IsErrorLine(line)) {
                std::lock_guard<std::mutex> guard(state->lock);
                state->errorSeen = true;
            }
            const int frame = ParseFrameNumber(line);
            if (frame >= 0 && state->callback != nullptr)
                state->callback(state->callbackData, frame);
        }
        pending.erase(0, start);
        if (pending.size() > kMaxLine)
            pending.erase(0, pending.size() - kMaxLine);
    }
    if (state->logFile != nullptr)
        fflush(state->logFile);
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
    bool errorSeen = false;
    {
        std::lock_guard<std::mutex> guard(m_reader->lock);
        errorSeen = m_reader->errorSeen;
    }
    if (errorSeen || HasEnded(m_program.pid) || !HandOver(data, size)) {
        Finish();
        return false;
    }
    return true;
}

bool CFFMpegReelOut::StopProgram(bool* errorSeen)
{
    // Every frame handed over reaches the program before its input closes.
    const bool fed = StopFeeding();
    close(m_program.inputFd);
    m_program.inputFd = -1;
    qvl::ProgramResult result = qvl::WaitProgram(m_program.pid, m_endLimit);
    m_program.pid = -1;
    m_reader->stop = true;
    if (m_readerThread.joinable())
        m_readerThread.join();
    {
        std::lock_guard<std::mutex> guard(m_reader->lock);
        *errorSeen = m_reader->errorSeen;
    }
    m_reader.reset();
    m_running = false;
    return fed && result.Succeeded();
}

bool CFFMpegReelOut::Finish()
{
    if (!m_begun)
        return false;
    // Nothing was started: no movie. The engine still goes idle, or no later
    // movie could begin on it.
    if (!m_running) {
        Reset();
        return false;
    }
    bool errorSeen = false;
    bool written = StopProgram(&errorSeen) && !errorSeen;
    const std::string& firstOutput = m_settings.addSilentAudio ? m_firstPassPath : m_finalPartPath;
    written = written && HasContent(firstOutput);
    if (written && m_settings.addSilentAudio)
        written = AddSilentAudio();
    if (written)
        written = std::rename(m_finalPartPath.c_str(), m_outputPath.c_str()) == 0;
    if (written)
        m_finalPartPath.clear();
    Reset();
    return written;
}

bool CFFMpegReelOut::AddSilentAudio()
{
    std::vector<std::string> arguments;
    BuildSilentAudioPass(m_settings, m_firstPassPath, m_finalPartPath, arguments);
    return qvl::RunProgram(arguments, m_endLimit).Succeeded() && HasContent(m_finalPartPath);
}

void CFFMpegReelOut::Reset()
{
    if (m_running) {
        bool ignored = false;
        StopProgram(&ignored);
    }
    RemoveWorkFiles();
    m_begun = false;
}

}  // namespace reelout
