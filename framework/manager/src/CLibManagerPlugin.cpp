#include "CLibManagerPlugin.h"

#include <libmanager/LibManager.h>

#include <qvl/PlugDLL.h>

namespace libmanager {

int CLibManagerPlugin::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<qvl::ILibManager>(qvl::ILibManager::IID(), this),
                                qvl::QueryPart<qvl::ILibManager>(qvl::IObject::IID(), this),
                                qvl::QueryPart<qvl::ILibManager>(qvl::IObjectBase::IID(), this)});
}

int CLibManagerPlugin::GeneralPluginsVersionsListing(qvl::IString** out)
{
    CLibManager* manager = CLibManager::GetInstance();
    QVL_RETURN_FAIL_IF_NULL_AT(manager, "src/CLibManagerPlugin", 25);
    return manager->GeneralPluginsVersionsListing(out);
}

}  // namespace libmanager

QVL_REGISTER_EXPORT(libmanager::CLibManagerPlugin, libmanager::kLibManagerExportId);
