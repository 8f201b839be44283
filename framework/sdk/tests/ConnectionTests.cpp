// Connections, delivery on the owner thread, weak and notifying references.
#include "TestObjects.h"

#include <qvl/helpers/NotifyRef.h>

#include <memory>
#include <thread>
#include <vector>

using namespace qvl;
using namespace qvltest;

namespace {

// Gives the test thread a message queue for the time of one test.
struct OwnerThreadQueue {
    OwnerThreadQueue() { platform::CreateThreadMessageQueue(); }
    ~OwnerThreadQueue()
    {
        PumpNotificationMessages();
        platform::DestroyThreadMessageQueue();
    }
};

std::string Line(const char* macro, const char* file, int line)
{
    return std::string(macro) + ": [" + file + ":" + std::to_string(line) + "]\n";
}

// The connection most tests make: target records every Ping of source.
int ConnectPing(ITestSource* source, CRecorder* target, uintptr_t cookie, int32_t mode, IConnection** out)
{
    return Connect<ITestSource>(source, &ITestSource::SubscribePing, target, &CRecorder::OnEvent, cookie, mode, out);
}

}  // namespace

TEST(Connect, NullArgumentsAreReportedWithTheirLines)
{
    Ref<CTestSource> source(new CTestSource);
    Ref<CRecorder> target(new CRecorder);
    IConnection* out = reinterpret_cast<IConnection*>(0x1);
    struct Case {
        std::function<int()> call;
        int line;
    } cases[] = {
        {[&] {
             return Connect<ITestSource>(nullptr, &ITestSource::SubscribePing, target.Get(), &CRecorder::OnEvent, 0, 0,
                                         &out);
         },
         85},
        {[&] {
             return Connect<ITestSource>(source.Get(), &ITestSource::SubscribePing, target.Get(),
                                         static_cast<void (CRecorder::*)(NotifyData&)>(nullptr), 0, 0, &out);
         },
         86},
        {[&] {
             return Connect<ITestSource>(source.Get(), &ITestSource::SubscribePing, static_cast<CRecorder*>(nullptr),
                                         &CRecorder::OnEvent, 0, 0, &out);
         },
         87},
        {[&] { return Connect<ITestSource>(source.Get(), nullptr, target.Get(), &CRecorder::OnEvent, 0, 0, &out); },
         20},
    };
    for (const Case& c : cases) {
        int result = 0;
        std::string printed = Captured([&] { result = c.call(); });
        EXPECT_EQ(result, -4);
        EXPECT_EQ(printed, Line("QVL_RETURN_EPOINTER_IF_NULL", "qvl/helpers/Connect", c.line));
        EXPECT_EQ(out, reinterpret_cast<IConnection*>(0x1));
    }
    int result = 0;
    std::string printed = Captured([&] {
        result = Connect<ITestSource>(source.Get(), &ITestSource::SubscribePing, target.Get(), &CRecorder::OnEvent, 0,
                                      2, &out);
    });
    EXPECT_EQ(result, -1);
    EXPECT_EQ(printed, "");
    EXPECT_EQ(source->EventSubscriptions(), 0u);
    EXPECT_EQ(source->DestroyedSubscriptions(), 0u);
}

TEST(Connect, DirectDeliveryAndDisconnectOnRelease)
{
    Ref<CTestSource> source(new CTestSource);
    Ref<CRecorder> target(new CRecorder);
    Ref<CTestSource> argument(new CTestSource);
    Ref<IConnection> handle;
    ASSERT_EQ(ConnectPing(source.Get(), target.Get(), 42, DELIVERY_DIRECT, handle.OutParam()), 0);
    source->Ping(argument.Get());
    ASSERT_EQ(target->calls.size(), 1u);
    const Received& r = target->calls[0];
    EXPECT_EQ(r.sender, static_cast<IObject*>(static_cast<ITestSource*>(source.Get())));
    EXPECT_EQ(r.interfaceId, ITestSource::IID());
    EXPECT_EQ(r.eventName, "Ping");
    EXPECT_EQ(r.argument, static_cast<IObject*>(static_cast<ITestSource*>(argument.Get())));
    EXPECT_EQ(r.cookie, 42u);
    EXPECT_EQ(r.thread, platform::GetCurrentThreadId());
    EXPECT_EQ(source->DestroyedSubscriptions(), 2u);

    // A second connection is independent of the first.
    Ref<IConnection> second;
    ASSERT_EQ(ConnectPing(source.Get(), target.Get(), 0, DELIVERY_DIRECT, second.OutParam()), 0);
    source->Ping();
    EXPECT_EQ(target->calls.size(), 3u);

    handle.Reset();
    source->Ping();
    EXPECT_EQ(target->calls.size(), 4u);
    second->Disconnect();
    second->Disconnect();
    source->Ping();
    EXPECT_EQ(target->calls.size(), 4u);
    EXPECT_EQ(source->EventSubscriptions(), 0u);
    EXPECT_EQ(source->DestroyedSubscriptions(), 0u);
}

