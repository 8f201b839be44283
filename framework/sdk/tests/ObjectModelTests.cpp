// Object model, subscriptions, check macros and the scope guard.
#include "TestObjects.h"

#include <qvl/ScopeGuard.h>

#include <stdexcept>

using namespace qvl;
using namespace qvltest;

TEST(ObjectModel, CountsStartAtZeroAndTheLastReleaseDestroys)
{
    int before = LiveObjects();
    auto* source = new CTestSource;
    EXPECT_EQ(source->GetRefCount(), 0);
    EXPECT_FALSE(source->IsUnique());
    EXPECT_EQ(source->AddRef(), 1);
    EXPECT_TRUE(source->IsUnique());
    EXPECT_EQ(source->AddRef(), 2);
    EXPECT_EQ(source->AddRef(), 3);
    EXPECT_EQ(source->Release(), 2);
    EXPECT_EQ(source->Release(), 1);
    EXPECT_EQ(LiveObjects(), before + 1);
    EXPECT_EQ(source->Release(), 0);
    EXPECT_EQ(LiveObjects(), before);
}

TEST(ObjectModel, QueryInterfaceMatchesWholeIdentifiersOnly)
{
    Ref<CTestSource> source(new CTestSource);
    struct Case {
        const char* id;
        int expected;
    } cases[] = {
        {"com.velquor.general.qvl.IObjectBase/1.0", 0}, {"com.velquor.general.qvl.IObject/1.0", 0},
        {"com.velquor.test.ITestSource/1.0", 0},        {"com.velquor.general.qvl.IObject/1.1", -3},
        {"com.velquor.general.qvl.iobject/1.0", -3},    {"com.velquor.general.qvl.IObject/1.0 ", -3},
        {"com.velquor.general.qvl.IObject/1", -3},      {"", -3},
    };
    for (const Case& c : cases) {
        void* out = reinterpret_cast<void*>(0x1234);
        int count = source->GetRefCount();
        EXPECT_EQ(source->QueryInterface(c.id, &out), c.expected) << c.id;
        if (c.expected == 0) {
            EXPECT_EQ(out, static_cast<ITestSource*>(source.Get())) << c.id;
            EXPECT_EQ(source->GetRefCount(), count + 1);
            source->Release();
        } else {
            EXPECT_EQ(out, reinterpret_cast<void*>(0x1234)) << c.id;
            EXPECT_EQ(source->GetRefCount(), count);
        }
    }
    EXPECT_EQ(source->QueryInterface(IObject::IID(), nullptr), -3);
    void* alias = nullptr;
    EXPECT_EQ(source->QueryInterfaceAlias(IObject::IID(), &alias), 0);
    static_cast<IObject*>(alias)->Release();
}

TEST(Events, SubscriptionsAreKeyedAndCountedExactly)
{
    Ref<CTestSource> source(new CTestSource);
    Ref<CRecorder> recorder(new CRecorder);
    source->SubscribePing(recorder.Get(), 1, true);
    source->SubscribePing(recorder.Get(), 2, true);
    source->Ping();
    ASSERT_EQ(recorder->calls.size(), 2u);
    EXPECT_EQ(recorder->calls[0].cookie, 1u);
    EXPECT_EQ(recorder->calls[1].cookie, 2u);
    EXPECT_EQ(recorder->calls[0].interfaceId, "com.velquor.test.ITestSource/1.0");
    EXPECT_EQ(recorder->calls[0].eventName, "Ping");
    EXPECT_EQ(recorder->calls[0].sender, static_cast<IObject*>(static_cast<ITestSource*>(source.Get())));

    // One unsubscription removes the older entry only.
    recorder->calls.clear();
    source->SubscribePing(recorder.Get(), 0, false);
    source->Ping();
    ASSERT_EQ(recorder->calls.size(), 1u);
    EXPECT_EQ(recorder->calls[0].cookie, 2u);

    // Another event of the same object, another name, or another interface
    // does not reach the subscriber.
    recorder->calls.clear();
    source->Pong();
    source->Events().Fire(ITestSource::IID(), "ping", source.Get(), nullptr);
    source->Events().Fire("com.velquor.test.ITestSource/1.1", "Ping", source.Get(), nullptr);
    EXPECT_TRUE(recorder->calls.empty());

    // Unsubscribing a receiver that is not subscribed changes nothing.
    Ref<CRecorder> stranger(new CRecorder);
    source->SubscribePing(stranger.Get(), 0, false);
    source->Ping();
    EXPECT_EQ(recorder->calls.size(), 1u);
}

