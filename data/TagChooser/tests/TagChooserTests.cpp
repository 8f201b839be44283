// Which provider reads a movie's metadata and which one writes it.
#include "ChooserDoubles.h"

#include <gtest/gtest.h>

using choosertest::Calls;
using choosertest::CProvider;
using Strings = std::vector<std::string>;

namespace {

// Runs the selector over doubles that log their calls as "name.has", "name.read" and "name.write".
// A double answers 7 when asked for a reader, so a 7 from Read() shows that a provider was reached
// and its answer passed on unchanged.
class Selector : public ::testing::Test {
protected:
    void SetUp() override { CTagChooser::GetInstance(&m_chooser); }
    void TearDown() override { m_chooser->ReleaseImports(); }
    int Read()
    {
        vk::IMetadataReader1* reader = nullptr;
        return m_chooser->CreateReader("/movies/stone.mp4", &reader);
    }
    int Write()
    {
        vk::IMetadataWriter3* writer = nullptr;
        return m_chooser->CreateWriter("/movies/stone.mp4", &writer);
    }
    // "has" is what the double reports about the movie, hasResult the return code of that query,
    // and writerResult what it answers when asked for a writer.
    qvl::Ref<qvl::IObject> Provider(const char* name, bool has, int hasResult = 0, int writerResult = 0)
    {
        return qvl::Ref<qvl::IObject>(new CProvider(name, has, hasResult, writerResult));
    }

    qvl::Ref<CTagChooser> m_chooser;
};

}  // namespace

// Both internal providers are asked, in collection order, before one is picked: quobe (0), then
// track (-50), and track reads. The side provider weighs -50 as well but is not even asked,
// because the internal pass found something.
TEST_F(Selector, InternalProvidersAreAskedFirstAndTheLowestWeightReads)
{
    auto side = Provider("side", true), track = Provider("track", true), quobe = Provider("quobe", true);
    choosertest::WireProviders(
        m_chooser.Get(),
        {{side.Get(), "srt", "-50"}, {quobe.Get(), "internal", "0"}, {track.Get(), "internal", "-50"}});
    EXPECT_EQ(Read(), 7);
    EXPECT_EQ(Calls(), (Strings{"quobe.has", "track.has", "track.read"}));
}

// The second pass runs when no internal provider reports metadata. If that pass finds nothing
// either, the selector answers -1 and no reader is requested.
TEST_F(Selector, OtherFormatsReadOnlyWhenNothingIsInside)
{
    auto side = Provider("side", true), track = Provider("track", false), quobe = Provider("quobe", false);
    choosertest::WireProviders(
        m_chooser.Get(),
        {{track.Get(), "internal", "-50"}, {quobe.Get(), "internal", "0"}, {side.Get(), "srt", "-50"}});
    EXPECT_EQ(Read(), 7);
    EXPECT_EQ(Calls(), (Strings{"track.has", "quobe.has", "side.has", "side.read"}));
    static_cast<CProvider*>(side.Get())->has = false;
    // The log runs on from one read to the next; without this the four calls of the first read
    // would stand before the new ones.
    Calls().clear();
    EXPECT_EQ(Read(), -1);
    EXPECT_EQ(Calls(), (Strings{"track.has", "quobe.has", "side.has"}));
}

// Blanks before the number are skipped and what follows it is ignored; a text without digits
// counts as 0. A missing weight counts as 100, not 0, so such a provider ranks behind one with an
// unreadable weight.
TEST_F(Selector, WeightsReadAsAtolAndTiesKeepTheOrder)
{
    EXPECT_EQ(CTagChooser::WeightOf("abc"), 0);
    EXPECT_EQ(CTagChooser::WeightOf(" 7x"), 7);
    EXPECT_EQ(CTagChooser::WeightOf("-50"), -50);
    EXPECT_EQ(CTagChooser::WeightOf(nullptr), 100);
    auto a = Provider("a", true), b = Provider("b", true), c = Provider("c", true), d = Provider("d", true);
    // The missing weight and "100" tie, and the provider listed first reads.
    choosertest::WireProviders(m_chooser.Get(), {{a.Get(), "internal", nullptr}, {b.Get(), "internal", "100"}});
    EXPECT_EQ(Read(), 7);
    EXPECT_EQ(Calls().back(), "a.read");
    // Second pass: ascending format, then collection order.
    choosertest::WireProviders(m_chooser.Get(), {{a.Get(), "zz", "1"}, {b.Get(), "aa", "1"}, {c.Get(), "aa", "1"}});
    // All three weigh 1. Provider a is listed first, but "zz" sorts after "aa", so b and c are
    // asked before it, and b, the first one asked, wins the tie.
    EXPECT_EQ(Read(), 7);
    EXPECT_EQ(Calls(), (Strings{"b.has", "c.has", "a.has", "b.read"}));
    // The weights are 7 and 0, so d reads although it is listed second.
    choosertest::WireProviders(m_chooser.Get(), {{c.Get(), "x", " 7x"}, {d.Get(), "x", "abc"}});
    EXPECT_EQ(Read(), 7);
    EXPECT_EQ(Calls().back(), "d.read");
}

