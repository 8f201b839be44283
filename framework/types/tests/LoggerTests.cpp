/*
 * Drives CBasicLogger from outside and compares exact texts: what it prints, what it leaves in log
 * files and what it announces to a subscriber. Settings reach it through a MapConfig of texts
 * keyed "Channel\Setting"; a channel takes them when it is first used, by Log or by GetMinLevel,
 * so a test must call SetConfig before it touches the channel. Captured collects the printed text
 * and Untimed strips the clock from it, which lets the expectations be constants. Most tests build
 * their own logger with NewLogger; the last one uses the process-wide instance with fake imports
 * and has to release them again.
 */
#include "ConsoleLoggerPlug.h"
#include <qvl/interfaces/ICrashDumpServer.h>
#include <qvl/interfaces/ILibManager.h>
#include "String.h"
#include "ScratchFolder.h"
#include "ShellAndFiles.h"
#include "TestSupport.h"

#include <qvl/interfaces/IPlugin.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qvl;
using namespace coretest;

namespace {

// A configuration from key texts; absent keys are refused.
class MapConfig : public IConfig, public ObjectImpl {
public:
    explicit MapConfig(std::map<std::string, std::string> values) : m_values(std::move(values)) {}
    QVL_IMPLEMENT_OBJECT(MapConfig)
    int QueryInterface(const char* id, void** out) override
    {
        // The two base identities are answered through the IConfig part as well, so a caller gets
        // the same interface whichever of the three ids it asks for.
        return QueryFromTable(id, out,
                              {QueryPart<IConfig>(IConfig::IID(), this), QueryPart<IConfig>(IObject::IID(), this),
                               QueryPart<IConfig>(IObjectBase::IID(), this)});
    }
    // Refuses without touching the out pointer, so a caller must look at the result first.
    int GetLastError(IString**) override { return -1; }
    // Only the exact text "true" counts as true; "1" or "True" reads as false and still succeeds.
    // An absent key gives -1 and leaves *out as it was, so a default the caller put there
    // survives.
    int GetBool(const char* key, bool* out, int) override
    {
        auto v = m_values.find(key);
        if (v == m_values.end())
            return -1;
        *out = v->second == "true";
        return 0;
    }
    // atoi reads leading digits and gives 0 for a text without any, so a mistyped number succeeds
    // as 0 rather than being refused like an absent key.
    int GetInt(const char* key, int* out, int) override
    {
        auto v = m_values.find(key);
        if (v == m_values.end())
            return -1;
        *out = std::atoi(v->second.c_str());
        return 0;
    }
    int GetDouble(const char*, double*, int) override { return -1; }
    // Each successful call makes a new String from the stored text; on an absent key *out is not
    // written.
    int GetString(const char* key, IString** out, int) override
    {
        auto v = m_values.find(key);
        if (v == m_values.end())
            return -1;
        *out = String::Create(v->second);
        return 0;
    }
    // Clamping succeeds and changes nothing, so a number reaches the logger just as the test wrote
    // it.
    int ClampInt(const char*, int*) override { return 0; }
    int ClampDouble(const char*, double*) override { return 0; }

private:
    // Keys are whole paths such as "Main\MinLevel". A look-up here never falls back to
    // "Default\MinLevel"; that fallback is the logger's work and is what the channel tests check.
    std::map<std::string, std::string> m_values;
};

// Keeps every record the logger announces.
class RecordKeeper : public INotifiable3, public ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(RecordKeeper)
    int QueryInterface(const char* id, void** out) override
    {
        return QueryFromTable(
            id, out,
            {QueryPart<INotifiable3>(INotifiable3::IID(), this), QueryPart<INotifiable3>(IObject::IID(), this),
             QueryPart<INotifiable3>(IObjectBase::IID(), this)});
    }
    // Keeps a Ref to the announced record, so its fields can be read after Log has returned. Other
    // events are accepted with 0 and ignored. The event name must not be null, since a std::string
    // is built from it.
    int Notify(IObject*, const char*, const char* eventName, IObject* argument, uintptr_t) override
    {
        if (std::string(eventName) == "MessageLogged")
            records.push_back(QueryRef<ILogData>(argument));
        return 0;
    }
    // In order of announcement, so an index here matches the order of the Log calls, filtered ones
    // included.
    std::vector<Ref<ILogData>> records;
};

