// System and file-system helpers, on scratch folders made per test.
#include <qvl/utils/FileSystem.h>
#include <qvl/utils/Utilities.h>

#include "CommaLocale.h"
#include "FileSizeLimit.h"
#include "ScratchFolder.h"
#include "SecondCopy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <stdexcept>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

class Scratch : public ::testing::Test {
protected:
    std::string Path(const std::string& relative) const { return root + "/" + relative; }
    void Touch(const std::string& relative, const std::string& content = "x") const
    {
        std::ofstream(Path(relative)) << content;
    }
    void Folder(const std::string& relative) const { ASSERT_EQ(mkdir(Path(relative).c_str(), 0755), 0); }
    void Link(const std::string& target, const std::string& relative) const
    {
        ASSERT_EQ(symlink(target.c_str(), Path(relative).c_str()), 0);
    }
    // Last written two hours ago, the link itself for a link.
    void Age(const std::string& relative) const
    {
        const struct timespec times[2] = {{time(nullptr) - 7200, 0}, {time(nullptr) - 7200, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, Path(relative).c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << relative;
    }
    static bool Exists(const std::string& path)
    {
        struct stat status;
        return lstat(path.c_str(), &status) == 0;
    }

    qvltest::ScratchFolder scratch{"qvl-fs-test"};
    const std::string root = scratch.String();
};

mode_t ModeOf(const std::string& path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0 ? status.st_mode & 0777 : 0;
}

}  // namespace

TEST(Utilities, ExecutablePathsAndNames)
{
    EXPECT_EQ(Utilities::GetExecutableName(), "QvlSdkTests");
    const std::string folder = Utilities::GetModuleDirectory();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    EXPECT_EQ(Utilities::GetModuleFilePath(), folder + "QvlSdkTests");
    EXPECT_TRUE(Utilities::IsRelativePath("data/x.jpg"));
    EXPECT_FALSE(Utilities::IsRelativePath("/data/x.jpg"));
}

TEST_F(Scratch, AppTempFolderIsPrivateAndNeverSomeoneElsesLink)
{
    setenv("TMPDIR", root.c_str(), 1);
    const std::string expected = root + "/QvlSdkTests-" + std::to_string(geteuid()) + "/";

    // A link planted at the predictable name must not be used.
    Folder("elsewhere");
    Link(Path("elsewhere"), "QvlSdkTests-" + std::to_string(geteuid()));
    std::string folder = Utilities::GetAppTempDirectory();
    EXPECT_NE(folder, expected);
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(ModeOf(folder), 0700u);
    EXPECT_EQ(folder.compare(0, root.size(), root), 0);

    // Every later call gets that same folder: none piles up per call.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Utilities::GetAppTempDirectory(), folder);
    std::vector<std::string> names;
    ASSERT_TRUE(FileSystem::ListDirectory(root, names, nullptr));
    EXPECT_EQ(names.size(), 3u);  // elsewhere, the link and the one folder made instead

    // Gone meanwhile, it is made again, once.
    ASSERT_EQ(rmdir(folder.c_str()), 0);
    const std::string again = Utilities::GetAppTempDirectory();
    EXPECT_EQ(ModeOf(again), 0700u);
    EXPECT_EQ(Utilities::GetAppTempDirectory(), again);
    names.clear();
    ASSERT_TRUE(FileSystem::ListDirectory(root, names, nullptr));
    EXPECT_EQ(names.size(), 3u);

    // Our own folder, left open by an earlier run, is closed again.
    ASSERT_EQ(unlink(expected.substr(0, expected.size() - 1).c_str()), 0);
    ASSERT_EQ(mkdir(expected.c_str(), 0777), 0);
    chmod(expected.c_str(), 0777);
    EXPECT_EQ(Utilities::GetAppTempDirectory(), expected);
    EXPECT_EQ(ModeOf(expected), 0700u);
    unsetenv("TMPDIR");
}

TEST_F(Scratch, OnlyRegularFilesAreOpenedOrRead)
{
    Touch("picture.png", "12345");
    Folder("folder.png");
    ASSERT_EQ(mkfifo(Path("fifo.png").c_str(), 0600), 0);
    Link("/dev/zero", "zero.qvlprj");
    Link(Path("picture.png"), "link.png");

    std::string content;
    EXPECT_TRUE(FileSystem::ReadRegularFile(Path("link.png"), content, 5));
    EXPECT_EQ(content, "12345");
    EXPECT_FALSE(FileSystem::ReadRegularFile(Path("picture.png"), content, 4));
    EXPECT_EQ(errno, EFBIG);
    EXPECT_TRUE(content.empty());

    // None of these may block or read for ever.
    for (const char* name : {"folder.png", "fifo.png", "zero.qvlprj", "missing.png"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(FileSystem::OpenRegularFile(Path(name)), -1);
        EXPECT_FALSE(FileSystem::ReadRegularFile(Path(name), content, 1 << 20));
        EXPECT_EQ(errno, std::string(name) == "missing.png" ? ENOENT : EINVAL);
    }

    const int fd = FileSystem::OpenRegularFile(Path("picture.png"));
    ASSERT_GE(fd, 0);
    char buffer[8] = {};
    EXPECT_EQ(read(fd, buffer, sizeof buffer), 5);
    close(fd);
}

// A log is opened afresh only on a regular file or a new one, in a folder
// made for it; anything else is refused at once, with the reason on the
// console, and what a link points at is never emptied.
TEST_F(Scratch, LogFilesAreRegularFilesOnly)
{
    Touch("old.log", "last run");
    Touch("precious.txt", "keep");
    Link(Path("precious.txt"), "link.log");
    Link(Path("missing.txt"), "dangling.log");
    Folder("folder.log");
    ASSERT_EQ(mkfifo(Path("fifo.log").c_str(), 0600), 0);
    const struct {
        std::string path;
        const char* reason;  // null: opened
    } cases[] = {
        {Path("old.log"), nullptr},
        {Path("new/deeper/new.log"), nullptr},
        {Path("link.log"), "it is a symbolic link, which a log never follows"},
        {Path("dangling.log"), "it is a symbolic link, which a log never follows"},
        {Path("folder.log"), "it is a folder, not a regular file"},
        {Path("fifo.log"), "it is a FIFO, not a regular file"},
        {"/dev/null", "it is a device, not a regular file"},
        {Path("old.log/x.log"), "Not a directory"},
        {"", "no file is named"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::string refusal;
        testing::internal::CaptureStdout();
        const int fd = FileSystem::OpenLogFile(c.path, &refusal);
        const std::string said = testing::internal::GetCapturedStdout();
        if (c.reason == nullptr) {
            ASSERT_GE(fd, 0);
            EXPECT_EQ(said, "");
            EXPECT_EQ(write(fd, "new", 3), 3);
            EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
            EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
            close(fd);
            std::ifstream in(c.path);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new");
        } else {
            EXPECT_EQ(fd, -1);
            EXPECT_EQ(refusal, c.reason);
            EXPECT_EQ(said, "The log file \"" + c.path + "\" is not written: " + c.reason + ".\n");
        }
    }
    std::ifstream kept(Path("precious.txt"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep");
    EXPECT_FALSE(Exists(Path("missing.txt")));
}

// A file appended to (the correlator's logs, the statistics, a movie's
// profile) takes each write at its end and keeps what it held; it is refused
// where a fresh log is, and a file refused again, as a writer tries at every
// piece, is not said again.
TEST_F(Scratch, LogFilesAppendedToAreRegularFilesOnly)
{
    using FileSystem::LogFileMode;
    Touch("old.log", "last run\n");
    Touch("precious.txt", "keep");
    Link(Path("precious.txt"), "link.log");
    ASSERT_EQ(mkfifo(Path("fifo.log").c_str(), 0600), 0);
    EXPECT_TRUE(FileSystem::WriteLogFile(Path("old.log"), "one\n", LogFileMode::Appended));
    EXPECT_TRUE(FileSystem::WriteLogFile(Path("old.log"), "two\n", LogFileMode::Appended));
    EXPECT_TRUE(FileSystem::WriteLogFile(Path("new/new.log"), "first\n", LogFileMode::Appended));
    std::ifstream appended(Path("old.log"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(appended), {}), "last run\none\ntwo\n");
    const int fd = FileSystem::OpenLogFile(Path("old.log"), nullptr, LogFileMode::Appended);
    ASSERT_GE(fd, 0);
    EXPECT_NE(fcntl(fd, F_GETFL) & O_APPEND, 0);
    EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
    close(fd);

    const struct {
        const char* name;
        const char* reason;
    } refused[] = {{"link.log", "it is a symbolic link, which a log never follows"},
                   {"fifo.log", "it is a FIFO, not a regular file"}};
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStdout();
        for (int piece = 0; piece < 3; ++piece)
            EXPECT_FALSE(FileSystem::WriteLogFile(Path(c.name), "piece\n", LogFileMode::Appended));
        std::string refusal;
        EXPECT_EQ(FileSystem::OpenLogFile(Path(c.name), &refusal, LogFileMode::Appended), -1);
        EXPECT_EQ(refusal, c.reason);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "The log file \"" + Path(c.name) + "\" is not written: " + c.reason + ".\n");
    }
    std::ifstream kept(Path("precious.txt"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep");

    // Written afresh, the file holds the one text.
    EXPECT_TRUE(FileSystem::WriteLogFile(Path("old.log"), "fresh\n"));
    std::ifstream fresh(Path("old.log"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(fresh), {}), "fresh\n");
}

// A configured log name without a folder, or with a relative one, names a
// file of the log folder.
TEST(Utilities, LogFilePathsLieInTheLogFolder)
{
    const char* previous = std::getenv("QVL_LOG_DIR");
    const std::string saved = previous != nullptr ? previous : "";
    setenv("QVL_LOG_DIR", "/var/logs-of-test", 1);
    EXPECT_EQ(Utilities::GetLogFilePath("out.log"), "/var/logs-of-test/out.log");
    EXPECT_EQ(Utilities::GetLogFilePath("sub/out.log"), "/var/logs-of-test/sub/out.log");
    EXPECT_EQ(Utilities::GetLogFilePath("/abs/out.log"), "/abs/out.log");
    if (previous != nullptr)
        setenv("QVL_LOG_DIR", saved.c_str(), 1);
    else
        unsetenv("QVL_LOG_DIR");
}

namespace {

// Everything in the folder but the listed names, as names.
std::vector<std::string> Others(const std::string& folder, std::vector<std::string> known)
{
    std::vector<std::string> names;
    FileSystem::ListDirectory(folder, names);
    std::vector<std::string> others;
    for (const std::string& name : names)
        if (std::find(known.begin(), known.end(), name) == known.end())
            others.push_back(name);
    return others;
}

std::string Content(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TEST_F(Scratch, AReplacedFileIsEitherWholeOrAsItWas)
{
    const std::string file = Path("model.stl");
    Touch("model.stl", "the old model");
    ASSERT_EQ(chmod(file.c_str(), 0640), 0);
    ASSERT_EQ(::link(file.c_str(), Path("old.stl").c_str()), 0);
    // Left by a save that was killed before its rename, an hour ago; the
    // user's own file of a like name stays.
    Touch(".model.stl.facetdesk-part-a1B2c3", "stale");
    Age(".model.stl.facetdesk-part-a1B2c3");
    Touch(".model.stl.a1B2c3", "not ours");

    // Out of room half way: the old file stays whole and nothing is left.
    const std::string big(256 * 1024, 'x');
    FileSystem::ReplaceResult result;
    int error = 0;
    {
        qvltest::FileSizeLimit limit(64 * 1024);
        ASSERT_TRUE(limit.Active());
        result = FileSystem::ReplaceFile(file, big);
        error = errno;
    }
    EXPECT_EQ(result, FileSystem::ReplaceResult::NotWritten);
    EXPECT_EQ(error, EFBIG);
    EXPECT_EQ(Content(file), "the old model");
    EXPECT_EQ(Others(root, {"model.stl", "old.stl"}), std::vector<std::string>{".model.stl.a1B2c3"});

    // A whole write replaces the file by a new one with the old permissions.
    ASSERT_EQ(FileSystem::ReplaceFile(file, big), FileSystem::ReplaceResult::Replaced);
    EXPECT_EQ(Content(file), big);
    EXPECT_EQ(Content(Path("old.stl")), "the old model");
    EXPECT_EQ(ModeOf(file), 0640u);

    // Through a link the link stays and its target is replaced.
    Link("model.stl", "link.stl");
    ASSERT_EQ(FileSystem::ReplaceFile(Path("link.stl"), "via link"), FileSystem::ReplaceResult::Replaced);
    struct stat status;
    ASSERT_EQ(lstat(Path("link.stl").c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
    EXPECT_EQ(Content(file), "via link");

    // No temporary can be made where there is no folder.
    EXPECT_EQ(FileSystem::ReplaceFile(Path("none/model.stl"), "x"), FileSystem::ReplaceResult::NotCreated);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(Others(root, {"model.stl", "old.stl", "link.stl"}), std::vector<std::string>{".model.stl.a1B2c3"});
}

TEST_F(Scratch, AFileWrittenPieceByPieceReplacesTheOldOneOnlyWhenCommitted)
{
    const std::string file = Path("clip.mov");
    Touch("clip.mov", "the old movie");
    ASSERT_EQ(chmod(file.c_str(), 0604), 0);
    // Given up, by Abandon or by going out of scope half written: the old
    // file stays and no temporary is left.
    for (bool abandon : {true, false}) {
        FileSystem::CFileReplacement replacement(file);
        ASSERT_TRUE(replacement.Open());
        ASSERT_EQ(write(replacement.Descriptor(), "half", 4), 4);
        const std::string name = replacement.TemporaryPath().substr(replacement.TemporaryPath().rfind('/') + 1);
        EXPECT_EQ(Others(root, {"clip.mov"}), std::vector<std::string>{name});
        EXPECT_EQ(name.rfind(".clip.mov.facetdesk-part-", 0), 0u) << name;
        if (abandon) {
            replacement.Abandon();
            EXPECT_EQ(replacement.Commit(), FileSystem::ReplaceResult::NotWritten);
            EXPECT_EQ(errno, EBADF);
        }
    }
    EXPECT_EQ(Content(file), "the old movie");
    EXPECT_EQ(Others(root, {"clip.mov"}), std::vector<std::string>{});

    // Written by its path, as a muxer opens it, and committed: the new file
    // with the old permissions.
    {
        FileSystem::CFileReplacement replacement(file);
        ASSERT_TRUE(replacement.Open());
        std::ofstream(replacement.TemporaryPath(), std::ios::binary | std::ios::trunc) << "the new movie";
        EXPECT_EQ(Content(file), "the old movie");
        ASSERT_EQ(replacement.Commit(), FileSystem::ReplaceResult::Replaced);
    }
    EXPECT_EQ(Content(file), "the new movie");
    EXPECT_EQ(ModeOf(file), 0604u);
    EXPECT_EQ(Others(root, {"clip.mov"}), std::vector<std::string>{});

    FileSystem::CFileReplacement nowhere(Path("none/clip.mov"));
    EXPECT_FALSE(nowhere.Open());
    EXPECT_EQ(errno, ENOENT);
}

// A replacement removes only the temporaries that an earlier one of the same
// file left: never a file of the user's that looks like one (a backup named
// ".x.backup", six letters after the name), nor one that a save in another
// FacetDesk is still writing, nor anything that is not a plain file of ours.
TEST_F(Scratch, AReplacementRemovesOnlyItsOwnStaleTemporaries)
{
    Touch("proj.qvlprj", "old");
    const std::vector<std::string> stale = {".proj.qvlprj.facetdesk-part-a1B2c3", ".proj.qvlprj.facetdesk-part-000000"};
    const std::vector<std::string> kept = {
        ".proj.qvlprj.backup",                // the user's, as in the report
        ".proj.qvlprj.x7Q2zA",                // the user's
        ".proj.qvlprj.facetdesk-part-a1B2c",  // not our name: five characters
        ".proj.qvlprj.facetdesk-part-a1B2c34",
        ".proj.qvlprj.facetdesk-part-ab-123",
        ".other.qvlprj.facetdesk-part-a1B2c3",  // another file's
        ".proj.qvlprj.facetdesk-part-Linked",   // has a second name
    };
    for (const std::string& name : stale)
        Touch(name, "half a project");
    for (const std::string& name : kept)
        Touch(name, "someone else's");
    ASSERT_EQ(::link(Path(".proj.qvlprj.facetdesk-part-Linked").c_str(), Path("kept-copy").c_str()), 0);
    Link("proj.qvlprj", ".proj.qvlprj.facetdesk-part-XyZ789");
    Folder(".proj.qvlprj.facetdesk-part-Dir456");
    for (const std::string& name : stale)
        Age(name);
    for (const std::string& name : kept)
        Age(name);
    Age(".proj.qvlprj.facetdesk-part-XyZ789");
    // Written a moment ago: a save that is still going on.
    Touch(".proj.qvlprj.facetdesk-part-Fresh1", "being written");

    ASSERT_EQ(FileSystem::ReplaceFile(Path("proj.qvlprj"), "new"), FileSystem::ReplaceResult::Replaced);
    EXPECT_EQ(Content(Path("proj.qvlprj")), "new");
    for (const std::string& name : stale)
        EXPECT_FALSE(Exists(Path(name))) << name;
    for (const std::string& name : kept)
        EXPECT_EQ(Content(Path(name)), "someone else's") << name;
    EXPECT_EQ(Content(Path(".proj.qvlprj.facetdesk-part-Fresh1")), "being written");
    EXPECT_TRUE(Exists(Path(".proj.qvlprj.facetdesk-part-XyZ789")));
    EXPECT_TRUE(Exists(Path(".proj.qvlprj.facetdesk-part-Dir456")));

    // A name too long to take the mark in full still gets a temporary, and
    // its stale ones go too.
    const std::string longName = std::string(NAME_MAX - 10, 'n') + ".stl";
    Touch(longName, "old");
    {
        FileSystem::CFileReplacement replacement(Path(longName));
        ASSERT_TRUE(replacement.Open());
        const std::string temporary = replacement.TemporaryPath();
        replacement.Abandon();
        const std::string left = temporary.substr(temporary.rfind('/') + 1);
        EXPECT_LE(left.size(), size_t(NAME_MAX));
        Touch(left, "stale");
        Age(left);
        ASSERT_EQ(FileSystem::ReplaceFile(Path(longName), "new"), FileSystem::ReplaceResult::Replaced);
        EXPECT_FALSE(Exists(temporary));
    }
    EXPECT_EQ(Content(Path(longName)), "new");
}

TEST_F(Scratch, CreateDirectoryRecursive)
{
    EXPECT_TRUE(Utilities::CreateDirectoryRecursive(Path("a/b/c/")));
    EXPECT_TRUE(Scratch::Exists(Path("a/b/c")));
    EXPECT_TRUE(Utilities::CreateDirectoryRecursive(Path("a/b/c")));
    Touch("file");
    errno = 0;
    EXPECT_FALSE(Utilities::CreateDirectoryRecursive(Path("file")));
    EXPECT_EQ(errno, EEXIST);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(Utilities::CreateDirectoryRecursive(""));
    EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("QVL_RETURN_FALSE_IF: [Utilities:", 0), 0u);
}

TEST_F(Scratch, RemovalsNeverFollowLinksOutOfTheTree)
{
    Folder("outside");
    Touch("outside/keep");
    Folder("tree");
    Folder("tree/sub");
    Touch("tree/sub/file");
    Touch("tree/top");
    Link(Path("outside"), "tree/sub/link-to-folder");
    Link(Path("outside/keep"), "tree/link-to-file");

    EXPECT_TRUE(Utilities::RemoveDirectoryRecursive(Path("tree"), false));
    EXPECT_TRUE(Scratch::Exists(Path("tree")));
    EXPECT_FALSE(Scratch::Exists(Path("tree/sub")));
    EXPECT_TRUE(Scratch::Exists(Path("outside/keep")));
    EXPECT_TRUE(Utilities::RemoveDirectoryRecursive(Path("tree/"), true));
    EXPECT_FALSE(Scratch::Exists(Path("tree")));

    // The folder named may not be a link either.
    Link(Path("outside"), "alias");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(Utilities::RemoveDirectoryRecursive(Path("alias"), true));
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(Scratch::Exists(Path("outside/keep")));

    // A link to a folder ends a flat removal as the folder itself would,
    // after the files listed before it.
    Folder("flat");
    Touch("flat/a");
    Link(Path("outside"), "flat/b");
    Touch("flat/c");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(Utilities::RemoveFlatDirectory(Path("flat")));
    EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("QVL_RETURN_FALSE_IF: [Utilities:", 0), 0u);
    EXPECT_FALSE(Scratch::Exists(Path("flat/a")));
    EXPECT_TRUE(Scratch::Exists(Path("flat/b")));
    EXPECT_TRUE(Scratch::Exists(Path("flat/c")));
    EXPECT_TRUE(Scratch::Exists(Path("outside/keep")));
    Touch("flat2");
    ASSERT_EQ(unlink(Path("flat/b").c_str()), 0);
    Link(Path("flat2"), "flat/b");  // a link to a file goes as a file
    EXPECT_TRUE(Utilities::RemoveFlatDirectory(Path("flat")));
    EXPECT_TRUE(Scratch::Exists(Path("flat2")));
    Folder("nested");
    Folder("nested/sub");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(Utilities::RemoveFlatDirectory(Path("nested")));
    testing::internal::GetCapturedStdout();

    Folder("deep");
    Folder("deep/x");
    Touch("deep/x/y");
    Link(Path("outside"), "deep/x/z");
    EXPECT_TRUE(FileSystem::DeleteTree(Path("deep").c_str()));
    EXPECT_FALSE(Scratch::Exists(Path("deep")));
    EXPECT_TRUE(Scratch::Exists(Path("outside/keep")));
    EXPECT_TRUE(FileSystem::DeleteTree(Path("never-there").c_str()));
    // Nothing to list, nothing to delete: a file or a link in the folder's
    // place stays, and so does what the link points to.
    Touch("plain");
    Link(Path("outside"), "folder-link");
    EXPECT_TRUE(FileSystem::DeleteTree(Path("plain").c_str()));
    EXPECT_TRUE(FileSystem::DeleteTree(Path("folder-link").c_str()));
    EXPECT_TRUE(Scratch::Exists(Path("plain")));
    EXPECT_TRUE(Scratch::Exists(Path("folder-link")));
    EXPECT_TRUE(Scratch::Exists(Path("outside/keep")));
}

// Each level of a recursive removal that fails tells so on its way out:
// the level that could not be worked on, then every folder above it. The
// process may open only three more files: one open folder and its listing
// per level, so the third level cannot be listed.
TEST_F(Scratch, ARecursiveRemovalThatFailsNamesEveryLevel)
{
    Folder("tree");
    Folder("tree/a");
    Folder("tree/a/b");
    Touch("tree/a/b/kept");
    Touch("tree/z");
    testing::internal::CaptureStdout();
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &old), 0);
    rlimit tight = old;
    tight.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
    std::vector<int> fillers;
    for (int fd; (fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
        fillers.push_back(fd);
    ASSERT_GE(fillers.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        close(fillers.back());
        fillers.pop_back();
    }
    const bool removed = Utilities::RemoveDirectoryRecursive(Path("tree"), true);
    for (int fd : fillers)
        close(fd);
    setrlimit(RLIMIT_NOFILE, &old);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(removed);
    std::istringstream lines(printed);
    std::vector<std::string> macros;
    for (std::string line; std::getline(lines, line);)
        macros.push_back(line.substr(0, line.find(": [Utilities:")));
    EXPECT_EQ(macros, (std::vector<std::string>{"QVL_RETURN_FALSE_IF", "QVL_RETURN_FALSE_IF_FALSE",
                                                "QVL_RETURN_FALSE_IF_FALSE"}))
        << printed;
    EXPECT_TRUE(Scratch::Exists(Path("tree/a/b/kept")));
    EXPECT_TRUE(Scratch::Exists(Path("tree/z"))) << "the work stops at the first failure";
}

TEST(Utilities, SingleInstanceSeesASecondProcess)
{
    // The copy runs the same executable.
    qvltest::SecondCopy copy;
    ASSERT_TRUE(copy.Started());
    EXPECT_FALSE(Utilities::IsSingleInstance());
}

TEST_F(Scratch, PrimaryDisplayFromFakeDeviceTree)
{
    EXPECT_EQ(sizeof(Utilities::DisplayDevice), 424u);
    const std::string drm = Path("drm"), nvidia = Path("nvidia");
    std::system(("mkdir -p " + drm + "/card0/device " + drm + "/card0-HDMI-A-1 " + Path("pci/0000:01:00.0") + " " +
                 drm + "/card1 " + drm + "/card1-DP-1 " + nvidia + "/gpus/0000:01:00.0")
                    .c_str());
    auto write = [](const std::string& path, const std::string& text) { std::ofstream(path) << text << "\n"; };
    write(drm + "/card0/device/vendor", "0x8086");
    write(drm + "/card0/device/device", "0x1234");
    write(drm + "/card0/device/boot_vga", "0");
    write(drm + "/card0-HDMI-A-1/status", "connected");
    write(Path("pci/0000:01:00.0/vendor"), "0x10de");
    write(Path("pci/0000:01:00.0/device"), "0x2504");
    write(Path("pci/0000:01:00.0/boot_vga"), "1");
    symlink(Path("pci/0000:01:00.0").c_str(), (drm + "/card1/device").c_str());
    write(drm + "/card1-DP-1/status", "disconnected");
    write(nvidia + "/gpus/0000:01:00.0/information", "Model: \t\t NVIDIA GeForce RTX 3060\nIRQ: 5");

    Utilities::DisplayDevice device;
    // The primary board shows nothing: no device is both.
    EXPECT_EQ(Utilities::internal::FindPrimaryDisplayDeviceIn(drm, nvidia, &device), -11);
    write(drm + "/card1-DP-1/status", "connected");
    ASSERT_EQ(Utilities::internal::FindPrimaryDisplayDeviceIn(drm, nvidia, &device), 0);
    EXPECT_STREQ(device.DeviceName, "card1");
    EXPECT_STREQ(device.DeviceString, "NVIDIA GeForce RTX 3060");
    EXPECT_EQ(device.StateFlags, 5u);
    testing::internal::CaptureStdout();
    EXPECT_EQ(Utilities::internal::FindPrimaryDisplayDeviceIn(drm, nvidia, nullptr), -4);
    testing::internal::GetCapturedStdout();
}

TEST(Utilities, NumbersAndAngles)
{
    EXPECT_EQ(Utilities::IntToString(-12), "-12");
    EXPECT_EQ(Utilities::UIntToString(UINT_MAX), "4294967295");
    EXPECT_EQ(Utilities::DoubleToString(2.0 / 3, 3u), "0.667");
    EXPECT_EQ(Utilities::DoubleToString(0.5, 2u), "0.5");
    EXPECT_EQ(Utilities::DoubleToString(1.25, "%.1f"), "1.2");
    {
        // Still the C form where the user's locale writes a decimal comma.
        qvltest::CommaLocale comma;
        ASSERT_TRUE(comma.Active());
        EXPECT_EQ(Utilities::DoubleToString(2.0 / 3, 3u), "0.667");
        EXPECT_EQ(Utilities::DoubleToString(1.25, "%.1f"), "1.2");
    }
    struct Case {
        double in, out;
    } normal[] = {{540, 180}, {-540, -180}, {190, -170}, {-190, 170}, {180, 180}, {-180, -180}};
    for (const Case& c : normal)
        EXPECT_EQ(Utilities::NormalizeAngle(c.in), c.out) << c.in;
    EXPECT_EQ(Utilities::AlignAngleTurn(10, 725), 730);
    EXPECT_EQ(Utilities::AlignAngleTurn(350, 0), -10);
    EXPECT_EQ(Utilities::Round(2.5), 3);
    EXPECT_EQ(Utilities::Round(-2.5), -2);
    EXPECT_EQ(Utilities::Round(-2.6), -3);
    EXPECT_DOUBLE_EQ(Utilities::RadToDeg(Utilities::DegToRad(33)), 33);
    {
        qvl::ScopeGuard guard([] { throw std::runtime_error("clean-up failed"); });
    }
}

TEST(FileSystem, PathText)
{
    struct MakeCase {
        const char *directory, *name, *extension, *expected;
    } makes[] = {
        {"/data", "scan", "avi", "/data/scan.avi"},
        {"/data/", "scan", ".avi", "/data/scan.avi"},
        {"", "scan", "", "scan"},
    };
    for (const MakeCase& c : makes)
        EXPECT_EQ(FileSystem::MakePath(c.directory, c.name, c.extension), c.expected);
    EXPECT_EQ(FileSystem::GetDirectory("/name"), "/");
    EXPECT_EQ(FileSystem::GetDirectory("/a/name"), "/a");
    EXPECT_EQ(FileSystem::GetDirectory("name"), "");
    EXPECT_EQ(FileSystem::GetFileName("/a/"), "");
    EXPECT_EQ(FileSystem::GetExtension("a.tar.gz"), "gz");
    EXPECT_EQ(FileSystem::GetExtension("name."), "");
    EXPECT_EQ(FileSystem::GetExtension("/dir.d/name"), "");
    EXPECT_EQ(FileSystem::GetExtension(".cfg"), "cfg");
    EXPECT_EQ(FileSystem::GetTitle("a.tar.gz"), "a.tar");
    std::string directory, name, extension;
    FileSystem::SplitPath("/x/y.z", &directory, &name, &extension);
    EXPECT_EQ(directory + "|" + name + "|" + extension, "/x|y|z");
    FileSystem::SplitPath("/x/y.z", nullptr, &name, nullptr);
    EXPECT_EQ(name, "y.z");
    std::string text = "VK/1.0/Image";
    ToBackslashes(text);
    EXPECT_EQ(text, "VK\\1.0\\Image");

    std::string full = "b/../c/./d";
    ASSERT_TRUE(FileSystem::MakeFullPath(full, "/tmp"));
    EXPECT_EQ(full, "/tmp/c/d");
    std::string unchanged = "x";
    EXPECT_FALSE(FileSystem::MakeFullPath(unchanged, "/no/such/folder"));
    EXPECT_EQ(unchanged, "x");
    EXPECT_TRUE(FileSystem::MakeDirectory(""));
    EXPECT_FALSE(FileSystem::RemoveDirectory(""));
    EXPECT_FALSE(FileSystem::ChangeDirectory(""));
    EXPECT_FALSE(FileSystem::RemoveFile(static_cast<const char*>(nullptr)));
}

TEST(FileSystem, WildcardsMatchWithoutBlowingUp)
{
    struct Case {
        const char* pattern;
        const char* text;
        bool matches;
    } cases[] = {
        {"*.avi", "CLIP.AVI", true}, {"*.*", "README", false},         {"?", "", false},       {"*", "", true},
        {"abc*", "abc", true},       {"abc**", "abc", false},          {"a?c", "abc", true},   {"a?c", "ac", false},
        {"*b*", "abc", true},        {"*.xml", "Config.XML", true},    {"a\\*", "a\\b", true}, {"a\\*", "ab", false},
        {"a\\", "a\\", false},       {"a\\b?.png", "a\\bc.png", true}, {"a\\b", "ab", false},  {"**x", "yx", true},
        {"*a*b", "xaxxb", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileSystem::Matches(c.text, c.pattern), c.matches) << c.pattern << " ~ " << c.text;
    EXPECT_EQ(FileSystem::MatchWildcard("*.*", "README"), 2);
    EXPECT_EQ(FileSystem::MatchWildcard("abc**", "abc"), 2);
    EXPECT_EQ(FileSystem::MatchWildcard("x", "y"), 0);

    // Many stars against a long text that almost matches: exponential
    // backtracking would not finish.
    const std::string text(20000, 'a');
    EXPECT_FALSE(FileSystem::Matches(text, "*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b"));
    EXPECT_TRUE(FileSystem::Matches(text + "b", "*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b"));
}

TEST_F(Scratch, ListingsTemporaryNamesAndFolderChains)
{
    Touch("b.txt");
    Touch("Config.XML");
    Touch("a.xml");
    Folder("sub");
    std::vector<std::string> names{"stale"};
    ASSERT_TRUE(FileSystem::ListDirectory(root, names));
    EXPECT_EQ(names, (std::vector<std::string>{"Config.XML", "a.xml", "b.txt", "sub"}));
    ASSERT_TRUE(FileSystem::ListDirectory(root, names, "*.xml"));
    EXPECT_EQ(names, (std::vector<std::string>{"Config.XML", "a.xml"}));
    EXPECT_FALSE(FileSystem::ListDirectory(Path("none"), names));
    EXPECT_TRUE(names.empty());

    EXPECT_TRUE(FileSystem::CreateDirectories(Path("p/q/r")));
    EXPECT_TRUE(FileSystem::IsDirectory(Path("p/q/r")));
    EXPECT_FALSE(FileSystem::IsFile(Path("p/q/r")));

    setenv("TMPDIR", root.c_str(), 1);
    std::string first, second;
    ASSERT_TRUE(FileSystem::MakeTempFileName(first, "qvl", 0));
    ASSERT_TRUE(FileSystem::MakeTempFileName(second, "qvl", 0));
    EXPECT_NE(first, second);
    EXPECT_TRUE(FileSystem::IsFile(first));
    EXPECT_EQ(ModeOf(first), 0600u);
    EXPECT_EQ(first.compare(0, root.size() + 4, root + "/qvl"), 0);
    std::string numbered;
    ASSERT_TRUE(FileSystem::MakeTempFileName(numbered, "qvlx", 0x1A));
    const std::string own = root + "/qvl-" + std::to_string(geteuid());
    EXPECT_EQ(numbered, own + "/qvl1A.tmp");
    EXPECT_EQ(ModeOf(own), 0700u);
    unsetenv("TMPDIR");
}
