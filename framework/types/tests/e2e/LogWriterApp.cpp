// A small application for the end-to-end test of CoreTypes: it writes log
// statements through the logging front-end and returns.
#include "StandInApplication.h"

#include <qvl/helpers/QVLPluginImpl.h>
#include <qvl/helpers/Logger.h>
#include <qvl/PlugDLL.h>

namespace logwriter {

class CLogWriterApp : public qvltest::StandInApplication<CLogWriterApp> {
public:
    QVL_IMPLEMENT_OBJECT(CLogWriterApp)
    QVL_IMPLEMENT_IMPORTS_CONTAINER(CLogWriterApp)
    QVL_CLASS_ID("com.velquor.test.LogWriterApp/1.0")

    bool Run(int, char**) override
    {
        QVL_LOG_INFO(CLogWriterApp) << "application running";
        QVL_LOG_DEBUG(CLogWriterApp) << "debug shown at level " << 2;
        QVL_LOG_TRACE(CLogWriterApp) << "trace filtered";
        QVL_LOG_ERROR(CLogWriterApp) << "error shown";
        return true;
    }
};

}  // namespace logwriter

QVL_REGISTER_EXPORT(logwriter::CLogWriterApp, "com.velquor.test.LogWriterApp/1.0");
