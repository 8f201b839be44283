// The logging front-end of plug-ins, against a logger that keeps its calls.
#include "TestSupport.h"

#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/QVLPluginImpl.h>
#include <qvl/helpers/Singleton.h>
#include <qvl/helpers/Logger.h>

using namespace qvl;
using namespace coretest;

namespace fronttest {

// The strings are copies of what the front-end passes as plain pointers, so the tests can still
// read them after the logging statement has ended and its temporaries are gone.
struct Call {
    std::string channel;
    int level;
    std::string source, function, file;
    int line;
    std::string message;
};

class KeepingLogger : public ILogger, public ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(KeepingLogger)
    int QueryInterface(const char* id, void** out) override
    {
        // The two base identifiers are answered with the ILogger part as well, so a query for any
        // of the three yields the same pointer.
        return QueryFromTable(id, out,
                              {QueryPart<ILogger>(ILogger::IID(), this), QueryPart<ILogger>(IObject::IID(), this),
                               QueryPart<ILogger>(IObjectBase::IID(), this)});
    }
    int Log(const char* channel, int level, const char* source, const char* function, const char* file, int line,
            const char* message) override
    {
        // Calls are kept in the order in which they arrive; the tests pick them out by index.
        calls.push_back(Call{channel, level, source, function, file, line, message});
        return 0;
    }
    int SetMinLevel(const char*, int) override { return 0; }
    int GetMinLevel(const char*, int* out) override { return 0; }
    void SubscribeMessageLogged(INotifiable3*, uintptr_t, bool) override {}
    std::vector<Call> calls;
};

// Plays the plug-in class that log statements name. Its class identifier becomes the source of a
// logged call, and its import "Logger" is where the call goes.
class TestOwner : public IImportsContainer,
                  public ImportsContainerImpl<TestOwner>,
                  public Singleton<TestOwner, IImportsContainer>,
                  public ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(TestOwner)
    QVL_IMPLEMENT_IMPORTS_CONTAINER(TestOwner)
    QVL_CLASS_ID("com.velquor.test.FrontEndOwner/1.0")
    int QueryInterface(const char* id, void** out) override
    {
        return QueryFromTable(id, out,
                              {QueryPart<IImportsContainer>(IImportsContainer::IID(), this),
                               QueryPart<IImportsContainer>(IObject::IID(), this),
                               QueryPart<IImportsContainer>(IObjectBase::IID(), this)});
    }
};

// Not exported: it logs under its owner's identifier.
class Helper {
public:
    // Returns the line of the log statement for comparison with the logged one. The return must
    // stay directly below the statement, or the subtraction of 1 no longer fits.
    int Run()
    {
        // The pieces are joined without separators, so the blank is streamed on its own: "value 5
        // 2.5".
        QVL_LOG_TRACE(TestOwner) << "value " << 5 << ' ' << 2.5;
        return __LINE__ - 1;
    }
};

class FrontEnd : public testing::Test {
protected:
    // The front-end looks for its logger in the owner's imports, so the keeping logger is put
    // there under "Logger", wrapped in a proxy as the import expects.
    void SetUp() override
    {
        Ref<TestOwner> owner;
        TestOwner::GetInstance(&owner);
        logger = new KeepingLogger;
        owner->SetImport("Logger", Ref<IObject>(new FakeProxy(logger.Get())).Get());
    }
    void TearDown() override
    {
        // The owner is a singleton shared between tests. Its imports are let go here because the
        // last test needs an owner without a logger.
        Ref<TestOwner> owner;
        TestOwner::GetInstance(&owner);
        owner->ReleaseImports();
    }
    Ref<KeepingLogger> logger;
};

// The timer logs when it goes out of scope, so this empty-looking body yields one message. The
// function's name is part of the text that the test expects.
void TimedWithoutCheckpoint() { QVL_PERF_TIMER(TestOwner, timer); }

// Yields two messages: one from the checkpoint, and one from the timer's end. The name may be
// null, which gives the checkpoint text without a name.
void TimedWithCheckpoints(const char* name)
{
    QVL_PERF_TIMER(TestOwner, timer);
    timer.Checkpoint(name);
}

