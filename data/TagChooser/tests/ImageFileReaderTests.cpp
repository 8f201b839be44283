// The per-frame metadata of image sets, read file by file through the image
// utilities and kept until the reader is reset.
#include "ChooserDoubles.h"

#include <PictureKit/IPictureKit.h>

#include <gtest/gtest.h>

#include <map>

using testing_support::EntriesOf;
using testing_support::MapOf;

namespace {

// The image utilities as far as the reader uses them: a map per file, a
// failure for "broken", nothing for "bare"; every read is counted.
class CPictureKitDouble : public PictureKit::IPictureKit, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CPictureKitDouble)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<PictureKit::IPictureKit>(PictureKit::IPictureKit::IID(), this),
                                    qvl::QueryPart<PictureKit::IPictureKit>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<PictureKit::IPictureKit>(qvl::IObjectBase::IID(), this)});
    }
    // The reader needs ReadImageMetadata only; the other methods answer -2, the value of
    // STATUS_NOT_IMPLEMENTED.
    int ReadImage(const char*, qvl::IImage**, int, int) override { return -2; }
    int ReadSideBySideImage(const char*, qvl::IImage**, qvl::IImage**, int, int) override { return -2; }
    int WriteImage(const char*, qvl::IConstImage*, int) override { return -2; }
    int WriteSideBySideImage(const char*, qvl::IConstImage*, qvl::IConstImage*, int) override { return -2; }
    int ConvertImage(int, int, qvl::IImage*) override { return -2; }
    int WriteImageMetadata(const char*, qvl::ISimpleMap*) override { return -2; }
    int ReadImageMetadata(const char* path, qvl::ISimpleMap** out) override
    {
        // Counted before the outcome is decided, so failed reads are included.
        ++reads[path];
        const std::string name = path;
        // A code the reader never produces itself, so finding it in a result shows that the kit's
        // failure was passed on.
        if (name == "broken")
            return -9;
        *out = name == "bare" ? nullptr : MapOf({{"File", name}}).Detach();
        return 0;
    }
    std::map<std::string, int> reads;
};

// The selector is shared between tests, hence the import is set before each one and released after
// it. The kit double is new each time, so its read counts start from nothing.
class ImageSets : public ::testing::Test {
protected:
    void SetUp() override
    {
        CTagChooser::GetInstance(&m_chooser);
        m_chooser->SetImport("ImageUtils", qvltest::ProxyOf(m_kit.Get()).Get());
    }
    void TearDown() override { m_chooser->ReleaseImports(); }
    qvl::Ref<vk::IMetadataReader1> ReaderOver(const std::vector<std::string>& files)
    {
        qvl::Ref<qvl::CollectionFactory> collections;
        qvl::CollectionFactory::GetInstance(&collections);
        qvl::Ref<qvl::ICollection> list;
        collections->CreateCollection(list.OutParam());
        for (const std::string& file : files)
            list->Add(qvl::Ref<qvl::IString>::Adopt(qvl::String::Create(file)).Get());
        qvl::Ref<vk::IMetadataReader1> reader;
        EXPECT_EQ(m_chooser->CreateReaderForFileSet(list.Get(), reader.OutParam()), 0);
        // Every use of this helper also checks a null out: -4 here, not the -7 of the reader's own
        // precondition checks.
        EXPECT_EQ(m_chooser->CreateReaderForFileSet(list.Get(), nullptr), -4);
        return reader;
    }
    // Tells three outcomes apart: the file name from the map, "none" for success without a map,
    // and "failed" for a negative result. A successful call also moves the reader's index on.
    std::string Frame(vk::IMetadataReader1* reader, int* result = nullptr)
    {
        qvl::Ref<qvl::ISimpleMap> map;
        const int got = reader->GetFrameMetadata(map.OutParam());
        if (result != nullptr)
            *result = got;
        return map ? EntriesOf(map.Get())["File"] : std::string(got < 0 ? "failed" : "none");
    }
    int Index(vk::IMetadataReader1* reader)
    {
        // A value no test sets, so an index that was not written cannot pass for a real one; -1
        // would not do, as it is used below.
        int index = -100;
        reader->GetFrameIndex(&index);
        return index;
    }

