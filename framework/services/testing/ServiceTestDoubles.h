// Stand-ins for what the component manager and the neighbouring plug-ins
// hand the services in their tests: export proxies, a recording logger, a
// recording crash-report service and a wiring-file configuration.
#pragma once

#include <qvl/helpers/Ref.h>
#include <qvl/interfaces/ICrashDumpServer.h>
#include <qvl/interfaces/ILogger.h>
#include <qvl/interfaces/IPlugin.h>
#include <qvl/interfaces/IString.h>

#include <String.h>

#include "ProxyDouble.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace svctest {

// What an importer receives for one import: a proxy over the object.
using qvltest::SetImport;

// Fetches the factory through GetInstance and returns it as the interface, the form in which
// importers use it.
inline qvl::Ref<qvl::IStringFactory> Strings()
{
    qvl::Ref<qvl::StringFactory> factory;
    qvl::StringFactory::GetInstance(&factory);
    return qvl::Ref<qvl::IStringFactory>(factory.Get());
}

// A string factory import that notes every text it is asked for, in order,
// and makes the strings as the process's string factory does.
class CNotingStrings : public qvl::IStringFactory, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CNotingStrings)
    int QueryInterface(const char* id, void** out) override
    {
        // The object's own interface and both base interfaces are answered with the same
        // IStringFactory part, so a caller may ask for any of the three ids. The other doubles
        // here follow the same pattern.
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<qvl::IStringFactory>(qvl::IStringFactory::IID(), this),
                                    qvl::QueryPart<qvl::IStringFactory>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<qvl::IStringFactory>(qvl::IObjectBase::IID(), this)});
    }
    using qvl::IStringFactory::CreateString;
    // The using line above keeps the interface's other CreateString overloads visible, which this
    // override would otherwise hide.
    int CreateString(const char* text, qvl::IString** out) override
    {
        // A null text is noted as "(null)" because a std::string cannot be built from a null
        // pointer. The real factory still receives the null itself.
        texts.push_back(text != nullptr ? text : "(null)");
        return Strings()->CreateString(text, out);
    }
    std::vector<std::string> texts;
};

// Log fills this by position, so the order of the members matters: message comes before file and
// line here, unlike in Log's parameters.
struct LogEntry {
    std::string channel;
    int level;
    std::string source;
    std::string function;
    std::string message;
    std::string file;
    int line = 0;
};

// Keeps each message whatever its level and reports success, so a test can look through entries
// afterwards.
class CRecordingLogger : public qvl::ILogger, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CRecordingLogger)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<qvl::ILogger>(qvl::ILogger::IID(), this),
                                    qvl::QueryPart<qvl::ILogger>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<qvl::ILogger>(qvl::IObjectBase::IID(), this)});
    }
    int Log(const char* channel, int level, const char* source, const char* function, const char* file, int line,
            const char* message) override
    {
        // Only file may be null and is then stored as empty text; the other texts become
        // std::string directly and must not be null.
        entries.push_back({channel, level, source, function, message, file != nullptr ? file : "", line});
        return 0;
    }
    int SetMinLevel(const char*, int) override { return 0; }
    // Reports 0 whatever SetMinLevel was given, as that call stores nothing.
    int GetMinLevel(const char*, int* out) override
    {
        *out = 0;
        return 0;
    }
    // Subscribers are not kept, so logging a message notifies nobody.
    void SubscribeMessageLogged(qvl::INotifiable3*, uintptr_t, bool) override {}

    std::vector<LogEntry> entries;
};

// Notes the files a service adds and answers with a code the test chooses.
class CRecordingCrashDumpServer : public qvl::ICrashDumpServer, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CRecordingCrashDumpServer)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<qvl::ICrashDumpServer>(qvl::ICrashDumpServer::IID(), this),
                                    qvl::QueryPart<qvl::ICrashDumpServer>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<qvl::ICrashDumpServer>(qvl::IObjectBase::IID(), this)});
    }
    int AddFile(const char* path, const char* description) override
    {
        // Noted before the answer, so the attempt is visible even when result is set to a failure.
        // Both texts must be non-null.
        files.emplace_back(path, description);
        return result;
    }
    int Reserved1() override { return -2; }
    int Install() override { return 0; }
    int Reserved2() override { return -2; }

    std::vector<std::pair<std::string, std::string>> files;
    // Set this before the call under test to see how the service handles that code.
    int result = 0;
};

// A wiring-file configuration: key -> value only; a value "true" or "false"
// also reads as a boolean, anything else does not.
class CTestConfig : public qvl::IConfig, public qvl::ObjectImpl {
public:
    explicit CTestConfig(std::map<std::string, std::string> values) : m_values(std::move(values)) {}
    QVL_IMPLEMENT_OBJECT(CTestConfig)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<qvl::IConfig>(qvl::IConfig::IID(), this),
                                    qvl::QueryPart<qvl::IConfig>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<qvl::IConfig>(qvl::IObjectBase::IID(), this)});
    }
    int GetLastError(qvl::IString**) override { return -1; }
    int GetBool(const char* key, bool* out, int attribute) override
    {
        const std::string* value = Value(key, attribute);
        // Only the exact lower-case words count: "True" or "1" fails like a missing key. *out is
        // left alone on failure, so a default the caller put there survives.
        if (value == nullptr || (*value != "true" && *value != "false"))
            return -1;
        *out = *value == "true";
        return 0;
    }
    // Numbers are not offered at all: a key with the value "5" still gives -1 here and can only be
    // read as a string.
    int GetInt(const char*, int*, int) override { return -1; }
    int GetDouble(const char*, double*, int) override { return -1; }
    int GetString(const char* key, qvl::IString** out, int attribute) override
    {
        const std::string* value = Value(key, attribute);
        if (value == nullptr)
            return -1;
        *out = qvl::String::Create(*value);
        return 0;
    }
    int ClampInt(const char*, int*) override { return -1; }
    int ClampDouble(const char*, double*) override { return -1; }

private:
    // Any attribute other than 0 counts as not found, even if the key exists. The pointer leads
    // into m_values, which does not change after construction, so it stays good as long as the
    // object lives. The key must not be null.
    const std::string* Value(const char* key, int attribute) const
    {
        auto it = m_values.find(key);
        return it == m_values.end() || attribute != 0 ? nullptr : &it->second;
    }

    std::map<std::string, std::string> m_values;
};

}  // namespace svctest
