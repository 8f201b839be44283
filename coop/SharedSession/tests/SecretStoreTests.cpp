// Without a secret store on the desktop, the password is not remembered at
// all: nothing of it reaches a file.
#include "SecretStore.h"

#include "QtApplication.h"
#include "ScopedEnvironment.h"

#include <ScratchFolder.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace coop;

TEST(SecretStore, WithoutADesktopStoreThePasswordIsNeitherKeptNorWritten)
{
    sstest::EnsureApplication();
    qvltest::ScratchFolder home;
    const std::string root = home.String();
    sstest::ScopedEnvironment bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    sstest::ScopedEnvironment homeVariable("HOME", root.c_str());
    sstest::ScopedEnvironment config("XDG_CONFIG_HOME", (root + "/config").c_str());
    sstest::ScopedEnvironment data("XDG_DATA_HOME", (root + "/data").c_str());
    sstest::ScopedEnvironment display("DISPLAY", nullptr);

    CSecretStore store(QStringLiteral("FacetDesk cooperative mode test"), 5000);
    const QString password = QStringLiteral("s3cret-Pa55word-x");
    EXPECT_FALSE(store.StorePassword("anna@example.com", password));
    bool found = true;
    EXPECT_EQ(store.ReadPassword("anna@example.com", &found), "");
    EXPECT_FALSE(found);
    EXPECT_FALSE(store.StorePassword("", password));

    for (const auto& entry : std::filesystem::recursive_directory_iterator(home.Path())) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream file(entry.path(), std::ios::binary);
        std::stringstream content;
        content << file.rdbuf();
        EXPECT_EQ(content.str().find("s3cret"), std::string::npos) << entry.path();
    }
}
