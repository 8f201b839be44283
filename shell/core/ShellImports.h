// The imports that the shell's layers, views and tabs use, held by the shell
// core. The application host hands the core every import the component
// manager sets on it (and takes them back when they are released); the
// libraries look an import up here on every use, as they would through the
// host, and a look-up that finds nothing says so with the same "LibManager: "
// line.
#pragma once

#include <config/IConfig.h>

#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/Ref.h>
#include <qvl/interfaces/ICollection.h>
#include <qvl/interfaces/ISerializer.h>
#include <qvl/interfaces/ISimpleMap.h>
#include <qvl/interfaces/IString.h>
#include <qvl/interfaces/IVariant.h>

#include <mutex>
#include <set>
#include <string>

namespace shellcore {

// The imports by property name: export proxies (or collections of them) as
// the component manager hands them over.
class CImports : public qvl::ImportsContainerImpl<CImports> {
public:
    // The one store of the process; it lives to the end.
    static int GetInstance(qvl::Ref<CImports>* out);
    static bool IsSet(const std::string& property);
    // The component framework's line for an import that is not set: of one
    // object, or of a collection.
    static void ReportNotSet(const std::string& property, bool collection);

    // A null object takes the import away.
    int SetImport(const char* property, qvl::IObject* object) override;
    int ReleaseImports() override;

    // The store is never deleted: references to it count nothing.
    void AddRef() {}
    void Release() {}

private:
    std::mutex m_setLock;
    std::set<std::string> m_set;
};

// What the host does with the imports the component manager sets on it.
int SetImport(const char* property, qvl::IObject* object);
void ReleaseImports();

template <class I>
qvl::Ref<I> Import(const std::string& property)
{
    if (!CImports::IsSet(property)) {
        CImports::ReportNotSet(property, false);
        return qvl::Ref<I>();
    }
    return qvl::ImportsContainerImpl<CImports>::GetImport<I>(property);
}

qvl::Ref<qvl::ICollection> ImportCollection(const std::string& property);

// The value factories.
inline qvl::Ref<qvl::IVariantFactory> Variants() { return Import<qvl::IVariantFactory>("VariantFactory"); }
inline qvl::Ref<qvl::IStringFactory> Strings() { return Import<qvl::IStringFactory>("StringFactory"); }
inline qvl::Ref<qvl::ISerializerFactory> Serializers() { return Import<qvl::ISerializerFactory>("SerializerFactory"); }

// A new empty collection, or null.
qvl::Ref<qvl::ICollection> NewCollection();
// A new empty simple map, or null.
qvl::Ref<qvl::ISimpleMap> NewSimpleMap();
// The application's settings, or null.
qvl::Ref<config::IConfig1> AppConfig();

}  // namespace shellcore
