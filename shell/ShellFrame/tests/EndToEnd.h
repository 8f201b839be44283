// The real FacetDesk laid out as an installation in a folder of its own, with
// every plug-in the build has made, the test driver and a wiring file for the
// shell; runs of it and the "REPORT" lines the driver prints.
#pragma once

#include "Installation.h"
#include "Reports.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using qvltest::CommandResult;

// Every plug-in that the build has made, the real value types, logger and
// services among them, with the driver and a wiring file for the shell.
// Each lies in a scratch folder of its own, so that runs of these tests at
// the same time never share an installation.
class Installation : private qvltest::ScratchFolder, public qvltest::Installation {
public:
    explicit Installation(const std::string& name, const std::string& extraConfig = "")
        : qvltest::ScratchFolder("shellframe-" + name), qvltest::Installation(Path() / "install")
    {
        fs::create_directories(Root() / "config");
        fs::create_directories(TempFolder());
        AddAllPlugins();
        AddFixture("ShellTestDriver");
        Write("FacetDesk.qvlconfig.xml", TestWiring(R"(      <key name="AppTitle" value="FacetDesk under test"/>
      <key name="HelpLink" value="https://example.com/help"/>
      <key name="OSGLogPath" value="$APPDIR/osg-test.log"/>
      )" + extraConfig));
    }

    // The program's temporary folder: inside the installation, below the
    // test's own temporary folder.
    fs::path TempFolder() const { return Root() / "tmp"; }

    void AddFixture(const std::string& name) { qvltest::Installation::AddFixture(QVL_FIXTURE_DIR, name); }

    CommandResult Run(const std::string& scenario, const std::string& extraEnv = "", const std::string& args = "",
                      int seconds = 120, int expected = 0) const
    {
        return RunInside("SHELL_TEST_SCENARIO=" + scenario + " " + extraEnv, args, seconds, expected);
    }
};

using qvltest::Report;
using qvltest::Reports;

}  // namespace
