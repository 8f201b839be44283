// Small objects the SDK tests fire events from and receive them with.
#pragma once

#include <qvl/helpers/Ref.h>
#include <qvl/helpers/Connect.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace qvltest {

struct ITestSource : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.test.ITestSource/1.0")
    virtual void SubscribePing(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;
    virtual void SubscribePong(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;
};

inline std::atomic<int>& LiveObjects()
{
    static std::atomic<int> count{0};
    return count;
}

class CTestSource : public ITestSource, public qvl::ObjectImpl {
public:
    CTestSource() { ++LiveObjects(); }
    ~CTestSource() { --LiveObjects(); }
    QVL_IMPLEMENT_OBJECT(CTestSource)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<ITestSource>(ITestSource::IID(), this),
                                    qvl::QueryPart<ITestSource>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<ITestSource>(qvl::IObjectBase::IID(), this)});
    }
    QVL_IMPLEMENT_EVENT(ITestSource, SubscribePing, "Ping")
    QVL_IMPLEMENT_EVENT(ITestSource, SubscribePong, "Pong")

    void Ping(qvl::IObject* argument = nullptr)
    {
        m_events.Fire(ITestSource::IID(), "Ping", static_cast<ITestSource*>(this), argument);
    }
    void Pong() { m_events.Fire(ITestSource::IID(), "Pong", static_cast<ITestSource*>(this), nullptr); }
    size_t EventSubscriptions() { return m_events.GetCount(); }
    size_t DestroyedSubscriptions() { return m_destroyedEvents.GetCount(); }
};

struct Received {
    qvl::IObject* sender;
    std::string interfaceId;
    std::string eventName;
    qvl::IObject* argument;
    uintptr_t cookie;
    uint32_t thread;
};

// A receiver that records what it is told and can run an action inside.
class CRecorder : public qvl::INotifiable3, public qvl::ObjectImpl {
public:
    CRecorder() { ++LiveObjects(); }
    ~CRecorder() { --LiveObjects(); }
    QVL_IMPLEMENT_OBJECT(CRecorder)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<qvl::INotifiable3>(qvl::INotifiable3::IID(), this),
                                    qvl::QueryPart<qvl::INotifiable3>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<qvl::INotifiable3>(qvl::IObjectBase::IID(), this)});
    }
    int Notify(qvl::IObject* sender, const char* interfaceId, const char* eventName, qvl::IObject* argument,
               uintptr_t cookie) override
    {
        calls.push_back(
            Received{sender, interfaceId, eventName, argument, cookie, qvl::platform::GetCurrentThreadId()});
        if (onNotify)
            onNotify();
        return 0;
    }
    // The member-function form that Connect calls.
    void OnEvent(qvl::NotifyData& data)
    {
        Notify(data.sender, data.interfaceId, data.eventName, data.argument, data.cookie);
    }

    std::vector<Received> calls;
    std::function<void()> onNotify;
};

// Captures what a block writes to standard output.
template <class F>
std::string Captured(F&& f)
{
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
}

}  // namespace qvltest
