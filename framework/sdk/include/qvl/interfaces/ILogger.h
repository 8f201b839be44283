// The system logger that nearly every plug-in imports as "Logger".
#pragma once

#include <qvl/interfaces/IObject.h>

namespace qvl {

// Defines the logging contract between modules: callers pass a message with its channel, level and
// source position to the logger, and ILogData exposes those same fields as an object. Levels rise
// with severity from 1 to 6 and travel as plain int, so a minimum level can be tested with one
// comparison.
enum LogLevel : int {
    LOG_TRACE = 1,
    LOG_DEBUG = 2,
    LOG_INFO = 3,
    LOG_WARN = 4,
    LOG_ERROR = 5,
    LOG_FATAL = 6,
};

struct ILogData : IObject {
    QVL_INTERFACE_ID("com.velquor.general.qvl.ILogData/1.0")
    virtual const char* GetChannel() = 0;
    virtual int GetLevel() = 0;
    virtual const char* GetSource() = 0;
    virtual const char* GetFunction() = 0;
    virtual const char* GetFile() = 0;
    virtual int GetLine() = 0;
    virtual const char* GetMessage() = 0;

protected:
    // Protected and not virtual: holders end their use with Release, and delete through this
    // interface does not compile.
    ~ILogData() = default;
};

struct ILogger : IObject {
    QVL_INTERFACE_ID("com.velquor.general.qvl.ILogger/1.0")
    virtual int Log(const char* channel, int level, const char* source, const char* function, const char* file,
                    int line, const char* message) = 0;
    virtual int SetMinLevel(const char* channel, int level) = 0;
    virtual int GetMinLevel(const char* channel, int* out) = 0;
    virtual void SubscribeMessageLogged(INotifiable3* receiver, uintptr_t cookie, bool subscribe) = 0;

protected:
    ~ILogger() = default;
};

}  // namespace qvl
