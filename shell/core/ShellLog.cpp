#include "ShellLog.h"

#include <chrono>
#include <mutex>

namespace shellcore {

namespace {

struct Owner {
    std::mutex lock;
    std::string classId;
    std::string typeName;
};

Owner& TheOwner()
{
    static Owner* owner = new Owner();
    return *owner;
}

// Taken as the shell is loaded, which is as the program starts.
const std::chrono::steady_clock::time_point g_loaded = std::chrono::steady_clock::now();

}  // namespace

long ClockMs()
{
    using namespace std::chrono;
    return static_cast<long>(duration_cast<milliseconds>(steady_clock::now() - g_loaded).count());
}

const char* CLogOwner::ClassID()
{
    Owner& owner = TheOwner();
    std::lock_guard<std::mutex> guard(owner.lock);
    return owner.classId.c_str();
}

const char* CLogOwner::TypeName()
{
    Owner& owner = TheOwner();
    std::lock_guard<std::mutex> guard(owner.lock);
    return owner.typeName.c_str();
}

void CLogOwner::SetOwner(const std::string& classId, const std::string& typeName)
{
    Owner& owner = TheOwner();
    std::lock_guard<std::mutex> guard(owner.lock);
    // Handed over once by the host; a second hand-over of the same identity
    // leaves the texts (and the pointers given out to them) as they are.
    if (owner.classId != classId)
        owner.classId = classId;
    if (owner.typeName != typeName)
        owner.typeName = typeName;
}

}  // namespace shellcore