using qvltest::ReadFile;

// Lines without their time stamp ("YYYY-MM-DD HH:MM:SS ").
std::string Untimed(const std::string& text)
{
    // Each line is put back with a newline, so a non-empty text that lacked the last one gains it,
    // while an empty text stays empty.
    std::stringstream in(text);
    std::string line, out;
    while (std::getline(in, line)) {
        // The length is tested first because index 19 is read next. In "2017-03-03 09:05:01 INFO
        // [S] x" the marks sit at 4, 13 and 19, and the text kept starts at 20. Lines without a
        // stamp, such as diagnostics or the later lines of a long message, pass unchanged.
        const bool stamped = line.size() >= 20 && line[4] == '-' && line[13] == ':' && line[19] == ' ';
        out += (stamped ? line.substr(20) : line) + "\n";
    }
    return out;
}

// The configuration is set before the logger is handed out, so no channel can exist yet that
// missed it. An empty map means SetConfig is not called at all, which leaves the built-in settings
// in force.
Ref<CBasicLogger> NewLogger(std::map<std::string, std::string> config = {})
{
    Ref<CBasicLogger> logger(new CBasicLogger);
    if (!config.empty()) {
        Ref<IConfig> held(new MapConfig(std::move(config)));
        EXPECT_EQ(logger->SetConfig(held.Get()), 0);
    }
    return logger;
}

}  // namespace

// FormatLine takes the time and the thread number as arguments, so whole lines can be compared
// without a clock or a real thread.
TEST(Logger, LineFormats)
{
    const std::string time = "2017-03-03 09:05:01";
    // Level 1 alone adds function, file, line and thread. Level names fill five columns, so INFO
    // has two blanks after it, and a level outside 1 to 6 prints five blanks instead of a name.
    // The file is cut to its last path element, with both slash kinds accepted:
    // "C:\src\Viewer.cpp" becomes "Viewer.cpp", and a path with nothing after its last separator,
    // like "src/", becomes ".".
    const struct {
        int level;
        const char* function;
        const char* file;
        const char* line;
    } cases[] = {
        {4, "F", "C:\\src\\Viewer.cpp", "2017-03-03 09:05:01 WARN  [X] M\n"},
        {1, "F", "C:\\src\\Viewer.cpp", "2017-03-03 09:05:01 TRACE [X] [F] [Viewer.cpp:120] [ThreadID=4242] M\n"},
        {1, "F", "/home/a/b.cpp", "2017-03-03 09:05:01 TRACE [X] [F] [b.cpp:120] [ThreadID=4242] M\n"},
        {1, "F", "C:b.cpp", "2017-03-03 09:05:01 TRACE [X] [F] [b.cpp:120] [ThreadID=4242] M\n"},
        {1, "F", "C:", "2017-03-03 09:05:01 TRACE [X] [F] [.:120] [ThreadID=4242] M\n"},
        // Only a drive's colon ends a path element.
        {1, "F", "src/a:b.cpp", "2017-03-03 09:05:01 TRACE [X] [F] [a:b.cpp:120] [ThreadID=4242] M\n"},
        {1, "F", "ab:c.cpp", "2017-03-03 09:05:01 TRACE [X] [F] [ab:c.cpp:120] [ThreadID=4242] M\n"},
        {1, "F", "src/", "2017-03-03 09:05:01 TRACE [X] [F] [.:120] [ThreadID=4242] M\n"},
        {1, "F", "plain.cpp", "2017-03-03 09:05:01 TRACE [X] [F] [plain.cpp:120] [ThreadID=4242] M\n"},
        {2, "F", "x", "2017-03-03 09:05:01 DEBUG [X] M\n"},
        {3, "F", "x", "2017-03-03 09:05:01 INFO  [X] M\n"},
        {5, "F", "x", "2017-03-03 09:05:01 ERROR [X] M\n"},
        {6, "F", "x", "2017-03-03 09:05:01 FATAL [X] M\n"},
        {0, "F", "x", "2017-03-03 09:05:01       [X] M\n"},
        {7, "F", "x", "2017-03-03 09:05:01       [X] M\n"},
        {-3, "F", "x", "2017-03-03 09:05:01       [X] M\n"},
    };
    for (auto& c : cases)
        EXPECT_EQ(CBasicLogger::FormatLine(time, c.level, "X", c.function, c.file, 120, 4242, "M"), c.line);
    // Null texts print as empty instead of failing. A null file gives an empty name, not the "."
    // of a path that ends in a separator, and a negative line is printed as it is.
    EXPECT_EQ(CBasicLogger::FormatLine(time, 1, nullptr, nullptr, nullptr, -5, 1, nullptr),
              "2017-03-03 09:05:01 TRACE [] [] [:-5] [ThreadID=1] \n");
}

