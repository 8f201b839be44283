// Helpers over the export proxies that a "many" import hands an importer.
#pragma once

#include <qvl/helpers/Ref.h>
#include <qvl/interfaces/IPlugin.h>

namespace qvl {

// The object behind an export proxy (made on first use) as I; empty when the
// item is no proxy, gives no object or the object lacks I.
template <class I>
Ref<I> ProvidedObject(IObject* item)
{
    Ref<IExportProxy> proxy = QueryRef<IExportProxy>(item);
    Ref<IObject> object;
    if (!proxy || proxy->GetObject(object.OutParam()) < 0)
        return Ref<I>();
    return QueryRef<I>(object.Get());
}

// Whether the object answers the interface named `id` (a name read from a
// manifest, not known when compiling).
inline bool AnswersInterface(IObject* object, const char* id)
{
    if (object == nullptr || id == nullptr)
        return false;
    void* answer = nullptr;
    const int status = object->QueryInterface(id, &answer);
    Ref<IObjectBase> held = Ref<IObjectBase>::Adopt(static_cast<IObjectBase*>(answer));
    return status >= 0 && answer != nullptr;
}

}  // namespace qvl
