// One library loaded at run time by file name, and the entries looked up in
// it by their plain names. A bare file name is taken from the program's
// folder, the first place the platform's search looks, and from nowhere else,
// so that no other file of that name can stand in for it.
#pragma once

#include <qvl/utils/NamedLibrary.h>

#include <functional>
#include <memory>
#include <string>

class CDynamicLibrary {
public:
    CDynamicLibrary() = default;
    CDynamicLibrary(const CDynamicLibrary&) = delete;
    CDynamicLibrary& operator=(const CDynamicLibrary&) = delete;
    // Frees the module when one is loaded.
    ~CDynamicLibrary() = default;

    // True when the library of that name is loaded now. An empty name changes
    // nothing; otherwise a module held before is freed first.
    bool Load(const std::string& name);
    // The entry of that name as a callable of the given signature; empty when
    // the library has no such entry or nothing is loaded.
    template <class Signature>
    std::function<Signature> GetFunction(const char* name) const
    {
        void* entry = m_module ? m_module->Symbol(name) : nullptr;
        if (entry == nullptr)
            return {};
        return std::function<Signature>(reinterpret_cast<Signature*>(entry));
    }
    // Frees the module: true when nothing was held or the platform freed it
    // (then nothing is loaded and the name is empty); false when the platform
    // refuses, the module and its name staying as they were.
    bool Unload();

    // The name last loaded, empty when nothing is loaded.
    const std::string& Name() const { return m_name; }
    bool IsLoaded() const { return m_module != nullptr; }

private:
    std::string m_name;
    std::unique_ptr<qvl::CNamedLibrary> m_module;
};