// Without a configuration "Main" prints from level 3 upwards. The filter governs the printing;
// subscribers are told of filtered records too.
TEST(Logger, ConsoleFilterAndEvents)
{
    Ref<CBasicLogger> logger = NewLogger();
    Ref<RecordKeeper> keeper(new RecordKeeper);
    // The last argument switches the subscription on; the same call with false at the end of the
    // test takes it back.
    logger->SubscribeMessageLogged(keeper.Get(), 0, true);
    const std::string printed = Captured([&] {
        logger->Log("Main", 3, "S", "F", "f.cpp", 1, "at the level");
        logger->Log("Main", 2, "S", "F", "f.cpp", 1, "below");
        logger->Log("Main", 7, "S", "F", "f.cpp", 1, "odd level");
        // Another channel and nothing but null texts: the line must still come out, with the nulls
        // as empty text.
        logger->Log("Quiet", 6, nullptr, nullptr, nullptr, 0, nullptr);
    });
    // Level 2 is missing because it lies below 3. Level 7 passes, as the filter compares numbers
    // and does not ask whether the level has a name.
    EXPECT_EQ(Untimed(printed), "INFO  [S] at the level\n      [S] odd level\nFATAL [] \n");
    // Three lines were printed but four records announced. The assertion stops the test here if
    // there are fewer, since the indexes below would run past the end.
    ASSERT_EQ(keeper->records.size(), 4u);
    EXPECT_STREQ(keeper->records[1]->GetMessage(), "below");
    EXPECT_STREQ(keeper->records[1]->GetChannel(), "Main");
    EXPECT_EQ(keeper->records[1]->GetLevel(), 2);
    // The record keeps null as null; it turns into empty text in the printed line alone.
    EXPECT_EQ(keeper->records[3]->GetSource(), nullptr);
    EXPECT_EQ(keeper->records[3]->GetFunction(), nullptr);
    EXPECT_EQ(keeper->records[3]->GetFile(), nullptr);
    EXPECT_EQ(keeper->records[3]->GetMessage(), nullptr);

    // Silent channel: nothing written, every record announced.
    logger->SetMinLevel("Main", 1);
    int level = 0;
    logger->GetMinLevel("Main", &level);
    EXPECT_EQ(level, 1);
    // A null out pointer is answered with -4 and a diagnostic. The expected text includes the
    // source position of the check, so moving that check in the logger changes this string.
    EXPECT_EQ(Captured([] { EXPECT_EQ(CBasicLogger().GetMinLevel("Main", nullptr), -4); }),
              "QVL_RETURN_EPOINTER_IF_NULL: [Src/ConsoleLoggerPlug:76]\n");

    // A record without a channel is written by the settings of "Main" instead
    // of ending the program; the record keeps its channel absent.
    EXPECT_EQ(logger->SetMinLevel(nullptr, 4), 0);
    logger->GetMinLevel("Main", &level);
    EXPECT_EQ(level, 4);
    // The threshold of 4 was set through a null channel and read back through "Main", so both
    // reach the same settings: level 3 is dropped and level 4 is printed.
    EXPECT_EQ(Untimed(Captured([&] {
                  EXPECT_EQ(logger->Log(nullptr, 3, "S", "F", "f.cpp", 1, "below Main's level"), 0);
                  EXPECT_EQ(logger->Log(nullptr, 4, "S", "F", "f.cpp", 1, "no channel"), 0);
              })),
              "WARN  [S] no channel\n");
    EXPECT_EQ(keeper->records.back()->GetChannel(), nullptr);
    EXPECT_STREQ(keeper->records.back()->GetMessage(), "no channel");
    // Set back to 0 so that the 4 below must come from the call with the null channel and not from
    // the earlier read.
    level = 0;
    EXPECT_EQ(logger->GetMinLevel(nullptr, &level), 0);
    EXPECT_EQ(level, 4);
    logger->SubscribeMessageLogged(keeper.Get(), 0, false);
}