TEST(Connect, SourceDestroyedWhileHandleIsHeld)
{
    int live = LiveObjects();
    Ref<CRecorder> target(new CRecorder);
    Ref<IConnection> handle;
    {
        Ref<CTestSource> source(new CTestSource);
        ASSERT_EQ(ConnectPing(source.Get(), target.Get(), 0, DELIVERY_DIRECT, handle.OutParam()), 0);
    }
    EXPECT_TRUE(target->calls.empty());
    handle->Disconnect();  // must not touch the destroyed source
    handle.Reset();
    target.Reset();
    EXPECT_EQ(LiveObjects(), live);
}

TEST(Connect, HandleWithoutHolderLivesUntilTheSourceGoes)
{
    Ref<CRecorder> target(new CRecorder);
    auto* source = new CTestSource;
    source->AddRef();
    ASSERT_EQ(ConnectPing(source, target.Get(), 0, DELIVERY_DIRECT, nullptr), 0);
    source->Ping();
    source->Ping();
    EXPECT_EQ(target->calls.size(), 2u);
    source->Release();  // the connection frees itself here (checked by the leak sanitizer)
}

TEST(Connect, HandleReleasedInsideItsOwnNotification)
{
    Ref<CTestSource> source(new CTestSource);
    Ref<CRecorder> target(new CRecorder);
    Ref<CRecorder> later(new CRecorder);
    Ref<IConnection> handle;
    target->onNotify = [&] { handle.Reset(); };
    ASSERT_EQ(ConnectPing(source.Get(), target.Get(), 0, DELIVERY_DIRECT, handle.OutParam()), 0);
    source->SubscribePing(later.Get(), 0, true);
    source->Ping();
    source->Ping();
    EXPECT_EQ(target->calls.size(), 1u);
    EXPECT_EQ(later->calls.size(), 2u);
}

TEST(Delivery, OwnerThreadModeDefersToThePump)
{
    OwnerThreadQueue queue;
    Ref<CTestSource> source(new CTestSource);
    Ref<CRecorder> target(new CRecorder);
    Ref<IConnection> handle;
    ASSERT_EQ(ConnectPing(source.Get(), target.Get(), 9, DELIVERY_OWNER_THREAD, handle.OutParam()), 0);
    source->Ping();
    EXPECT_TRUE(target->calls.empty());
    PumpNotificationMessages();
    ASSERT_EQ(target->calls.size(), 1u);
    EXPECT_EQ(target->calls[0].cookie, 9u);
    EXPECT_EQ(target->calls[0].eventName, "Ping");
}

TEST(Delivery, WorkerFiresOwnerThreadReceivesInOrderWithArgumentAlive)
{
    OwnerThreadQueue queue;
    Ref<CTestSource> source(new CTestSource);
    Ref<CRecorder> target(new CRecorder);
    Ref<IConnection> handle;
    ASSERT_EQ(ConnectPing(source.Get(), target.Get(), 0, DELIVERY_OWNER_THREAD, handle.OutParam()), 0);
    int live = LiveObjects();
    std::vector<IObject*> arguments;
    std::thread worker([&] {
        for (int i = 0; i < 3; ++i) {
            Ref<CTestSource> argument(new CTestSource);
            arguments.push_back(static_cast<ITestSource*>(argument.Get()));
            source->Ping(argument.Get());
        }  // the argument's only other holder lets go right after Fire
    });
    worker.join();
    EXPECT_EQ(LiveObjects(), live + 3);  // the queued records keep the arguments
    PumpNotificationMessages();
    ASSERT_EQ(target->calls.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(target->calls[i].argument, arguments[i]);
        EXPECT_EQ(target->calls[i].thread, platform::GetCurrentThreadId());
    }
    EXPECT_EQ(LiveObjects(), live);
}

TEST(Delivery, ExpiredSenderOrDisconnectedHandleDropsTheNotification)
{
    OwnerThreadQueue queue;
    Ref<CRecorder> target(new CRecorder);
    {
        Ref<IConnection> handle;
        auto* source = new CTestSource;
        source->AddRef();
        ASSERT_EQ(ConnectPing(source, target.Get(), 0, DELIVERY_OWNER_THREAD, handle.OutParam()), 0);
        std::thread([&] {
            source->Ping();
            source->Release();
        }).join();
        PumpNotificationMessages();
        EXPECT_TRUE(target->calls.empty());
    }
    {
        Ref<CTestSource> source(new CTestSource);
        Ref<IConnection> handle;
        ASSERT_EQ(ConnectPing(source.Get(), target.Get(), 0, DELIVERY_OWNER_THREAD, handle.OutParam()), 0);
        source->Ping();
        handle.Reset();
        PumpNotificationMessages();
        EXPECT_TRUE(target->calls.empty());
    }
}

