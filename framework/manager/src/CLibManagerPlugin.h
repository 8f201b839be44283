// ModuleHub's own export: the manager's listing of modules and exports.
#pragma once

#include <qvl/helpers/Singleton.h>
#include <qvl/interfaces/ILibManager.h>

namespace libmanager {

class CLibManagerPlugin : public qvl::ILibManager,
                          public qvl::Singleton<CLibManagerPlugin, qvl::ILibManager>,
                          public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CLibManagerPlugin)
    int QueryInterface(const char* id, void** out) override;
    int GeneralPluginsVersionsListing(qvl::IString** out) override;
};

constexpr const char* kLibManagerExportId = "com.velquor.general.qvl.libmanager.LibManager/1.0";

}  // namespace libmanager