TEST(Logger, ChannelSettingsFromConfiguration)
{
    // The folder reaches the settings only as $CORETYPES_TEST_DIR, so finding the files there also
    // proves that variables in file names are expanded.
    qvltest::ScratchFolder dir("coretypes");
    ::setenv("CORETYPES_TEST_DIR", dir.String().c_str(), 1);
    ::setenv("CORETYPES_SELF", "$CORETYPES_SELF", 1);
    // A channel's own key wins over the same key under "Default". "Quick" therefore shares log.txt
    // with "Main" and "Other" but flushes after one line, "Own" has a separate file, and "Console"
    // reverses both output switches.
    Ref<CBasicLogger> logger = NewLogger({
        {"Default\\ToFile", "true"},
        {"Default\\ToStdOut", "false"},
        {"Default\\Filename", "$CORETYPES_TEST_DIR/log.txt"},
        {"Main\\MinLevel", "2"},
        {"Quick\\LogFlushThreshold", "1"},
        {"Own\\Filename", "$CORETYPES_TEST_DIR/own$CORETYPES_SELF.txt"},
        {"Own\\LogFlushThreshold", "0"},
        {"Console\\ToStdOut", "true"},
        {"Console\\ToFile", "false"},
    });
    // The old content has to be in place before the first use of a channel, as that use is what
    // empties the file.
    const std::string shared = (dir / "log.txt").string();
    {
        std::ofstream previous(shared);
        previous << "previous run\n";
    }
    // Asking for the level is enough to create the channel; nothing has been logged yet.
    int level = 0;
    logger->GetMinLevel("Main", &level);
    EXPECT_EQ(level, 2);
    // Creating the channel empties the previous run's file at once.
    EXPECT_EQ(ReadFile(shared), "");

    // "Main" lets level 2 through by its own setting. "Other" has none and stays at 3, so its
    // level 2 line is dropped and its level 3 line is kept.
    logger->Log("Main", 2, "A", nullptr, nullptr, 0, "one");
    logger->Log("Other", 2, "A", nullptr, nullptr, 0, "filtered");
    logger->Log("Other", 3, "A", nullptr, nullptr, 0, "two");
    EXPECT_EQ(ReadFile(shared), "");  // below the flush threshold of 200
    logger->Log("Quick", 3, "B", nullptr, nullptr, 0, "three");
    // The quick channel flushes its own line, and with it the shared stream.
    EXPECT_EQ(Untimed(ReadFile(shared)), "DEBUG [A] one\nINFO  [A] two\nINFO  [B] three\n");

    // A threshold of 0 writes each line out at once, like a threshold of 1. The variable's value
    // is its own name, so the text "$CORETYPES_SELF" is left standing in the file name.
    logger->Log("Own", 3, "C", nullptr, nullptr, 0, "own line");
    // A variable that names itself is expanded a bounded number of times.
    EXPECT_EQ(Untimed(ReadFile((dir / "own$CORETYPES_SELF.txt").string())), "INFO  [C] own line\n");

    EXPECT_EQ(Untimed(Captured([&] { logger->Log("Console", 4, "D", nullptr, nullptr, 0, "shown"); })),
              "WARN  [D] shown\n");

    // A second configuration changes the defaults of later channels only.
    Ref<IConfig> second(new MapConfig(std::map<std::string, std::string>{{"Default\\MinLevel", "5"}}));
    // "Other" already exists and keeps 3. "Later" is first used after the change and takes the new
    // default of 5.
    logger->SetConfig(second.Get());
    logger->GetMinLevel("Other", &level);
    EXPECT_EQ(level, 3);
    logger->GetMinLevel("Later", &level);
    EXPECT_EQ(level, 5);
    // Drops the reference to the logger, which must close its files before the text is read once
    // more.
    logger.Reset();  // closing flushes the rest
    EXPECT_EQ(Untimed(ReadFile(shared)), "DEBUG [A] one\nINFO  [A] two\nINFO  [B] three\n");
}