// An error during a pass becomes the answer even when an earlier provider has already reported
// metadata: good is asked first and has some, yet Read() gives the -9 of the provider after it. An
// entry without an object ends the pass with -1.
TEST_F(Selector, FailuresEndTheScanOfTheirPass)
{
    auto good = Provider("good", true), failing = Provider("failing", true, -9), side = Provider("side", true);
    choosertest::WireProviders(m_chooser.Get(), {{good.Get(), "internal", "0"}, {failing.Get(), "internal", "5"}});
    EXPECT_EQ(Read(), -9);
    choosertest::WireProviders(m_chooser.Get(), {{good.Get(), "internal", "0"}, {nullptr, "internal", "5"}});
    EXPECT_EQ(Read(), -1);
    // A broken provider of the second pass does not matter when the first
    // pass found one.
    choosertest::WireProviders(m_chooser.Get(), {{good.Get(), "internal", "0"}, {nullptr, "srt", "5"}});
    EXPECT_EQ(Read(), 7);
    // A provider without HasMetadata is never chosen for reading.
    qvl::Ref<qvl::IObject> old(new CProvider("old", true, 0, 0, false));
    // At -100 the old provider would win if it counted. It leaves no call in the log, the internal
    // pass ends empty, and the side provider reads.
    choosertest::WireProviders(m_chooser.Get(), {{old.Get(), "internal", "-100"}, {side.Get(), "srt", "0"}});
    EXPECT_EQ(Read(), 7);
    EXPECT_EQ(Calls(), (Strings{"side.has", "side.read"}));
    choosertest::WireProviders(m_chooser.Get(), {});
    EXPECT_EQ(Read(), -1);
    EXPECT_EQ(Write(), -1);
}

// Writing asks no provider whether it has metadata: the log holds the single write. Position among
// the internal entries decides, and other formats are passed over even when they come first.
TEST_F(Selector, WritesGoToTheFirstInternalProviderWhateverItsWeight)
{
    auto track = Provider("track", false), quobe = Provider("quobe", true, 0, -2), side = Provider("side", true);
    // In the first case track gets the write at weight 50 although quobe weighs -50. In the second
    // the "srt" entry is skipped and quobe, the first internal one, answers -2.
    const struct {
        std::vector<choosertest::Entry> providers;
        int result;
        Strings calls;
    } cases[] = {
        {{{track.Get(), "internal", "50"}, {side.Get(), "srt", "-50"}, {quobe.Get(), "internal", "-50"}},
         0,
         {"track.write"}},
        // A read-only provider listed first keeps the writes: its answer
        // stands and the next one is not tried.
        {{{side.Get(), "srt", "-50"}, {quobe.Get(), "internal", "0"}, {track.Get(), "internal", "-50"}},
         -2,
         {"quobe.write"}},
    };
    for (const auto& c : cases) {
        Calls().clear();
        choosertest::WireProviders(m_chooser.Get(), c.providers);
        EXPECT_EQ(Write(), c.result);
        EXPECT_EQ(Calls(), c.calls);
    }
    // A failing writer's answer stands too.
    auto broken = Provider("broken", false, 0, -4);
    choosertest::WireProviders(m_chooser.Get(), {{broken.Get(), "internal", "60"}, {track.Get(), "internal", "-50"}});
    EXPECT_EQ(Write(), -4);
}

// Versions 1.0 and 1.2 of the factory interface are answered while 1.1, between them, is refused
// with -3, so support for a later version does not imply the earlier ones.
TEST_F(Selector, AnswersOnlyItsOwnIdentifiers)
{
    void* part = nullptr;
    for (const char* id : {"com.velquor.vk.IMetadataFactory/1.0", "com.velquor.vk.IMetadataFactory/1.2",
                           "com.velquor.general.qvl.IImportsContainer/1.0"}) {
        ASSERT_EQ(m_chooser->QueryInterface(id, &part), 0) << id;
        // A successful query hands out a counted reference, which has to be given back here.
        static_cast<qvl::IObjectBase*>(part)->Release();
    }
    EXPECT_EQ(m_chooser->QueryInterface("com.velquor.vk.IMetadataFactory/1.1", &part), -3);
    // Set to true beforehand to show that the refused HasMetadata call leaves the caller's
    // variable untouched.
    bool has = true;
    EXPECT_EQ(m_chooser->HasMetadata("x.mp4", &has), -2);
    EXPECT_TRUE(has);
    EXPECT_EQ(m_chooser->Reserved(), -2);
}
