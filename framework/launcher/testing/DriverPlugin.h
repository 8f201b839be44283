// The plug-in shell every driver of the end-to-end tests shares: one GUI
// plug-in per library, made on first use, that takes the imports its
// manifest names and answers for the interfaces the component manager asks
// of it. A driver derives from DriverPlugin<itself>, writes its Initialize
// (and an Uninitialize where it lets go of something) and registers itself
// with QVL_REGISTER_EXPORT under its manifest's identifier.
#pragma once

#include "DriverSteps.h"

#include <qvl/ObjectImpl.h>
#include <qvl/PlugDLL.h>
#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/Singleton.h>
#include <qvl/interfaces/IPlugin.h>
#include <vk/client/IPlugin.h>

namespace qvldriver {

template <class Driver>
class DriverPlugin : public vk::client::IGUIPlugin,
                     public qvl::IImportsContainer,
                     public qvl::Singleton<Driver, vk::client::IGUIPlugin>,
                     public qvl::ImportsContainerImpl<Driver>,
                     public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(Driver)
    QVL_IMPLEMENT_IMPORTS_CONTAINER(Driver)

    // A GUI plug-in that takes imports.
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<vk::client::IGUIPlugin>(vk::client::IGUIPlugin::IID(), this),
                                    qvl::QueryPart<qvl::IImportsContainer>(qvl::IImportsContainer::IID(), this),
                                    qvl::QueryPart<vk::client::IGUIPlugin>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<vk::client::IGUIPlugin>(qvl::IObjectBase::IID(), this)});
    }

    int Uninitialize() override { return 0; }
};

}  // namespace qvldriver
