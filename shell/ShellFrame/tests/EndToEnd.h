// The real FacetDesk laid out as an installation in a folder of its own, with
// every plug-in the build has made, the test driver and a wiring file for the
// shell; runs of it and the "REPORT" lines the driver prints.
#pragma once

#include "Installation.h"
#include "Reports.h"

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
class Installation : public qvltest::Installation {
public:
    explicit Installation(const std::string& name, const std::string& extraConfig = "")
        : qvltest::Installation(fs::path(::testing::TempDir()) / ("shellframe-" + name))
    {
        fs::create_directories(Root() / "config");
        fs::create_directories(TempFolder());
        AddAllPlugins();
        AddFixture("ShellTestDriver");
        std::string wiring = R"(<?xml version="1.0"?>
<qvlconfig version="1">
  <Link>
    <contract>com.velquor.general.qvl.ImageContract/1.0</contract>
    <id>com.velquor.general.qvl.GenericImageImplementation/1.0</id>
  </Link>
  <Link>
    <contract>com.velquor.vk.LoupeManagerContract/1.0</contract>
    <id>com.velquor.vk.SimpleLoupeManager/1.0</id>
  </Link>
  <Config>
    <id>com.velquor.vk.server.CApplicationClass/1.3</id>
    <values>
      <key name="AppTitle" value="FacetDesk under test"/>
      <key name="HelpLink" value="https://example.com/help"/>
      <key name="OSGLogPath" value="$APPDIR/osg-test.log"/>
      %EXTRA%
    </values>
  </Config>
</qvlconfig>
)";
        wiring.replace(wiring.find("%EXTRA%"), 7, extraConfig);
        Write("FacetDesk.qvlconfig.xml", wiring);
    }

    // The program's temporary folder: inside the installation, below the
    // test's own temporary folder.
    fs::path TempFolder() const { return Root() / "tmp"; }

    void AddFixture(const std::string& name) { qvltest::Installation::AddFixture(QVL_FIXTURE_DIR, name); }

    CommandResult Run(const std::string& scenario, const std::string& extraEnv = "", const std::string& args = "") const
    {
        return RunInside("SHELL_TEST_SCENARIO=" + scenario + " " + extraEnv, args, 40);
    }
};

using qvltest::Report;
using qvltest::Reports;

}  // namespace