TEST(Events, NullReceiverClearsEveryEventButNotDestroyed)
{
    Ref<CRecorder> recorder(new CRecorder);
    auto* source = new CTestSource;
    source->AddRef();
    source->SubscribePing(recorder.Get(), 0, true);
    source->SubscribePong(recorder.Get(), 0, true);
    source->Subscribe(recorder.Get(), 77);
    source->SubscribePing(nullptr, 0, false);
    source->Ping();
    source->Pong();
    EXPECT_TRUE(recorder->calls.empty());
    source->Release();
    ASSERT_EQ(recorder->calls.size(), 1u);
    EXPECT_EQ(recorder->calls[0].eventName, "Destroyed");
    EXPECT_EQ(recorder->calls[0].interfaceId, "com.velquor.general.qvl.IObject/1.0");
    EXPECT_EQ(recorder->calls[0].argument, nullptr);
    EXPECT_EQ(recorder->calls[0].cookie, 77u);
}

TEST(Events, DestroyedReachesEachSubscriberOnceInOrder)
{
    std::vector<int> order;
    Ref<CRecorder> first(new CRecorder), second(new CRecorder);
    first->onNotify = [&] { order.push_back(1); };
    second->onNotify = [&] { order.push_back(2); };
    auto* source = new CTestSource;
    source->AddRef();
    source->Subscribe(first.Get(), 0);
    source->Subscribe(second.Get(), 0);
    source->SubscribePing(first.Get(), 0, true);
    source->Release();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

// A receiver may unsubscribe itself, or a later receiver, while Fire walks
// the list: the walk goes on safely and skips what was removed.
TEST(Events, RemovalDuringFireIsSafe)
{
    Ref<CTestSource> source(new CTestSource);
    Ref<CRecorder> first(new CRecorder), second(new CRecorder), third(new CRecorder);
    first->onNotify = [&] {
        source->SubscribePing(first.Get(), 0, false);
        source->SubscribePing(second.Get(), 0, false);
    };
    source->SubscribePing(first.Get(), 0, true);
    source->SubscribePing(second.Get(), 0, true);
    source->SubscribePing(third.Get(), 0, true);
    source->Ping();
    EXPECT_EQ(first->calls.size(), 1u);
    EXPECT_TRUE(second->calls.empty());
    EXPECT_EQ(third->calls.size(), 1u);
    EXPECT_EQ(source->EventSubscriptions(), 1u);
    source->Ping();
    EXPECT_EQ(first->calls.size(), 1u);
    EXPECT_EQ(third->calls.size(), 2u);
}

TEST(Events, ReceiverDestroyedInsideFireIsNotCalledAgain)
{
    Ref<CTestSource> source(new CTestSource);
    auto* victim = new CRecorder;
    victim->AddRef();
    Ref<CRecorder> killer(new CRecorder);
    killer->onNotify = [&] {
        if (victim != nullptr) {
            source->SubscribePing(victim, 0, false);
            victim->Release();
            victim = nullptr;
        }
    };
    source->SubscribePing(killer.Get(), 0, true);
    source->SubscribePing(victim, 0, true);
    source->Ping();  // would call a freed receiver without deferred removal
    source->Ping();
    EXPECT_EQ(killer->calls.size(), 2u);
}

TEST(ObjectModel, OwnerThreadIsTheConstructingThreadUntilChanged)
{
    Ref<CTestSource> source(new CTestSource);
    EXPECT_EQ(source->GetOwnerThreadId(), platform::GetCurrentThreadId());
    EXPECT_EQ(source->SetOwnerThreadId(0), 0);
    EXPECT_EQ(source->GetOwnerThreadId(), 0u);
}

namespace {
int g_line = 0;
// The checks name the file as the compiler names it to them: absolute, or
// relative to the build when a compiler cache rewrites the paths it is given.
const char* const kThisFile = __FILE__;

int Precond(bool c)
{
    g_line = __LINE__ + 1;
    QVL_CHECK_PRECOND(c);
    return 0;
}
int Epointer(void* p)
{
    g_line = __LINE__ + 1;
    QVL_RETURN_EPOINTER_IF_NULL(p);
    return 0;
}
int NoInterface(void* p)
{
    g_line = __LINE__ + 1;
    QVL_RETURN_NOINTERFACE_IF_NULL(p);
    return 0;
}
int FailIf(bool c)
{
    g_line = __LINE__ + 1;
    QVL_RETURN_FAIL_IF(c);
    return 0;
}
int FailIfNull(const Ref<CTestSource>& p)
{
    g_line = __LINE__ + 1;
    QVL_RETURN_FAIL_IF_NULL(p);
    return 0;
}
int FailIfFailed(int r)
{
    g_line = __LINE__ + 1;
    QVL_RETURN_FAIL_IF_FAILED(r);
    return 0;
}
int FailIfFalse(bool b)
{
    g_line = __LINE__ + 1;
    QVL_RETURN_FAIL_IF_FALSE(b);
    return 0;
}
int Forward(int r)
{
    g_line = __LINE__ + 1;
    QVL_FORWARD_FAILURE(r);
    return 0;
}
int FalseIf(bool c)
{
    g_line = __LINE__ + 1;
    QVL_RETURN_FALSE_IF(c);
    return 1;
}
int FalseIfNull(void* p)
{
    g_line = __LINE__ + 1;
    QVL_RETURN_FALSE_IF_NULL(p);
    return 1;
}
int FalseIfFailed(int r)
{
    g_line = __LINE__ + 1;
    QVL_RETURN_FALSE_IF_FAILED(r);
    return 1;
}
int FalseIfFalse(bool b)
{
    g_line = __LINE__ + 1;
    QVL_RETURN_FALSE_IF_FALSE(b);
    return 1;
}
int NullIf(bool c)
{
    g_line = __LINE__ + 2;
    auto f = [&]() -> Ref<CTestSource> {
        QVL_RETURN_NULL_IF(c);
        return Ref<CTestSource>(new CTestSource);
    };
    return f() ? 1 : 0;
}
int NullIfFailed(int r)
{
    g_line = __LINE__ + 2;
    auto f = [&]() -> void* {
        QVL_RETURN_NULL_IF_FAILED(r);
        return &g_line;
    };
    return f() != nullptr ? 1 : 0;
}
int g_reached = 0;
int AssertIf(bool c)
{
    g_reached = 0;
    g_line = __LINE__ + 2;
    [&] {
        QVL_ASSERT_AND_RETURN_IF(c);
        g_reached = 1;
    }();
    return g_reached;
}
int AssertIfNull(void* p)
{
    g_reached = 0;
    g_line = __LINE__ + 2;
    [&] {
        QVL_ASSERT_AND_RETURN_IF_NULL(p);
        g_reached = 1;
    }();
    return g_reached;
}
int AssertIfFailed(int r)
{
    g_reached = 0;
    g_line = __LINE__ + 2;
    [&] {
        QVL_ASSERT_AND_RETURN_IF_FAILED(r);
        g_reached = 1;
    }();
    return g_reached;
}
int AssertIfFalse(bool b)
{
    g_reached = 0;
    g_line = __LINE__ + 2;
    [&] {
        QVL_ASSERT_AND_RETURN_IF_FALSE(b);
        g_reached = 1;
    }();
    return g_reached;
}
}  // namespace

TEST(CheckMacros, FailedChecksWriteOneLineAndReturnTheirCode)
{
    int dummy = 0;
    struct Case {
        const char* macro;
        std::function<int()> failing;
        int failedResult;
        std::function<int()> passing;
        int passedResult;
    } cases[] = {
        {"QVL_CHECK_PRECOND", [] { return Precond(false); }, -7, [] { return Precond(true); }, 0},
        {"QVL_RETURN_EPOINTER_IF_NULL", [] { return Epointer(nullptr); }, -4, [&] { return Epointer(&dummy); }, 0},
        {"QVL_RETURN_NOINTERFACE_IF_NULL", [] { return NoInterface(nullptr); }, -3, [&] { return NoInterface(&dummy); },
         0},
        {"QVL_RETURN_FAIL_IF", [] { return FailIf(true); }, -1, [] { return FailIf(false); }, 0},
        {"QVL_RETURN_FAIL_IF_NULL", [] { return FailIfNull(Ref<CTestSource>()); }, -1,
         [] { return FailIfNull(Ref<CTestSource>(new CTestSource)); }, 0},
        {"QVL_RETURN_FAIL_IF_FAILED", [] { return FailIfFailed(-3); }, -1, [] { return FailIfFailed(102); }, 0},
        {"QVL_RETURN_FAIL_IF_FALSE", [] { return FailIfFalse(false); }, -1, [] { return FailIfFalse(true); }, 0},
        {"QVL_FORWARD_FAILURE", [] { return Forward(-3); }, -3, [] { return Forward(101); }, 0},
        {"QVL_RETURN_FALSE_IF", [] { return FalseIf(true); }, 0, [] { return FalseIf(false); }, 1},
        {"QVL_RETURN_FALSE_IF_NULL", [] { return FalseIfNull(nullptr); }, 0, [&] { return FalseIfNull(&dummy); }, 1},
        {"QVL_RETURN_FALSE_IF_FAILED", [] { return FalseIfFailed(-1); }, 0, [] { return FalseIfFailed(0); }, 1},
        {"QVL_RETURN_FALSE_IF_FALSE", [] { return FalseIfFalse(false); }, 0, [] { return FalseIfFalse(true); }, 1},
        {"QVL_RETURN_NULL_IF", [] { return NullIf(true); }, 0, [] { return NullIf(false); }, 1},
        {"QVL_RETURN_NULL_IF_FAILED", [] { return NullIfFailed(-9); }, 0, [] { return NullIfFailed(0); }, 1},
        {"QVL_ASSERT_AND_RETURN_IF", [] { return AssertIf(true); }, 0, [] { return AssertIf(false); }, 1},
        {"QVL_ASSERT_AND_RETURN_IF_NULL", [] { return AssertIfNull(nullptr); }, 0, [&] { return AssertIfNull(&dummy); },
         1},
        {"QVL_ASSERT_AND_RETURN_IF_FAILED", [] { return AssertIfFailed(-2); }, 0, [] { return AssertIfFailed(0); }, 1},
        {"QVL_ASSERT_AND_RETURN_IF_FALSE", [] { return AssertIfFalse(false); }, 0, [] { return AssertIfFalse(true); },
         1},
    };
    for (const Case& c : cases) {
        int result = 0;
        std::string out = Captured([&] { result = c.failing(); });
        EXPECT_EQ(result, c.failedResult) << c.macro;
        EXPECT_EQ(out, std::string(c.macro) + ": [" + kThisFile + ":" + std::to_string(g_line) + "]\n");
        out = Captured([&] { result = c.passing(); });
        EXPECT_EQ(result, c.passedResult) << c.macro;
        EXPECT_EQ(out, "") << c.macro;
    }
}

TEST(CheckMacros, ArgumentIsEvaluatedOnce)
{
    int calls = 0;
    auto failing = [&] {
        ++calls;
        return -5;
    };
    auto f = [&]() -> int {
        QVL_FORWARD_FAILURE(failing());
        return 0;
    };
    std::string out = Captured([&] { EXPECT_EQ(f(), -5); });
    EXPECT_EQ(calls, 1);
}

TEST(ScopeGuard, RunsOnceAndSwallowsStandardExceptions)
{
    int runs = 0;
    EXPECT_NO_THROW({
        ScopeGuard guard([&] {
            ++runs;
            throw std::runtime_error("cleanup failed");
        });
    });
    EXPECT_EQ(runs, 1);

    runs = 0;
    {
        ScopeGuard guard([&] { ++runs; });
        guard.RunNow();
        EXPECT_EQ(runs, 1);
    }
    EXPECT_EQ(runs, 1);

    runs = 0;
    EXPECT_THROW(
        {
            ScopeGuard guard([&] { ++runs; });
            throw std::logic_error("scope failed");
        },
        std::logic_error);
    EXPECT_EQ(runs, 1);
}

#include <qvl/helpers/Environment.h>

TEST(Environment, ReferencesExpandAndCyclesStop)
{
    setenv("QVLT_DIR", "/opt/station", 1);
    setenv("QVLT_NESTED", "$QVLT_DIR/logs", 1);
    setenv("QVLT_SELF", "x$QVLT_SELF", 1);
    unsetenv("QVLT_NONE_log");
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"$QVLT_DIR/log.txt", "/opt/station/log.txt"},
        {"$QVLT_NESTED/a.txt", "/opt/station/logs/a.txt"},
        {"$QVLT_NONE_log.txt", ".txt"},
        {"cost $ 5 and $", "cost $ 5 and $"},
        {"plain", "plain"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExpandedEnvironmentReferences(c.in), c.out) << c.in;
    std::string self = ExpandedEnvironmentReferences("$QVLT_SELF");
    EXPECT_EQ(self.rfind("xxx", 0), 0u);  // stopped after a bounded number of steps
}
