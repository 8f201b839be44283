// Without a secret store on the desktop, the password is not remembered at
// all: nothing of it reaches a file.
#include "SecretStore.h"

#include "QtApplication.h"

#include <ScratchFolder.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace coop;

namespace {

// Sets an environment variable for the life of the object.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        m_had = std::getenv(name) != nullptr;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnvironment()
    {
        if (m_had)
            setenv(m_name.c_str(), m_old.c_str(), 1);
        else
            unsetenv(m_name.c_str());
    }

private:
    std::string m_name;
    std::string m_old;
    bool m_had = false;
};

}  // namespace

TEST(SecretStore, WithoutADesktopStoreThePasswordIsNeitherKeptNorWritten)
{
    sstest::EnsureApplication();
    qvltest::ScratchFolder home;
    const std::string root = home.String();
    ScopedEnvironment bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    ScopedEnvironment homeVariable("HOME", root.c_str());
    ScopedEnvironment config("XDG_CONFIG_HOME", (root + "/config").c_str());
    ScopedEnvironment data("XDG_DATA_HOME", (root + "/data").c_str());
    ScopedEnvironment display("DISPLAY", nullptr);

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
