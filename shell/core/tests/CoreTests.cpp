// The shell core: imports looked up quietly and only while set, log lines
// that carry the identity the host handed over, the performance timer named
// after the host's class, and the host handed over and taken back.
#include "core/ShellHost.h"
#include "core/ShellImports.h"
#include "core/ShellLog.h"

#include "HostDouble.h"

#include <ServiceTestDoubles.h>

#include <gtest/gtest.h>

namespace {

using qvl::Ref;

// The import store belongs to the process, not to the fixture, so TearDown empties it to keep one
// test's imports out of the next. The owner's identity does outlast a test; SetUp hands over the
// same texts again, which changes nothing.
class ShellCore : public ::testing::Test {
protected:
    void SetUp() override
    {
        shellcore::CLogOwner::SetOwner("com.velquor.test.Host/1.0", "CHost");
        shellcore::SetImport("Logger", qvltest::ProxyOf(logger.Get()).Get());
    }
    void TearDown() override { shellcore::ReleaseImports(); }

    Ref<svctest::CRecordingLogger> logger{new svctest::CRecordingLogger};
};

// A named function of its own, so that the test can look for its name in the line that the macro
// takes from the enclosing function.
void LogFromHere() { SHELL_LOG_WARN << "warned " << 7; }

}  // namespace

TEST_F(ShellCore, ImportsAnswerOnlyWhileSetAndOnlyTheirInterface)
{
    // Needs a store in which no more than the logger is set, as SetUp leaves it.
    EXPECT_FALSE(shellcore::Strings()) << "never set";
    EXPECT_FALSE(shellcore::NewCollection());
    EXPECT_FALSE(shellcore::AppConfig());
    shellcore::SetImport("StringFactory", qvltest::ProxyOf(svctest::Strings().Get()).Get());
    ASSERT_TRUE(shellcore::Strings());
    // The name is set here, so the look-up passes the IsSet test and the null comes from the
    // interface not matching.
    EXPECT_FALSE(shellcore::Import<qvl::IVariantFactory>("StringFactory")) << "not its interface";
    shellcore::SetImport("StringFactory", nullptr);
    EXPECT_FALSE(shellcore::Strings()) << "taken away";

    // Set once more so that ReleaseImports has an import to take away.
    shellcore::SetImport("StringFactory", qvltest::ProxyOf(svctest::Strings().Get()).Get());
    shellcore::ReleaseImports();
    EXPECT_FALSE(shellcore::Strings()) << "released";
    EXPECT_FALSE(shellcore::ImportCollection("ViewLayersFactories"));
}

TEST_F(ShellCore, LinesCarryTheHostsIdentityAsTheirSource)
{
    LogFromHere();
    SHELL_SCOPE_LOG(qvl::LOG_DEBUG, "CScope::Method") << "scoped";
    ASSERT_EQ(logger->entries.size(), 2u);
    EXPECT_EQ(logger->entries[0].source, "com.velquor.test.Host/1.0");
    EXPECT_EQ(logger->entries[0].channel, "Main");
    EXPECT_EQ(logger->entries[0].level, qvl::LOG_WARN);
    EXPECT_EQ(logger->entries[0].message, "warned 7");
    EXPECT_NE(logger->entries[0].function.find("LogFromHere"), std::string::npos) << logger->entries[0].function;
    EXPECT_EQ(logger->entries[1].function, "CScope::Method");
    EXPECT_EQ(logger->entries[1].source, "com.velquor.test.Host/1.0");

    shellcore::SetImport("Logger", nullptr);
    LogFromHere();
    EXPECT_EQ(logger->entries.size(), 2u) << "no logger, no line";
}

TEST_F(ShellCore, TimerWritesAsTheHostsTimer)
{
    {
        // The inner block ends the timer's life before the checks: Checkpoint writes the first
        // entry and the destructor the second.
        shellcore::CPerfTimer timer("Block");
        timer.Checkpoint("half");
    }
    ASSERT_EQ(logger->entries.size(), 2u);
    EXPECT_EQ(logger->entries[0].channel, "Performance");
    EXPECT_EQ(logger->entries[0].function, "qvl::internal::HPFTimer<class CHost>::Checkpoint");
    // rfind with position 0 matches at the start of the text or not at all; the measured time
    // after the bracket differs from run to run and is left out.
    EXPECT_EQ(logger->entries[0].message.rfind("Performance checkpoint \"half\" for block [Block] : [", 0), 0u);
    EXPECT_EQ(logger->entries[1].function, "qvl::internal::HPFTimer<class CHost>::~HPFTimer");
    EXPECT_EQ(logger->entries[1].message.rfind("Executed [Block] in [", 0), 0u);
    EXPECT_NE(logger->entries[1].message.find("from \"half\"  checkpoint)"), std::string::npos)
        << logger->entries[1].message;
}

// Starts and ends without an application, so it leaves nothing behind for other tests.
TEST(ShellHost, TheHostIsTakenBackOnlyByItself)
{
    EXPECT_FALSE(shellcore::Application());
    Ref<shelltest::CHostDouble> one(new shelltest::CHostDouble), other(new shelltest::CHostDouble);
    shellcore::SetApplication(one.Get());
    shellcore::ClearApplication(other.Get());
    EXPECT_EQ(shellcore::Application().Get(), one.Get()) << "another host takes nothing back";
    {
        // The scope puts its host in place of the current one and restores that one when the block
        // ends.
        shelltest::HostScope scope(other.Get());
        EXPECT_EQ(shellcore::Application().Get(), other.Get());
    }
    EXPECT_EQ(shellcore::Application().Get(), one.Get()) << "the host before comes back";
    shellcore::ClearApplication(one.Get());
    EXPECT_FALSE(shellcore::Application());
}