bool EndsWith(const std::string& text, const std::string& tail)
{
    // The sizes are compared first because the subtraction is unsigned and would wrap round for a
    // text shorter than the tail.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace fronttest

using namespace fronttest;

TEST_F(FrontEnd, StatementReachesTheOwnersLogger)
{
    const int line = Helper().Run();
    ASSERT_EQ(logger->calls.size(), 1u);
    const Call& call = logger->calls[0];
    EXPECT_EQ(call.channel, "Main");
    EXPECT_EQ(call.level, 1);
    EXPECT_EQ(call.source, "com.velquor.test.FrontEndOwner/1.0");
    // The function is given with its class but without the namespace.
    EXPECT_EQ(call.function, "Helper::Run");
    EXPECT_TRUE(EndsWith(call.file, "FrontEndTests.cpp")) << call.file;
    EXPECT_EQ(call.line, line);
    EXPECT_EQ(call.message, "value 5 2.5");

    const struct {
        int level;
    } levels[] = {{2}, {3}, {4}, {5}, {6}};
    QVL_LOG_DEBUG(TestOwner) << "d";
    QVL_LOG_INFO(TestOwner) << "i";
    QVL_LOG_WARN(TestOwner) << "w";
    QVL_LOG_ERROR(TestOwner) << "e";
    QVL_LOG_FATAL(TestOwner) << "f";
    ASSERT_EQ(logger->calls.size(), 6u);
    // The trace call from Run is at index 0, so the five statements are at 1 to 5, with levels 2
    // to 6.
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(logger->calls[i + 1].level, levels[i].level);
}

TEST_F(FrontEnd, TimerMessages)
{
    const std::string owner = "qvl::internal::HPFTimer<class fronttest::TestOwner>::";
    TimedWithoutCheckpoint();
    ASSERT_EQ(logger->calls.size(), 1u);
    const Call& only = logger->calls[0];
    EXPECT_EQ(only.channel, "Performance");
    EXPECT_EQ(only.level, 3);
    // Line, function and file are those that the timer itself passes, not the place in this test
    // where it was used.
    EXPECT_EQ(only.line, 132);
    EXPECT_EQ(only.function, owner + "~HPFTimer");
    EXPECT_EQ(only.file, "qvl/interfaces/../InterfacesHelpers/Logger");
    // A search from the end limited to position 0 is a test for the beginning. The measured time
    // in the middle varies, so only both ends of the message are compared.
    EXPECT_EQ(only.message.rfind("Executed [TimedWithoutCheckpoint] in [", 0), 0u) << only.message;
    EXPECT_TRUE(EndsWith(only.message, " ms]")) << only.message;

    logger->calls.clear();
    TimedWithCheckpoints(nullptr);
    ASSERT_EQ(logger->calls.size(), 2u);
    EXPECT_EQ(logger->calls[0].line, 156);
    EXPECT_EQ(logger->calls[0].function, owner + "Checkpoint");
    EXPECT_EQ(logger->calls[0].message.rfind("Performance checkpoint for block [TimedWithCheckpoints] : [", 0), 0u)
        << logger->calls[0].message;
    // After a checkpoint the timer's end logs from another line, 126 instead of 132, and adds the
    // time since that checkpoint.
    EXPECT_EQ(logger->calls[1].line, 126);
    EXPECT_TRUE(EndsWith(logger->calls[1].message, "] from last checkpoint)")) << logger->calls[1].message;

    logger->calls.clear();
    TimedWithCheckpoints("cp");
    ASSERT_EQ(logger->calls.size(), 2u);
    EXPECT_EQ(logger->calls[0].message.rfind("Performance checkpoint \"cp\" for block [", 0), 0u);
    EXPECT_TRUE(EndsWith(logger->calls[1].message, "] from \"cp\"  checkpoint)")) << logger->calls[1].message;
}

TEST(FrontEndWithoutLogger, StatementRunsAndIsLost)
{
    // A plain test without the fixture, so no logger was put in. The statement still runs through,
    // and the one trace of it is the library manager's line.
    EXPECT_EQ(Captured([] { QVL_LOG_ERROR(TestOwner) << "lost"; }),
              "LibManager: NULL object proxy returned for \"Logger\".\n");
}
