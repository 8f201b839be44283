// The settings store beside the loader aggregator under the component
// manager: text values in memory, seeded with the folder last used.
#include "DataTestDoubles.h"

#include <qvl/helpers/Singleton.h>
#include <qvl/PlugDLL.h>

class CIntakeSettings : public datatest::CTestSettings, public qvl::Singleton<CIntakeSettings, config::IConfigFactory> {
public:
    CIntakeSettings() { values["GUI\\LastLoadDataFolder"] = "/srv/stones"; }
    QVL_IMPLEMENT_OBJECT(CIntakeSettings)
};

QVL_REGISTER_EXPORT(CIntakeSettings, "com.velquor.test.IntakeSettings/1.0");
