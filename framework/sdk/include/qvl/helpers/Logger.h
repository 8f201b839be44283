// Logging front-end: a log statement collects one message and hands it to
// the "Logger" import of its owner class, an exported singleton that names
// itself with QVL_CLASS_ID. The timer writes on the "Performance" channel.
#pragma once

#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/interfaces/ILogger.h>

#include <chrono>
#include <cxxabi.h>
#include <cstdlib>
#include <sstream>
#include <string>
#include <type_traits>
#include <typeinfo>

// The class identifier an owner reports as the source of its messages.
#define QVL_CLASS_ID(text)                                                                                             \
    static constexpr const char* ClassID() { return text; }

namespace qvl {
namespace internal {

// "Class::Method" out of a compiler's pretty function name.
std::string FunctionName(const char* prettyFunction);
// Readable name of a type.
std::string TypeName(const std::type_info& type);

template <class Owner>
class LogStream : public std::ostringstream {
public:
    LogStream(const char* channel, int level, const char* function, const char* file, int line)
        : m_level(level), m_function(function), m_file(file), m_line(line), m_channel(channel)
    {
    }
    LogStream(const char* channel, int level, const std::string& function, const char* file, int line)
        : m_level(level),
          m_functionText(function),
          m_function(m_functionText.c_str()),
          m_file(file),
          m_line(line),
          m_channel(channel)
    {
    }
    ~LogStream()
    {
        Ref<ILogger> logger = Owner::template GetImport<ILogger>("Logger");
        if (!logger)
            return;
        const std::string message = str();
        logger->Log(m_channel, m_level, Owner::ClassID(), m_function, m_file, m_line, message.c_str());
    }
    std::ostream& Stream() { return *this; }

private:
    int m_level;
    std::string m_functionText;
    const char* m_function;
    const char* m_file;
    int m_line;
    const char* m_channel;
};

// The name a timer gives its owner class: the class's own, unless the owner
// stands in for another class and says which (a static TypeName()).
template <class Owner, class = void>
struct TimerOwnerName {
    static std::string Get() { return TypeName(typeid(Owner)); }
};
template <class Owner>
struct TimerOwnerName<Owner, std::void_t<decltype(Owner::TypeName())>> {
    static std::string Get() { return Owner::TypeName(); }
};

// Scoped timer of a block, with optional checkpoints.
template <class Owner>
class HPFTimer {
public:
    explicit HPFTimer(const char* block) : m_start(Clock::now()), m_block(block) {}
    ~HPFTimer()
    {
        const Clock::time_point now = Clock::now();
        LogStream<Owner> out("Performance", LOG_INFO, Name("~HPFTimer"), kHeader, m_hasCheckpoint ? 126 : 132);
        out << "Executed [" << m_block << "] in [" << Ms(now - m_start) << " ms]";
        if (m_hasCheckpoint)
            out << " ([" << Ms(now - m_lastCheckpoint) << "] from " << PreviousLabel() << " checkpoint)";
    }
    void Checkpoint(const char* name = nullptr)
    {
        const Clock::time_point now = Clock::now();
        {
            LogStream<Owner> out("Performance", LOG_INFO, Name("Checkpoint"), kHeader, m_hasCheckpoint ? 151 : 156);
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

private:
    using Clock = std::chrono::steady_clock;
    static constexpr const char* kHeader = "qvl/interfaces/../InterfacesHelpers/Logger";
    static double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }
    static std::string Name(const char* method)
    {
        return "qvl::internal::HPFTimer<class " + TimerOwnerName<Owner>::Get() + ">::" + method;
    }
    std::string PreviousLabel() const
    {
        if (m_lastCheckpointName == nullptr)
            return "last";
        return std::string("\"") + m_lastCheckpointName + "\" ";
    }

    Clock::time_point m_start;
    Clock::time_point m_lastCheckpoint;
    bool m_hasCheckpoint = false;
    const char* m_block;
    const char* m_lastCheckpointName = nullptr;
};

}  // namespace internal
}  // namespace qvl

#define QVL_LOG(Owner, channel, level)                                                                                 \
    ::qvl::internal::LogStream<Owner>(channel, level, ::qvl::internal::FunctionName(__PRETTY_FUNCTION__), __FILE__,    \
                                      __LINE__)                                                                        \
        .Stream()
#define QVL_LOG_TRACE(Owner) QVL_LOG(Owner, "Main", ::qvl::LOG_TRACE)
#define QVL_LOG_DEBUG(Owner) QVL_LOG(Owner, "Main", ::qvl::LOG_DEBUG)
#define QVL_LOG_INFO(Owner) QVL_LOG(Owner, "Main", ::qvl::LOG_INFO)
#define QVL_LOG_WARN(Owner) QVL_LOG(Owner, "Main", ::qvl::LOG_WARN)
#define QVL_LOG_ERROR(Owner) QVL_LOG(Owner, "Main", ::qvl::LOG_ERROR)
#define QVL_LOG_FATAL(Owner) QVL_LOG(Owner, "Main", ::qvl::LOG_FATAL)
// An entry on the "Main" channel under a scope of the caller's choosing, for a
// helper that logs on behalf of the operation that called it.
#define QVL_LOG_AS(Owner, level, scope)                                                                                \
    ::qvl::internal::LogStream<Owner>("Main", level, scope, __FILE__, __LINE__).Stream()
// Times the enclosing block on the "Performance" channel.
#define QVL_PERF_TIMER(Owner, variable) ::qvl::internal::HPFTimer<Owner> variable(__func__)