TEST(Delivery, PostToAThreadWithoutQueueIsDroppedWithoutLeak)
{
    Ref<CTestSource> source(new CTestSource);
    Ref<CRecorder> target(new CRecorder);
    Ref<IConnection> handle;
    ASSERT_EQ(ConnectPing(source.Get(), target.Get(), 0, DELIVERY_OWNER_THREAD, handle.OutParam()), 0);
    source->Ping();  // no queue on this thread: the record is released at once
    EXPECT_TRUE(target->calls.empty());
}

// Workers fire while the owner thread pumps and the senders die on the
// workers: the weak references of the records must never hand out a dying
// sender (run under ThreadSanitizer and AddressSanitizer).
TEST(Delivery, ConcurrentFireDeliveryAndDestruction)
{
    OwnerThreadQueue queue;
    Ref<CRecorder> target(new CRecorder);
    std::atomic<bool> done{false};
    std::vector<std::thread> workers;
    std::vector<Ref<IConnection>> handles(4);
    std::vector<CTestSource*> sources(4);
    for (int w = 0; w < 4; ++w) {
        sources[w] = new CTestSource;
        sources[w]->AddRef();
        ASSERT_EQ(ConnectPing(sources[w], target.Get(), 0, DELIVERY_OWNER_THREAD, handles[w].OutParam()), 0);
    }
    std::atomic<int> finished{0};
    for (int w = 0; w < 4; ++w) {
        workers.emplace_back([&, w] {
            for (int i = 0; i < 200; ++i)
                sources[w]->Ping();
            sources[w]->Release();
            ++finished;
        });
    }
    while (finished.load() < 4)
        PumpNotificationMessages();
    for (auto& t : workers)
        t.join();
    PumpNotificationMessages();
    done = true;
    EXPECT_LE(target->calls.size(), 800u);
}

TEST(WeakRef, BecomesNullAndNeverTouchesTheDeadObject)
{
    auto* source = new CTestSource;
    source->AddRef();
    WeakRef<CTestSource> weak(source);
    EXPECT_EQ(weak.Get(), source);
    EXPECT_EQ(source->GetRefCount(), 1);
    {
        Ref<CTestSource> strong = weak.Lock();
        EXPECT_EQ(source->GetRefCount(), 2);
    }
    weak = source;  // same pointer: no change
    EXPECT_EQ(source->DestroyedSubscriptions(), 1u);
    source->Release();
    EXPECT_EQ(weak.Get(), nullptr);
    EXPECT_FALSE(weak.Lock());

    Ref<CTestSource> other(new CTestSource);
    WeakRef<CTestSource> moved(other.Get());
    moved = nullptr;
    EXPECT_EQ(other->DestroyedSubscriptions(), 0u);
}

TEST(WeakRef, CastsAndReferencesCount)
{
    Ref<CTestSource> source(new CTestSource);
    EXPECT_FALSE(QueryRef<ITestSource>(static_cast<CTestSource*>(nullptr)));
    int before = source->GetRefCount();
    EXPECT_FALSE(QueryRef<CRecorder>(source.Get()));
    EXPECT_EQ(source->GetRefCount(), before);
    {
        Ref<ITestSource> cast = QueryRef<ITestSource>(source.Get());
        EXPECT_EQ(source->GetRefCount(), before + 1);
        Ref<ITestSource> again(cast);
        again = again;
        EXPECT_EQ(source->GetRefCount(), before + 2);
    }
    Ref<CTestSource> only(new CTestSource);
    only = only.Get();  // the only holder assigning itself keeps the object
    EXPECT_EQ(only->GetRefCount(), 1);
    Ref<CTestSource> empty;
    empty.Reset();
}

