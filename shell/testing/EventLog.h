// Records the events of one object in order: their names, arguments and
// the threads they arrived on.
#pragma once

#include <qvl/helpers/Ref.h>
#include <qvl/ObjectImpl.h>
#include <qvl/interfaces/IVariant.h>
#include <qvl/platform/Platform.h>

#include <string>
#include <vector>

namespace shelltest {

class CEventLog : public qvl::INotifiable3, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CEventLog)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<qvl::INotifiable3>(qvl::INotifiable3::IID(), this),
                                    qvl::QueryPart<qvl::INotifiable3>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<qvl::INotifiable3>(qvl::IObjectBase::IID(), this)});
    }
    int Notify(qvl::IObject*, const char*, const char* name, qvl::IObject* argument, uintptr_t) override
    {
        events.push_back(name);
        arguments.emplace_back(argument);
        threads.push_back(qvl::platform::GetCurrentThreadId());
        return 0;
    }
    int Count(const std::string& name) const
    {
        int n = 0;
        for (const auto& e : events)
            n += e == name ? 1 : 0;
        return n;
    }
    // The last integer value carried by an event so named, -1000 where none is.
    int IntOf(const std::string& name) const
    {
        int value = -1000;
        for (size_t i = 0; i < events.size(); ++i) {
            if (events[i] == name)
                if (auto v = qvl::QueryRef<qvl::IVariant>(arguments[i].Get()))
                    v->GetInt(&value);
        }
        return value;
    }
    // The integer values of every event so named, -1000 for one without.
    std::vector<int> IntsOf(const std::string& name) const
    {
        std::vector<int> values;
        for (size_t i = 0; i < events.size(); ++i) {
            int value = -1000;
            if (events[i] == name) {
                if (auto v = qvl::QueryRef<qvl::IVariant>(arguments[i].Get()))
                    v->GetInt(&value);
                values.push_back(value);
            }
        }
        return values;
    }
    // The real value carried by the i-th event, 0 where none is.
    double DoubleAt(size_t i) const
    {
        double value = 0;
        if (auto v = qvl::QueryRef<qvl::IVariant>(arguments.at(i).Get()))
            v->GetDouble(&value);
        return value;
    }
    void Clear()
    {
        events.clear();
        arguments.clear();
        threads.clear();
    }

    std::vector<std::string> events;
    std::vector<qvl::Ref<qvl::IObject>> arguments;
    std::vector<uint32_t> threads;
};

}  // namespace shelltest