// A relative file name (the default "log.txt" among them) names a file in
// the log folder, never one in the current folder.
TEST(Logger, RelativeFileNamesGoToTheLogFolder)
{
    qvltest::ScratchFolder dir("coretypes");
    // The test does not create this folder, so the line can be found there only if the logger
    // makes it.
    const std::string logs = (dir / "logs").string();
    const char* previous = std::getenv("QVL_LOG_DIR");
    // Copied because setenv may invalidate the pointer that getenv returned.
    const std::string saved = previous != nullptr ? previous : "";
    ::setenv("QVL_LOG_DIR", logs.c_str(), 1);
    // The empty name stands for leaving out the Filename key, which checks the default "log.txt";
    // the other name checks a relative name from the settings.
    for (const char* name : {"", "session.txt"}) {
        std::map<std::string, std::string> settings{
            {"Default\\ToFile", "true"}, {"Default\\ToStdOut", "false"}, {"Default\\LogFlushThreshold", "0"}};
        if (*name != '\0')
            settings["Default\\Filename"] = name;
        Ref<CBasicLogger> logger = NewLogger(settings);
        logger->Log("A", 3, "s", nullptr, nullptr, 0, "line");
        const std::string expected = logs + "/" + (*name != '\0' ? name : "log.txt");
        EXPECT_EQ(Untimed(ReadFile(expected)), "INFO  [s] line\n") << expected;
        // Looks in the current folder, so a file of that name lying there from elsewhere fails the
        // test too.
        EXPECT_FALSE(qvltest::Exists(*name != '\0' ? name : "log.txt"));
    }
    // A variable that was unset is removed again instead of being left empty, so later tests find
    // the environment as it was.
    if (previous != nullptr)
        ::setenv("QVL_LOG_DIR", saved.c_str(), 1);
    else
        ::unsetenv("QVL_LOG_DIR");
}

// Both channels write to one file but count their own lines. After a1 and b1 the file holds two
// lines while each count is 1, so nothing is flushed. With a2 the count of "A" reaches 2, and
// flushing the shared stream brings b1 out as well.
TEST(Logger, FlushThresholdCountsEachChannel)
{
    qvltest::ScratchFolder dir("coretypes");
    const std::string file = (dir / "t.txt").string();
    Ref<CBasicLogger> logger = NewLogger({{"Default\\ToFile", "true"},
                                          {"Default\\ToStdOut", "false"},
                                          {"Default\\Filename", file},
                                          {"Default\\LogFlushThreshold", "2"}});
    logger->Log("A", 3, "s", nullptr, nullptr, 0, "a1");
    logger->Log("B", 3, "s", nullptr, nullptr, 0, "b1");
    EXPECT_EQ(ReadFile(file), "");
    logger->Log("A", 3, "s", nullptr, nullptr, 0, "a2");
    EXPECT_EQ(Untimed(ReadFile(file)), "INFO  [s] a1\nINFO  [s] b1\nINFO  [s] a2\n");
}

