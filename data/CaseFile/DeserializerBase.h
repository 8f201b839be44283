// What the four project-file deserializers share: an exported singleton with
// imports, naming its format through "StringFactory". It is asked only as a
// deserializer or an imports container.
#pragma once

#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/QVLPluginImpl.h>
#include <qvl/helpers/Singleton.h>
#include <qvl/helpers/Logger.h>
#include <qvl/interfaces/ISerializer.h>

// T must be the deriving class itself and must supply kFormatId. Singleton and
// ImportsContainerImpl are instantiated per T, so each deserializer has its own instance and its
// own imports; wiring one leaves the others without a "StringFactory".
template <class T>
class CDeserializerBase : public qvl::IDeserializable,
                          public qvl::IImportsContainer,
                          public qvl::IQVLPlugin,
                          public qvl::Singleton<T, qvl::IDeserializable>,
                          public qvl::ImportsContainerImpl<T>,
                          public qvl::QVLPluginImpl,
                          public qvl::ObjectImpl {
public:
    // IObjectBase is answered through the IDeserializable base and IObject through
    // IImportsContainer, so the two ids need not give the same address for one object.
    int QueryInterface(const char* id, void** out) override
    {
        using namespace qvl;
        return QueryFromTable(id, out,
                              {QueryPart<IDeserializable>(IDeserializable::IID(), this),
                               QueryPart<IDeserializable>(IObjectBase::IID(), this),
                               QueryPart<IImportsContainer>(IImportsContainer::IID(), this),
                               QueryPart<IImportsContainer>(IObject::IID(), this)});
    }
    QVL_IMPLEMENT_QVLPLUGIN()
    int SetImport(const char* property, qvl::IObject* object) override
    {
        // Both the interface and the implementation base declare SetImport; naming the base picks
        // the working one instead of calling this override again.
        return qvl::ImportsContainerImpl<T>::SetImport(property, object);
    }
    // Nothing is cached here, because Strings() looks the import up at each use.
    int OnImportsLoaded() override { return qvl::STATUS_OK; }
    int OnShutdown() override { return qvl::STATUS_OK; }
    int ReleaseImports() override { return qvl::ImportsContainerImpl<T>::ReleaseImports(); }

    // Fails as long as "StringFactory" has not been imported, so imports have to be set before the
    // format is asked for.
    int GetFormatId(qvl::IString** out) override
    {
        qvl::Ref<qvl::IStringFactory> strings = Strings();
        QVL_RETURN_FAIL_IF_NULL(strings);
        return strings->CreateString(T::kFormatId, out);
    }

    static qvl::Ref<qvl::IStringFactory> Strings()
    {
        return qvl::ImportsContainerImpl<T>::template GetImport<qvl::IStringFactory>("StringFactory");
    }
};

// The counting and event operations of a deserializer class.
#define CASEFILE_DESERIALIZER(Class)                                                                                   \
    QVL_IMPLEMENT_OBJECT(Class)                                                                                        \
    using CDeserializerBase<Class>::QueryInterface;
