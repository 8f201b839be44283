// A plug-in that stands in for the loader aggregator and the settings store
// beside StorageHosts and CaseFile under the component manager.
#include "DataTestDoubles.h"

#include <qvl/helpers/Singleton.h>
#include <qvl/PlugDLL.h>

class CIntakeHubDouble : public datatest::CTestHub, public qvl::Singleton<CIntakeHubDouble, vk::IIntakeHub4> {
public:
    QVL_IMPLEMENT_OBJECT(CIntakeHubDouble)
};

class CSettingsDouble : public datatest::CTestSettings, public qvl::Singleton<CSettingsDouble, config::IConfigFactory> {
public:
    QVL_IMPLEMENT_OBJECT(CSettingsDouble)
};

QVL_REGISTER_EXPORT(CIntakeHubDouble, "com.velquor.test.IntakeHubDouble/1.0");
QVL_REGISTER_EXPORT(CSettingsDouble, "com.velquor.test.SettingsDouble/1.0");
