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
#include <vector>

using namespace coop;

// Points the session bus at a socket path that does not exist and the home and XDG folders into a
// scratch folder, makes three requests, runs the event loop until all are answered, then searches
// every regular file left in that folder.
TEST(SecretStore, WithoutADesktopStoreThePasswordIsNeitherKeptNorWritten)
{
    sstest::EnsureApplication();
    qvltest::ScratchFolder home;
    const std::string root = home.String();
    // Declared after the scratch folder, so the variables are restored before it is destroyed.
    sstest::ScopedEnvironment bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    sstest::ScopedEnvironment homeVariable("HOME", root.c_str());
    // setenv copies the value, so the temporary path string need not outlive this statement.
    sstest::ScopedEnvironment config("XDG_CONFIG_HOME", (root + "/config").c_str());
    sstest::ScopedEnvironment data("XDG_DATA_HOME", (root + "/data").c_str());
    sstest::ScopedEnvironment cache("XDG_CACHE_HOME", (root + "/cache").c_str());
    sstest::ScopedEnvironment display("DISPLAY", nullptr);

    CSecretStore store(QStringLiteral("FacetDesk cooperative mode test"), 5000);
    const QString password = QStringLiteral("s3cret-Pa55word-x");
    QObject context;
    std::vector<CSecretStore::Answer> answers;
    // Starts non-empty, so the later comparison with "" holds only if the read's callback has
    // replaced it.
    QString read = QStringLiteral("unread");
    // Each request returns at once; its answer comes from the event loop.
    store.StorePassword("anna@example.com", password, &context,
                        [&](CSecretStore::Answer answer) { answers.push_back(answer); });
    store.ReadPassword("anna@example.com", &context, [&](CSecretStore::Answer answer, const QString& text) {
        answers.push_back(answer);
        read = text;
    });
    // An empty account name must get the same answer as a full one.
    store.StorePassword("", password, &context, [&](CSecretStore::Answer answer) { answers.push_back(answer); });
    // The event loop has not run here yet, so an answer already present would have come from
    // inside a request.
    EXPECT_TRUE(answers.empty());
    ASSERT_TRUE(sstest::RunUntil([&] { return answers.size() == 3; }));
    EXPECT_EQ(answers, std::vector<CSecretStore::Answer>(3, CSecretStore::Answer::Unavailable));
    EXPECT_EQ(read, "");

    for (const auto& entry : std::filesystem::recursive_directory_iterator(home.Path())) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream file(entry.path(), std::ios::binary);
        std::stringstream content;
        content << file.rdbuf();
        // Looks for the password's first six characters, so a cut-off copy is found too.
        EXPECT_EQ(content.str().find("s3cret"), std::string::npos) << entry.path();
    }
}
