#include "ApplicationImporter.h"

#include <qvl/PlugDLL.h>

namespace {
// The client face of the application; the launcher needs nothing of it but
// that the object answers it.
struct IClientApplication : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.client.IApplication/1.0")
};
}  // namespace

int CApplicationImporter::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<qvl::IImportsContainer>(qvl::IImportsContainer::IID(), this),
                                qvl::QueryPart<qvl::IImportsContainer>(qvl::IObject::IID(), this),
                                qvl::QueryPart<qvl::IImportsContainer>(qvl::IObjectBase::IID(), this)});
}

qvl::Ref<qvl::IObject> CApplicationImporter::GetApplication()
{
    qvl::Ref<IClientApplication> application = GetImport<IClientApplication>("Application");
    return qvl::Ref<qvl::IObject>(application.Get());
}

QVL_REGISTER_EXPORT(CApplicationImporter, kApplicationImporterId);