TEST(NotifyRef, ConnectFailuresAndSelfAssignment)
{
    NotifyRef<ITestSource> empty;
    Ref<CRecorder> target(new CRecorder);
    std::string printed =
        Captured([&] { EXPECT_EQ(empty.Connect(&ITestSource::SubscribePing, target.Get(), &CRecorder::OnEvent), -1); });
    EXPECT_EQ(printed, Line("QVL_RETURN_EPOINTER_IF_NULL", "qvl/helpers/Connect", 85) +
                           Line("QVL_RETURN_FAIL_IF_FAILED", "qvl/Helpers/NotifyRef", 33));

    Ref<CTestSource> source(new CTestSource);
    NotifyWeakRef<ITestSource> weak(source.Get());
    printed = Captured(
        [&] { EXPECT_EQ(weak.Connect(&ITestSource::SubscribePing, target.Get(), &CRecorder::OnEvent, 2), -1); });
    EXPECT_EQ(printed, Line("QVL_RETURN_FAIL_IF_FAILED", "qvl/Helpers/NotifyRef", 203));
    EXPECT_EQ(weak.GetConnectionCount(), 0u);

    NotifyRef<ITestSource> strong(source.Get());
    ASSERT_EQ(strong.Connect(&ITestSource::SubscribePing, target.Get(), &CRecorder::OnEvent), 0);
    ASSERT_EQ(weak.Connect(&ITestSource::SubscribePing, target.Get(), &CRecorder::OnEvent), 0);
    source->Ping();
    EXPECT_EQ(target->calls.size(), 2u);
    strong = source.Get();  // drops its connections
    weak = source.Get();    // keeps them
    source->Ping();
    EXPECT_EQ(target->calls.size(), 3u);
    EXPECT_EQ(weak.ReleaseConnections(), 0);
    source->Ping();
    EXPECT_EQ(target->calls.size(), 3u);
    EXPECT_EQ(weak.Lock().Get(), static_cast<ITestSource*>(source.Get()));
}

TEST(NotifyRef, CopiesShareConnections)
{
    Ref<CTestSource> source(new CTestSource);
    Ref<CRecorder> target(new CRecorder);
    auto copy = std::make_unique<NotifyRef<ITestSource>>();
    {
        NotifyRef<ITestSource> original(source.Get());
        ASSERT_EQ(original.Connect(&ITestSource::SubscribePing, target.Get(), &CRecorder::OnEvent), 0);
        *copy = original;
    }
    source->Ping();
    EXPECT_EQ(target->calls.size(), 1u);
    copy.reset();
    source->Ping();
    EXPECT_EQ(target->calls.size(), 1u);
}

TEST(NotifyWeakRef, ObjectDeathDetachesConnectionsInOrder)
{
    Ref<CRecorder> target(new CRecorder);
    auto* source = new CTestSource;
    source->AddRef();
    NotifyWeakRef<ITestSource> weak(source);
    ASSERT_EQ(weak.Connect(&ITestSource::SubscribePing, target.Get(), &CRecorder::OnEvent), 0);
    ASSERT_EQ(weak.Connect(&ITestSource::SubscribePong, target.Get(), &CRecorder::OnEvent), 0);
    source->Ping();
    source->Pong();
    source->Release();
    EXPECT_FALSE(weak.Lock());
    EXPECT_EQ(weak.GetConnectionCount(), 2u);
    EXPECT_EQ(target->calls.size(), 2u);
}

// A moved weak reference takes its connections along: they still deliver,
// are released with the new holder and detached when the object dies.
TEST(NotifyWeakRef, MoveKeepsTheConnections)
{
    Ref<CRecorder> target(new CRecorder);
    auto* source = new CTestSource;
    source->AddRef();
    auto original = std::make_unique<NotifyWeakRef<ITestSource>>(source);
    ASSERT_EQ(original->Connect(&ITestSource::SubscribePing, target.Get(), &CRecorder::OnEvent), 0);
    NotifyWeakRef<ITestSource> moved(std::move(*original));
    original.reset();
    EXPECT_EQ(moved.GetConnectionCount(), 1u);
    EXPECT_EQ(moved.Get(), static_cast<ITestSource*>(source));
    source->Ping();
    EXPECT_EQ(target->calls.size(), 1u) << "the connection made before the move still delivers";

    std::vector<NotifyWeakRef<ITestSource>> held;
    held.push_back(std::move(moved));
    held.reserve(8);  // moves the element again
    source->Ping();
    EXPECT_EQ(target->calls.size(), 2u);
    source->Release();
    EXPECT_FALSE(held[0].Lock());
    EXPECT_EQ(held[0].GetConnectionCount(), 1u);
    held.clear();

    // Released with the holder that took them over.
    Ref<CTestSource> alive(new CTestSource);
    {
        NotifyWeakRef<ITestSource> first(alive.Get());
        ASSERT_EQ(first.Connect(&ITestSource::SubscribePing, target.Get(), &CRecorder::OnEvent), 0);
        NotifyWeakRef<ITestSource> second(std::move(first));
    }
    alive->Ping();
    EXPECT_EQ(target->calls.size(), 2u);
}