    qvl::Ref<CPictureKitDouble> m_kit{new CPictureKitDouble()};
    qvl::Ref<CTagChooser> m_chooser;
};

}  // namespace

// Three reads move the index from 0 to 3, one past the last file, without an error. Going back to
// frame 1 is served from the cache, so f1 stays at one read until Open forgets the maps and makes
// it two.
TEST_F(ImageSets, FramesAreReadOnceAndCachedUntilReset)
{
    qvl::Ref<vk::IMetadataReader1> reader = ReaderOver({"f0", "f1", "f2"});
    EXPECT_EQ(reader->Open(), 0);
    EXPECT_EQ(Frame(reader.Get()), "f0");
    EXPECT_EQ(Frame(reader.Get()), "f1");
    EXPECT_EQ(Frame(reader.Get()), "f2");
    EXPECT_EQ(Index(reader.Get()), 3);
    EXPECT_EQ(reader->SetFrameIndex(1), 0);
    EXPECT_EQ(Frame(reader.Get()), "f1");
    EXPECT_EQ(m_kit->reads["f1"], 1);
    EXPECT_EQ(reader->Open(), 0);
    EXPECT_EQ(Index(reader.Get()), 0);
    EXPECT_EQ(reader->SetFrameIndex(1), 0);
    EXPECT_EQ(Frame(reader.Get()), "f1");
    EXPECT_EQ(m_kit->reads["f1"], 2);
    // Filled at first, so that the null below has to come from the call.
    qvl::Ref<qvl::ISimpleMap> movie = testing_support::NewSimpleMap();
    EXPECT_EQ(reader->GetMovieMetadata(movie.OutParam()), 0);
    EXPECT_FALSE(movie);
    EXPECT_EQ(reader->GetMovieMetadata(nullptr), -7);
    EXPECT_EQ(reader->GetFrameIndex(nullptr), -7);
    EXPECT_EQ(reader->Reserved(), -11);
}

// "bare" succeeds without a map and moves the index from 0 to 1; "broken" fails with -9 and leaves
// it at 1.
TEST_F(ImageSets, FilesWithoutMapsAreReadAgainAndFailuresKeepTheIndex)
{
    qvl::Ref<vk::IMetadataReader1> reader = ReaderOver({"bare", "broken", "f2"});
    int result = 1;
    EXPECT_EQ(Frame(reader.Get(), &result), "none");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Index(reader.Get()), 1);
    EXPECT_EQ(Frame(reader.Get(), &result), "failed");
    EXPECT_EQ(result, -9);
    EXPECT_EQ(Index(reader.Get()), 1);
    EXPECT_EQ(reader->SetFrameIndex(0), 0);
    Frame(reader.Get());
    // The null map of the first visit was no cache hit, so the second visit reads the file again.
    EXPECT_EQ(m_kit->reads["bare"], 2);
    // The collection refuses an index outside it, a negative one as well,
    // with its own check line.
    for (int outside : {3, -1}) {
        // With three files, 3 is the first index past the end. Setting it succeeds, since the
        // index is checked only when a frame is read.
        EXPECT_EQ(reader->SetFrameIndex(outside), 0);
        // The captured line shows that the collection was really asked: the reader's own return of
        // STATUS_FAIL prints nothing.
        testing::internal::CaptureStdout();
        EXPECT_EQ(Frame(reader.Get(), &result), "failed");
        EXPECT_NE(testing::internal::GetCapturedStdout().find("QVL_RETURN_FAIL_IF"), std::string::npos) << outside;
        EXPECT_EQ(result, -1);
        EXPECT_EQ(Index(reader.Get()), outside);
    }
    // The reader stays usable after the failures, and frame 2 can be read although frame 1 never
    // gave a map.
    EXPECT_EQ(reader->SetFrameIndex(2), 0);
    EXPECT_EQ(Frame(reader.Get()), "f2");
    // In an empty set even the starting index 0 is outside.
    EXPECT_EQ(Frame(ReaderOver({}).Get(), &result), "failed");
}
