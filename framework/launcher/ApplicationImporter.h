// The launcher's one export: it imports the application object.
#pragma once

#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/Singleton.h>

class CApplicationImporter : public qvl::IImportsContainer,
                             public qvl::Singleton<CApplicationImporter, qvl::IImportsContainer>,
                             public qvl::ImportsContainerImpl<CApplicationImporter>,
                             public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CApplicationImporter)
    QVL_IMPLEMENT_IMPORTS_CONTAINER(CApplicationImporter)
    int QueryInterface(const char* id, void** out) override;

    // The object imported as "Application", as the client application
    // interface; null (with the look-up's diagnostic) when unusable.
    static qvl::Ref<qvl::IObject> GetApplication();
};

constexpr const char* kApplicationImporterId = "com.velquor.vk.CApplicationImporter/1.0";
