#include "ShellLog.h"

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

// Where qvl::internal::HPFTimer names itself in its lines.
constexpr const char* kTimerHeader = "qvl/interfaces/../InterfacesHelpers/Logger";

}  // namespace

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

CPerfTimer::~CPerfTimer()
{
    const Clock::time_point now = Clock::now();
    qvl::internal::LogStream<CLogOwner> out("Performance", qvl::LOG_INFO, Name("~HPFTimer"), kTimerHeader,
                                            m_hasCheckpoint ? 126 : 132);
    out << "Executed [" << m_block << "] in [" << Ms(now - m_start) << " ms]";
    if (m_hasCheckpoint)
        out << " ([" << Ms(now - m_lastCheckpoint) << "] from " << PreviousLabel() << " checkpoint)";
}

void CPerfTimer::Checkpoint(const char* name)
{
    const Clock::time_point now = Clock::now();
    {
        qvl::internal::LogStream<CLogOwner> out("Performance", qvl::LOG_INFO, Name("Checkpoint"), kTimerHeader,
                                                m_hasCheckpoint ? 151 : 156);
        out << "Performance checkpoint ";
        if (name != nullptr)
            out << '"' << name << "\" ";
        out << "for block [" << m_block << "] : [" << Ms(now - m_start) << "]";
        if (m_hasCheckpoint)
            out << " ([" << Ms(now - m_lastCheckpoint) << "] from " << PreviousLabel() << " checkpoint)";
    }
    m_hasCheckpoint = true;
    m_lastCheckpoint = now;
    m_lastCheckpointName = name;
}

std::string CPerfTimer::Name(const char* method)
{
    return std::string("qvl::internal::HPFTimer<class ") + CLogOwner::TypeName() + ">::" + method;
}

std::string CPerfTimer::PreviousLabel() const
{
    if (m_lastCheckpointName == nullptr)
        return "last";
    return std::string("\"") + m_lastCheckpointName + "\" ";
}

}  // namespace shellcore
