// Log lines of the shell's layers, views and tabs. Every line the shell logs
// carries the application host's class identifier as its source: the host
// hands the core its identity (and the "Logger" import, with the others) at
// start-up, and the lines written here go to that logger under that name.
#pragma once

#include "ShellImports.h"

#include <qvl/helpers/Logger.h>

#include <string>

namespace shellcore {

// The owner of the shell's log lines, as qvl::internal::LogStream needs one.
class CLogOwner {
public:
    // The host's class identifier ("" until the host hands it over).
    static const char* ClassID();
    // The name of the host's class, as the performance timer names its owner.
    static const char* TypeName();
    static void SetOwner(const std::string& classId, const std::string& typeName);

    template <class I>
    static qvl::Ref<I> GetImport(const std::string& property)
    {
        return Import<I>(property);
    }
};

// Times a block on the "Performance" channel; its lines name the host's class
// as their owner, as the host's own timers do.
using CPerfTimer = qvl::internal::HPFTimer<CLogOwner>;

// The time stamps that a live frame collects on its way to the screen: whole
// milliseconds of elapsed time since the shell was loaded, on the monotonic
// clock, so that a frame that waits shows the time it waited.
long ClockMs();

}  // namespace shellcore

// A log line of the given level, named after the enclosing function.
#define SHELL_LOG(level)                                                                                               \
    ::qvl::internal::LogStream<::shellcore::CLogOwner>(                                                                \
        "Main", level, ::qvl::internal::FunctionName(__PRETTY_FUNCTION__), __FILE__, __LINE__)                         \
        .Stream()
#define SHELL_LOG_TRACE SHELL_LOG(::qvl::LOG_TRACE)
#define SHELL_LOG_DEBUG SHELL_LOG(::qvl::LOG_DEBUG)
#define SHELL_LOG_INFO SHELL_LOG(::qvl::LOG_INFO)
#define SHELL_LOG_WARN SHELL_LOG(::qvl::LOG_WARN)
#define SHELL_LOG_ERROR SHELL_LOG(::qvl::LOG_ERROR)
// A log line of the given level with an explicit scope.
#define SHELL_SCOPE_LOG(level, scope)                                                                                  \
    ::qvl::internal::LogStream<::shellcore::CLogOwner>("Main", level, std::string(scope), __FILE__, __LINE__).Stream()
