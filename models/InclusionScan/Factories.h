// The exported factories of the analysis. Each is a plug-in object with the
// manifest's metadata and an imports map that stays empty (the library imports
// nothing); CreateObject makes one new working object of its class.
#pragma once

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/QVLPluginImpl.h>
#include <qvl/helpers/Singleton.h>

#include <new>

namespace inclusionscan {

// Hands a new object to the caller as its IObject face: 0, -4 for a null out
// (the object is dropped), -1 when the object has no such face.
template <class Object>
int HandOutNew(Object* created, qvl::IObject** out)
{
    if (created == nullptr)
        return qvl::STATUS_OUT_OF_MEMORY;
    qvl::Ref<Object> held(created);
    QVL_RETURN_EPOINTER_IF_NULL(out);
    qvl::Ref<qvl::IObject> object = qvl::QueryRef<qvl::IObject>(held.Get());
    QVL_RETURN_FAIL_IF_NULL(object);
    *out = object.Detach();
    return qvl::STATUS_OK;
}

template <class Self, class Product>
class CObjectFactory : public qvl::IFactory,
                       public qvl::IImportsContainer,
                       public qvl::IQVLPlugin,
                       public qvl::Singleton<Self, qvl::IFactory>,
                       public qvl::ImportsContainerImpl<Self>,
                       public qvl::QVLPluginImpl,
                       public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(Self)
    QVL_IMPLEMENT_IMPORTS_CONTAINER(Self)
    QVL_IMPLEMENT_QVLPLUGIN()

    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<qvl::IFactory>(qvl::IFactory::IID(), this),
                                    qvl::QueryPart<qvl::IFactory>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<qvl::IFactory>(qvl::IObjectBase::IID(), this),
                                    qvl::QueryPart<qvl::IImportsContainer>(qvl::IImportsContainer::IID(), this),
                                    qvl::QueryPart<qvl::IQVLPlugin>(qvl::IQVLPlugin::IID(), this),
                                    qvl::QueryPart<qvl::IQVLPlugin>(qvl::IConstQVLPlugin::IID(), this)});
    }

    int CreateObject(qvl::IObject** out) override { return HandOutNew(new (std::nothrow) Product(), out); }

protected:
    ~CObjectFactory() = default;
};

}  // namespace inclusionscan
