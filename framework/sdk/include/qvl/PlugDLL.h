// The export table of a module and its entry point GetExport. Every module
// (plug-in, component manager, launcher) has its own table.
#pragma once

#include <qvl/interfaces/IObject.h>

#include <map>
#include <string>

extern "C" __attribute__((visibility("default"))) int GetExport(const char* id, qvl::IObject** out);

namespace qvl {

class PlugDLL {
public:
    static PlugDLL& GetInstance();

    int AddExport(const char* id, IObject* object);
    int FindExport(const char* id, IObject** out);

    // Registers the singleton of class T under id while the library
    // initialises. A failing constructor leaves an empty entry and is
    // reported, but never escapes into the dynamic loader.
    template <class T>
    struct RegisterExport {
        explicit RegisterExport(const char* id)
        {
            IObject* object = nullptr;
            try {
                typename T::ExportedInterface* part = nullptr;
                T::CreateInterface(&part);
                object = part;
            } catch (...) {
                ReportFailedRegistration(id);
                object = nullptr;
            }
            PlugDLL::GetInstance().AddExport(id, object);
            if (object != nullptr)
                object->Release();
        }
    };

    ~PlugDLL();

private:
    PlugDLL();
    static void ReportFailedRegistration(const char* id);

    std::map<std::string, IObject*> m_exports;
};

}  // namespace qvl

#define QVL_CONCAT_INNER_(a, b) a##b
#define QVL_CONCAT_(a, b) QVL_CONCAT_INNER_(a, b)
// Registers class T's one instance under an export identifier.
#define QVL_REGISTER_EXPORT(Class, id)                                                                                 \
    static ::qvl::PlugDLL::RegisterExport<Class> QVL_CONCAT_(qvlRegisterExport_, __LINE__)(id)
