// A small application for the end-to-end test of CoreTypes: it writes log
// statements through the logging front-end and returns.
#include <qvl/Helpers/ImportsContainerImpl.h>
#include <qvl/Helpers/QVLPluginImpl.h>
#include <qvl/Helpers/Singleton.h>
#include <qvl/InterfacesHelpers/Logger.h>
#include <qvl/PlugDLL.h>
#include <qvl/interfaces/IApplication.h>

namespace logwriter {

// The face by which the launcher recognises the application object.
struct IClientApplication : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.client.IApplication/1.0")

protected:
    ~IClientApplication() = default;
};

class CLogWriterApp : public qvl::IApplication,
                      public IClientApplication,
                      public qvl::IImportsContainer,
                      public qvl::Singleton<CLogWriterApp, qvl::IApplication>,
                      public qvl::ImportsContainerImpl<CLogWriterApp>,
                      public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CLogWriterApp)
    QVL_IMPLEMENT_IMPORTS_CONTAINER(CLogWriterApp)
    QVL_CLASS_ID("com.velquor.test.LogWriterApp/1.0")
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<qvl::IApplication>(qvl::IApplication::IID(), this),
                                    qvl::QueryPart<qvl::IApplication>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<qvl::IApplication>(qvl::IObjectBase::IID(), this),
                                    qvl::QueryPart<IClientApplication>(IClientApplication::IID(), this),
                                    qvl::QueryPart<qvl::IImportsContainer>(qvl::IImportsContainer::IID(), this)});
    }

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
