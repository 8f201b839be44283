// The receiving side of IImportsContainer: imports by property name, looked
// up at each use. The map is guarded so that a look-up on one thread and the
// release of imports on another never meet inside it.
#pragma once

#include <qvl/interfaces/IPlugin.h>

#include <iostream>
#include <map>
#include <mutex>
#include <string>

namespace qvl {

template <class T>
class ImportsContainerImpl {
public:
    virtual ~ImportsContainerImpl()
    {
        std::lock_guard<std::mutex> guard(m_importsLock);
        m_imports.clear();
    }

    virtual int SetImport(const char* property, IObject* object)
    {
        Ref<IObject> held(object);
        Ref<IObject> previous;
        {
            std::lock_guard<std::mutex> guard(m_importsLock);
            Ref<IObject>& entry = m_imports[property != nullptr ? property : ""];
            previous = std::move(entry);
            entry = std::move(held);
        }
        return STATUS_OK;
    }
    virtual int OnImportsLoaded() { return STATUS_OK; }
    virtual int OnShutdown() { return STATUS_OK; }
    virtual int ReleaseImports()
    {
        std::map<std::string, Ref<IObject>> released;
        {
            std::lock_guard<std::mutex> guard(m_importsLock);
            released.swap(m_imports);
        }
        // Released outside the lock: a dying import may call back.
        return STATUS_OK;
    }

    template <class I>
    static Ref<I> GetImport(const std::string& property)
    {
        Ref<T> instance;
        T::GetInstance(&instance);
        QVL_RETURN_NULL_IF_AT(!instance, "qvl/Helpers/ImportsContainerImpl", 27);
        Ref<IObject> stored;
        if (!instance->ImportsContainerImpl<T>::FindImport(property, &stored)) {
            Line("NULL object proxy returned for ", property, ".");
            return Ref<I>();
        }
        Ref<IExportProxy> proxy = QueryRef<IExportProxy>(stored.Get());
        if (!proxy) {
            Line("Proxy interface not supported for ", property, ".");
            return Ref<I>();
        }
        Ref<IObject> object;
        proxy->GetObject(object.OutParam());
        if (!object) {
            Line("Library returned NULL object for ", property,
                 ". Probably declared and exported contracts are different or the library is failed to load.");
            return Ref<I>();
        }
        Ref<I> typed = QueryRef<I>(object.Get());
        if (!typed) {
            std::cout << "LibManager: Library object for \"" << property << "\" does not support required interface "
                      << I::IID() << ". Wrong import declaration or wrong plugin implementation?" << std::endl;
            return Ref<I>();
        }
        return typed;
    }

    static Ref<ICollection> GetImportCollection(const std::string& property)
    {
        Ref<T> instance;
        T::GetInstance(&instance);
        QVL_RETURN_NULL_IF_AT(!instance, "qvl/Helpers/ImportsContainerImpl", 71);
        Ref<IObject> stored;
        if (!instance->ImportsContainerImpl<T>::FindImport(property, &stored)) {
            Line("NULL objects collection returned for ", property, ".");
            return Ref<ICollection>();
        }
        Ref<ICollection> collection = QueryRef<ICollection>(stored.Get());
        if (!collection) {
            Line("Collection interface not supported for ", property, ".");
            return Ref<ICollection>();
        }
        return collection;
    }

private:
    bool FindImport(const std::string& property, Ref<IObject>* out)
    {
        std::lock_guard<std::mutex> guard(m_importsLock);
        auto it = m_imports.find(property);
        if (it == m_imports.end())
            return false;
        *out = it->second;
        return true;
    }
    static void Line(const char* head, const std::string& property, const char* tail)
    {
        std::cout << "LibManager: " << head << '"' << property << '"' << tail << std::endl;
    }

    std::mutex m_importsLock;
    std::map<std::string, Ref<IObject>> m_imports;
};

}  // namespace qvl

// Forwards the storing IImportsContainer slots to ImportsContainerImpl<Class>;
// the class writes OnImportsLoaded and OnShutdown itself.
#define QVL_IMPLEMENT_IMPORTS_STORAGE(Class)                                                                           \
    int SetImport(const char* property, ::qvl::IObject* object) override                                               \
    {                                                                                                                  \
        return ::qvl::ImportsContainerImpl<Class>::SetImport(property, object);                                        \
    }                                                                                                                  \
    int ReleaseImports() override { return ::qvl::ImportsContainerImpl<Class>::ReleaseImports(); }

// All four slots, with the default hooks.
#define QVL_IMPLEMENT_IMPORTS_CONTAINER(Class)                                                                         \
    QVL_IMPLEMENT_IMPORTS_STORAGE(Class)                                                                               \
    int OnImportsLoaded() override { return ::qvl::ImportsContainerImpl<Class>::OnImportsLoaded(); }                   \
    int OnShutdown() override { return ::qvl::ImportsContainerImpl<Class>::OnShutdown(); }
