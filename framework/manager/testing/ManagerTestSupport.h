// What the tests that run plug-ins under the real component manager share:
// reaching an object that a module exports.
#pragma once

#include <libmanager/LibManager.h>

#include <qvl/helpers/Ref.h>
#include <qvl/interfaces/ICollection.h>
#include <qvl/interfaces/IPlugin.h>

namespace managertest {

// The object of the first export under contract as I; null when nothing is
// exported there, the export gives no object, or the object is not an I.
template <class I>
qvl::Ref<I> Exported(libmanager::CLibManager& manager, const char* contract)
{
    qvl::ICollection* proxies = manager.GetExportProxy(contract, false);
    if (proxies == nullptr || proxies->GetCount() == 0)
        return qvl::Ref<I>();
    qvl::Ref<qvl::IExportProxy> proxy = proxies->GetItemRef<qvl::IExportProxy>(0);
    qvl::Ref<qvl::IObject> object;
    if (!proxy || proxy->GetObject(object.OutParam()) < 0)
        return qvl::Ref<I>();
    return qvl::QueryRef<I>(object.Get());
}

}  // namespace managertest
