// The frame of a stand-in application for runs of the real program: the
// launcher runs the one export that answers the client application's
// identifier, and the test's application reaches its imports the way a real
// application does. A stand-in derives as
//   class CProbe : public qvltest::StandInApplication<CProbe>
// and adds QVL_IMPLEMENT_OBJECT, the IImportsContainer slots and Run.
#pragma once

#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/Singleton.h>
#include <qvl/ObjectImpl.h>
#include <qvl/interfaces/IApplication.h>

namespace qvltest {

// The face by which the launcher recognises the application object.
struct IClientApplication : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.client.IApplication/1.0")

protected:
    ~IClientApplication() = default;
};

template <class Derived>
class StandInApplication : public qvl::IApplication,
                           public IClientApplication,
                           public qvl::IImportsContainer,
                           public qvl::Singleton<Derived, qvl::IApplication>,
                           public qvl::ImportsContainerImpl<Derived>,
                           public qvl::ObjectImpl {
public:
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<qvl::IApplication>(qvl::IApplication::IID(), this),
                                    qvl::QueryPart<qvl::IApplication>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<qvl::IApplication>(qvl::IObjectBase::IID(), this),
                                    qvl::QueryPart<IClientApplication>(IClientApplication::IID(), this),
                                    qvl::QueryPart<qvl::IImportsContainer>(qvl::IImportsContainer::IID(), this)});
    }
};

}  // namespace qvltest
