// The real FacetDesk laid out as an installation in a folder of its own, with
// every plug-in the build has made, the test driver and a wiring file for the
// shell; runs of it and the "REPORT" lines the driver prints.
#pragma once

#include "Installation.h"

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
        const std::string root = Root().string();
        return qvltest::RunCommand("cd '" + root + "' && env XDG_CONFIG_HOME='" + (Root() / "config").string() +
                                   "' TMPDIR='" + TempFolder().string() + "' SHELL_TEST_SCENARIO=" + scenario + " " +
                                   extraEnv + " timeout -k 5 40 ./FacetDesk " + args + " 2>&1");
    }
};

// The REPORT lines of a run that start with `key`, without the key.
std::vector<std::string> Reports(const std::string& output, const std::string& key)
{
    std::vector<std::string> found;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        const std::string head = "REPORT " + key + " ";
        if (line.rfind(head, 0) == 0)
            found.push_back(line.substr(head.size()));
        else if (line == "REPORT " + key)
            found.push_back("");
    }
    return found;
}

std::string Report(const std::string& output, const std::string& key)
{
    auto all = Reports(output, key);
    return all.empty() ? std::string("<missing>") : all.front();
}

}  // namespace