// An error, which the window shows in a box, is in the log as soon as it is
// logged, on the console and in its channel's file, whatever the buffers
// still hold of the lines before it; lines below it wait for the threshold.
TEST(Logger, ErrorsReachTheLogAtOnce)
{
    qvltest::ScratchFolder dir("coretypes");
    const std::string file = (dir / "t.txt").string();
    const std::string console = (dir / "console.txt").string();
    Ref<CBasicLogger> logger =
        NewLogger({{"Default\\ToFile", "true"}, {"Default\\Filename", file}, {"Default\\LogFlushThreshold", "200"}});
    // The channel and its file first, whose registration may say a word of
    // its own; then the console a file, fully buffered, as it is for a
    // program started with its output sent to a file.
    int level = 0;
    ASSERT_EQ(logger->GetMinLevel("Main", &level), 0);
    // Text still buffered must leave by the old output; after the switch it would end up in the
    // console file and spoil the comparison.
    std::cout.flush();
    std::fflush(stdout);
    // A second descriptor for the real output, needed to put it back after the first is replaced.
    const int kept = ::dup(STDOUT_FILENO);
    const int to = ::open(console.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Checked before standard output is replaced, so a failure here leaves the output in place for
    // its own report.
    ASSERT_GE(to, 0);
    ::dup2(to, STDOUT_FILENO);
    ::close(to);
    // With a 64 KiB buffer short lines stay in memory until something flushes them, so text found
    // in the console file proves a flush.
    std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
    logger->Log("Main", LOG_WARN, "s", nullptr, nullptr, 0, "warned");
    // Read between the two calls: the warning has to be in neither place yet.
    const std::string warned = ReadFile(file) + "|" + ReadFile(console);
    logger->Log("Main", LOG_ERROR, "s", nullptr, nullptr, 0, "failed");
    // Read before the fflush below, which would write the lines out itself and hide a logger that
    // had not.
    const std::string failed = Untimed(ReadFile(file)) + "|" + Untimed(ReadFile(console));
    // Whatever is left in the buffer must go to the console file before the descriptor is switched
    // back, or it would appear on the real output.
    std::fflush(stdout);
    ::dup2(kept, STDOUT_FILENO);
    ::close(kept);
    std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
    // A lone "|" means both files were empty. The comparisons wait until the real output is back,
    // because a failure report printed earlier would go into the console file.
    EXPECT_EQ(warned, "|");
    EXPECT_EQ(failed, "WARN  [s] warned\nERROR [s] failed\n|WARN  [s] warned\nERROR [s] failed\n");
}

// A log file that cannot be opened drops its lines without a word; the
// channel's console lines still show. The new channel's file is handed to
// the crash-report service before its first line.
TEST(Logger, UnopenableFileDropsItsLinesSilently)
{
    qvltest::ScratchFolder dir("coretypes");
    // A path that runs through a regular file cannot be opened by any user, whereas a folder
    // without write permission would not stop root.
    std::ofstream(dir / "plain.txt") << "a file, no folder";
    const std::string file = (dir / "plain.txt" / "log.txt").string();
    // ToStdOut is not set, so the console line also shows that printing is on by default.
    Ref<CBasicLogger> logger = NewLogger({{"Default\\ToFile", "true"}, {"Default\\Filename", file}});
    // Without a crash-report service the look-up says so; the line still shows.
    EXPECT_EQ(Untimed(Captured([&] { EXPECT_EQ(logger->Log("Main", 3, "s", nullptr, nullptr, 0, "console"), 0); })),
              "LibManager: NULL object proxy returned for \"CrashDumpServer\".\n"
              "INFO  [s] console\n");
    // The channel exists by now, so its file is not registered again and the look-up message does
    // not come back.
    EXPECT_EQ(Untimed(Captured([&] { logger->Log("Main", 3, "s", nullptr, nullptr, 0, "again"); })),
              "INFO  [s] again\n");
}

// A log file name that is a FIFO without a reader or a symbolic link is
// refused: the logger neither waits for a reader nor empties the file that a
// link points at.
TEST(Logger, LinksAndFifosAreRefusedWithoutBlocking)
{
    qvltest::ScratchFolder dir("coretypes");
    const std::string fifo = (dir / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string precious = (dir / "precious.txt").string();
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // logger runs.
    std::ofstream(precious) << "keep me";
    const std::string link = (dir / "link.txt").string();
    std::filesystem::create_symlink(precious, link);
    // The reason serves the failure message below; the logger itself is not expected to print it.
    const struct {
        std::string file;
        const char* reason;
    } cases[] = {
        {fifo, "it is a FIFO, not a regular file"},
        {link, "it is a symbolic link, which a log never follows"},
    };
    // A logger that did open the FIFO writes into it after its reader went.
    const auto previousPipeHandler = std::signal(SIGPIPE, SIG_IGN);
    for (const auto& c : cases) {
        Ref<CBasicLogger> logger =
            NewLogger({{"Default\\ToFile", "true"}, {"Default\\ToStdOut", "false"}, {"Default\\Filename", c.file}});
        // Bounded: an open that blocks is let go by a reader and fails.
        std::promise<std::string> said;
        // The future is taken before the thread starts, and the wait on it can time out, which a
        // plain join cannot.
        std::future<std::string> saying = said.get_future();
        std::thread writer(
            [&] { said.set_value(Captured([&] { logger->Log("Main", 3, "s", nullptr, nullptr, 0, "line"); })); });
        const bool done = saying.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
        // Needed only after a timeout. Opening the read end without blocking lets a writer stuck
        // in its own open go on, so the join below can finish.
        const int reader = done ? -1 : ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        // Joined before the assertion, since leaving the test with a joinable thread would end the
        // process.
        writer.join();
        if (reader >= 0)
            ::close(reader);
        ASSERT_TRUE(done) << c.file << " blocked the logger";
        // The look-up for the crash-report service is the one thing printed; the refused file and
        // its lost line go unmentioned.
        EXPECT_EQ(saying.get(), "LibManager: NULL object proxy returned for \"CrashDumpServer\".\n") << c.reason;
    }
    std::signal(SIGPIPE, previousPipeHandler);
    // An open that followed the link and truncated would have left this file empty. The check
    // after it makes sure the link was not replaced by a file.
    EXPECT_EQ(ReadFile(precious), "keep me");
    EXPECT_TRUE(std::filesystem::is_symlink(link));
}

// Many threads log at once; the run is also made under TSan.
TEST(Logger, ConcurrentLoggingKeepsEveryLineWhole)
{
    qvltest::ScratchFolder dir("coretypes");
    const std::string file = (dir / "stress.txt").string();
    // The odd threshold makes flushes fall in the middle of the run. Each channel receives 600
    // lines, which is 85 times 7 and 5 more, so the end of the file depends on closing.
    Ref<CBasicLogger> logger = NewLogger({{"Default\\ToFile", "true"},
                                          {"Default\\ToStdOut", "false"},
                                          {"Default\\Filename", file},
                                          {"Default\\LogFlushThreshold", "7"}});
    Ref<RecordKeeper> keeper(new RecordKeeper);
    constexpr int kThreads = 6;
    constexpr int kLines = 300;
    std::vector<std::thread> threads;
    // Six threads share three channels: threads 0 and 3 both write to "C0", so they meet within a
    // channel as well as in the common file.
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            const std::string channel = "C" + std::to_string(t % 3);
            for (int i = 0; i < kLines; ++i) {
                logger->Log(channel.c_str(), 3, "stress", nullptr, nullptr, 0, ("t" + std::to_string(t)).c_str());
                int level = 0;
                // Creates the channels "N0" to "N4" while others are logging, so creation races
                // with writing and with creation by other threads.
                logger->GetMinLevel(("N" + std::to_string(i % 5)).c_str(), &level);
                // Sets the level that already lets these lines through, so the settings are
                // written during the run without losing a line.
                if (i % 50 == 0)
                    logger->SetMinLevel(channel.c_str(), 3);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    // Comes after the joins, as the threads use this reference, and before the read, as closing
    // writes out the rest.
    logger.Reset();
    std::stringstream in(ReadFile(file));
    std::string line;
    std::map<std::string, int> perThread;
    int lines = 0;
    while (std::getline(in, line)) {
        ++lines;
        // The stamp takes 19 characters and " INFO  [stress] " takes 16, so the message starts at
        // 35. A line torn by another thread fails here or yields an unknown message below.
        ASSERT_EQ(line.substr(19, 16), " INFO  [stress] ") << line;
        ++perThread[line.substr(35)];
    }
    // 6 times 300 makes 1800 lines. The count for each thread then shows that no line was lost in
    // exchange for a doubled one.
    EXPECT_EQ(lines, kThreads * kLines);
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(perThread["t" + std::to_string(t)], kLines);
}

namespace {

// Stands in for the library manager at start-up and answers with a fixed listing.
class FakeManager : public ILibManager, public ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(FakeManager)
    int QueryInterface(const char* id, void** out) override
    {
        return QueryFromTable(
            id, out,
            {QueryPart<ILibManager>(ILibManager::IID(), this), QueryPart<ILibManager>(IObject::IID(), this),
             QueryPart<ILibManager>(IObjectBase::IID(), this)});
    }
    // The listing has two lines and ends in a newline of its own, which explains the blank line
    // expected in the start-up test.
    int GeneralPluginsVersionsListing(IString** out) override
    {
        *out = String::Create("/plugins/CoreTypes.qvllib\n  an.Export/1.0 for a.Contract/1.0 ()\n");
        return 0;
    }
};

// Notes the files the logger registers and can be told to refuse them.
class FakeCrashServer : public ICrashDumpServer, public ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(FakeCrashServer)
    int QueryInterface(const char* id, void** out) override
    {
        return QueryFromTable(
            id, out,
            {QueryPart<ICrashDumpServer>(ICrashDumpServer::IID(), this),
             QueryPart<ICrashDumpServer>(IObject::IID(), this), QueryPart<ICrashDumpServer>(IObjectBase::IID(), this)});
    }
    // The entry is noted before the result is given, so a refused file is in the list too. The
    // description must not be null, as it is appended to a std::string.
    int AddFile(const char* path, const char* description) override
    {
        files.push_back(std::string(path) + "|" + description);
        return result;
    }
    int Reserved1() override { return 0; }
    int Install() override { return 0; }
    int Reserved2() override { return 0; }
    std::vector<std::string> files;
    // What AddFile returns; the test sets it to -1 to play a service that refuses.
    int result = 0;
};

}  // namespace

// The imports are those of the process's one logger.
TEST(Logger, StartUpListingAndLogFileRegistration)
{
    Ref<CBasicLogger> logger;
    CBasicLogger::GetInstance(&logger);
    qvltest::ScratchFolder dir("coretypes");
    // "Main" is lowered to 2 because the plugin listing is logged as DEBUG, which the usual level
    // of 3 would drop.
    Ref<IConfig> config(new MapConfig({{"Main\\MinLevel", "2"},
                                       {"Files\\ToFile", "true"},
                                       {"Files\\ToStdOut", "false"},
                                       {"Files\\Filename", (dir / "f.txt").string()}}));
    logger->SetConfig(config.Get());
    Ref<FakeManager> manager(new FakeManager);
    Ref<FakeCrashServer> crash(new FakeCrashServer);
    // The temporary Ref lives to the end of this statement, so the proxy lasts beyond it only
    // through a reference the logger takes.
    logger->SetImport("LibManager", Ref<IObject>(new FakeProxy(manager.Get())).Get());
    logger->SetImport("CrashDumpServer", Ref<IObject>(new FakeProxy(crash.Get())).Get());
    // The listing is logged as one message, so its second line carries no stamp. Its own newline
    // and the one that ends the log line make the empty line at the end.
    EXPECT_EQ(Untimed(Captured([&] { EXPECT_EQ(logger->OnImportsLoaded(), 0); })),
              "DEBUG [com.velquor.general.qvl.BasicLogger/1.0] Printing installed plugins version...\n"
              "DEBUG [com.velquor.general.qvl.BasicLogger/1.0] /plugins/CoreTypes.qvllib\n"
              "  an.Export/1.0 for a.Contract/1.0 ()\n\n");

    // Two lines but one registration: the file is announced when the channel is created, not with
    // each line.
    logger->Log("Files", 3, "s", nullptr, nullptr, 0, "x");
    logger->Log("Files", 3, "s", nullptr, nullptr, 0, "y");
    ASSERT_EQ(crash->files.size(), 1u);
    EXPECT_EQ(crash->files[0], (dir / "f.txt").string() + "|Log File");
    crash->result = -1;
    // A new channel name is needed, since "Files" is already registered and would not ask the
    // service again.
    Ref<IConfig> refusing(new MapConfig({{"Refused\\ToFile", "true"},
                                         {"Refused\\ToStdOut", "false"},
                                         {"Refused\\Filename", (dir / "r.txt").string()}}));
    logger->SetConfig(refusing.Get());
    // The refusal is reported as a diagnostic; the call gives its caller no exception.
    EXPECT_EQ(Captured([&] { logger->Log("Refused", 3, "s", nullptr, nullptr, 0, "z"); }),
              "QVL_FORWARD_FAILURE: [Src/ConsoleLoggerPlug:169]\n");
    // The logger outlives this test, so the fakes must not stay attached. Without its manager the
    // start-up step still returns 0 and merely reports the missing object.
    logger->ReleaseImports();
    EXPECT_EQ(Captured([&] { EXPECT_EQ(logger->OnImportsLoaded(), 0); }),
              "LibManager: NULL object proxy returned for \"LibManager\".\n");
}
