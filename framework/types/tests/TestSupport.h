// Shared pieces of the CoreTypes tests.
#pragma once

#include "MemorySerializer.h"
#include "ProxyDouble.h"

#include <qvl/ObjectImpl.h>
#include <qvl/interfaces/IVariant.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace coretest {

// Standard output written while fn runs.
inline std::string Captured(const std::function<void()>& fn)
{
    testing::internal::CaptureStdout();
    fn();
    return testing::internal::GetCapturedStdout();
}

// Records the events it receives as "Name" or "Name(true|false)" for a
// bool-variant argument.
class Recorder : public qvl::INotifiable3, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(Recorder)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<qvl::INotifiable3>(qvl::INotifiable3::IID(), this),
                                    qvl::QueryPart<qvl::INotifiable3>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<qvl::INotifiable3>(qvl::IObjectBase::IID(), this)});
    }
    int Notify(qvl::IObject*, const char*, const char* eventName, qvl::IObject* argument, uintptr_t) override
    {
        std::string entry = eventName;
        bool flag = false;
        qvl::Ref<qvl::IVariant> variant = qvl::QueryRef<qvl::IVariant>(argument);
        if (variant && variant->GetBool(&flag) == 0)
            entry += flag ? "(true)" : "(false)";
        events.push_back(entry);
        return 0;
    }
    std::string Joined() const
    {
        std::string text;
        for (auto& e : events)
            text += (text.empty() ? "" : " ") + e;
        return text;
    }
    std::vector<std::string> events;
};

// Serialises object into a fresh document; the writer's result in status.
std::shared_ptr<Node> Written(qvl::IObject* object, int* status = nullptr, int failAt = 0);
// Rebuilds the object of member "Object" of a document written by Written.
qvl::Ref<qvl::IObject> Read(const std::shared_ptr<Node>& document, int* status = nullptr);

// What the component manager hands an importer: a proxy over one object,
// whose names answer "".
class FakeProxy : public qvltest::CProxyDouble {
public:
    explicit FakeProxy(qvl::IObject* object) : CProxyDouble(object, {}, "") {}
};

}  // namespace coretest
