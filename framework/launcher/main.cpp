// FacetDesk: creates the component manager, lets it find and wire the
// modules beside the program, and runs the imported application object.
#include "ApplicationImporter.h"

#include <libmanager/LibManager.h>
#include <libmanager/XMLConfigurator.h>

#include <qvl/interfaces/IApplication.h>

#include <clocale>
#include <iostream>
#include <memory>

namespace {

int RunApplication(int argc, char** argv)
{
    auto manager = std::make_shared<libmanager::CLibManager>();
    int result = -1;
    {
        libmanager::CXMLConfigurator configurator;
        if (configurator.Configure(argc, argv, *manager) < 0) {
            std::cout << "Configuration problems!" << std::endl;
        } else if (!manager->AddModules()) {
            std::cout << "Dependencies are not satisfied. See log for details" << std::flush;
        } else {
            qvl::Ref<qvl::IApplication> application;
            {
                qvl::Ref<qvl::IObject> object = CApplicationImporter::GetApplication();
                application = qvl::QueryRef<qvl::IApplication>(object.Get());
            }
            if (!application) {
                std::cout << "Wrong application implementation, can't start" << std::flush;
            } else {
                const bool ok = application->Run(argc, argv);
                application.Reset();
                result = ok ? 0 : -1;
            }
        }
    }
    manager.reset();  // both shutdown passes over every wired export
    return result;
}

}  // namespace

int main(int argc, char** argv)
{
    // Numbers in files, settings, command lines and peers' messages are read
    // and written the C way whatever the user's locale; the shell keeps it so
    // once Qt has taken the user's locale.
    std::setlocale(LC_NUMERIC, "C");
    return RunApplication(argc, argv);
}
