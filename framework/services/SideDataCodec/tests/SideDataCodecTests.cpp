// The "exd1" container, loaded by name the way the image utilities load it,
// over blocks that python3's struct.pack makes at test time.
#include <vk/IExDataSerializer.h>

#include <ScratchFolder.h>
#include <ShellAndFiles.h>
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

using qvltest::Env;

// Loads the shared library and looks up its maker function. If either step fails Make() gives
// null, which the fixture's SetUp turns into a test failure. The containers' code lives in the
// library, so they must all be released before this object closes it.
class Library {
public:
    Library()
    {
        const std::string path = Env("QVL_BIN_DIR") + "/libSideDataCodec.so";
        // RTLD_NOW resolves the library's undefined functions at load time, so a missing one fails
        // here and not in the middle of a test.
        m_handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (m_handle != nullptr)
            m_make = reinterpret_cast<MakeExDataSerializerFn>(dlsym(m_handle, kMakeExDataSerializerName));
    }
    ~Library()
    {
        if (m_handle != nullptr)
            dlclose(m_handle);
    }
    MakeExDataSerializerFn Make() const { return m_make; }

private:
    void* m_handle = nullptr;
    MakeExDataSerializerFn m_make = nullptr;
};

// Holds one reference, as a caller of the plain interface does.
struct Container {
    // The maker returns an object with a count of 0; this AddRef makes it 1, and the Release in
    // the destructor then deletes it. Copying a Container would add no reference, so Make builds
    // each one straight into the caller's variable.
    explicit Container(IExDataSerializer* p) : object(p)
    {
        if (object != nullptr)
            object->AddRef();
    }
    ~Container()
    {
        if (object != nullptr)
            object->Release();
    }
    IExDataSerializer* operator->() const { return object; }
    IExDataSerializer* object;
};

// The library and the folder of blocks are made once for the whole suite and shared through the
// static members. Tests only read the made blocks, and each test makes its own containers.
class ExDataTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_library = new Library();
        s_scratch = std::make_unique<qvltest::ScratchFolder>("exd1-blocks");
        s_dir = s_scratch->String();
        // True only if the script ended with status 0. The result is kept and asserted in SetUp,
        // so that each test reports a failed run instead of working on missing blocks.
        s_made = std::system(
                     ("python3 '" + Env("QVL_TEST_DATA") + "/tests/exd1_blocks.py' make '" + s_dir + "'").c_str()) == 0;
    }
    static void TearDownTestSuite()
    {
        delete s_library;
        s_library = nullptr;
        s_scratch.reset();
    }
    void SetUp() override
    {
        ASSERT_NE(s_library->Make(), nullptr) << dlerror();
        ASSERT_TRUE(s_made);
    }
    Container Make() { return Container(s_library->Make()()); }
    // A file that cannot be opened gives an empty vector, which Parse refuses as shorter than the
    // 16-byte header.
    static Bytes Block(const std::string& name)
    {
        std::ifstream in(s_dir + "/" + name + ".exd1", std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Asks for the size first, then writes into a buffer of exactly that size, so the result can
    // be compared byte for byte.
    static Bytes Written(IExDataSerializer* c)
    {
        uint32_t size = 0;
        EXPECT_TRUE(c->Write(nullptr, &size));
        Bytes out(size);
        uint32_t length = size;
        EXPECT_TRUE(c->Write(out.data(), &length));
        return out;
    }

    static Library* s_library;
    static std::unique_ptr<qvltest::ScratchFolder> s_scratch;
    static std::string s_dir;
    static bool s_made;
};
Library* ExDataTest::s_library = nullptr;
std::unique_ptr<qvltest::ScratchFolder> ExDataTest::s_scratch;
std::string ExDataTest::s_dir;
bool ExDataTest::s_made = false;

TEST_F(ExDataTest, VersionAndEmptyContainer)
{
    Container c = Make();
    EXPECT_EQ(c->GetVersion(), kExDataSerializerVersion);
    EXPECT_EQ(c->GetCount(), 0u);
    const Bytes block = Written(c.object);
    // Four little-endian words: total size 16, the magic, 0 entries and format 1.
    const Bytes header = {16, 0, 0, 0, 'e', 'x', 'd', '1', 0, 0, 0, 0, 1, 0, 0, 0};
    EXPECT_EQ(block, header);
    // Nothing was parsed, so there is no block to copy.
    EXPECT_FALSE(c->TakeOwnership());
}

TEST_F(ExDataTest, ReadsEveryTypeOfPythonBlock)
{
    Bytes block = Block("valid");
    Container c = Make();
    ASSERT_TRUE(c->Parse(block.data(), static_cast<uint32_t>(block.size())));
    EXPECT_EQ(c->GetCount(), 10u);
    int32_t i = 0;
    EXPECT_TRUE(c->GetIntType1(1, &i));
    EXPECT_EQ(i, -42);
    EXPECT_TRUE(c->GetIntType2(2, &i));
    EXPECT_EQ(i, 7);
    float f = 0;
    EXPECT_TRUE(c->GetFloat(3, &f));
    EXPECT_EQ(f, 1.5f);
    double d = 0;
    EXPECT_TRUE(c->GetDouble(4, &d));
    EXPECT_EQ(d, 0.1);
    const char* text = nullptr;
    EXPECT_TRUE(c->GetString(5, &text));
    EXPECT_STREQ(text, "R&D <stone>");
    uint8_t b24[24];
    EXPECT_TRUE(c->GetBlock24(6, b24));
    // The last byte of the 24 shows that the full width was copied; m[7] below does the same for
    // the 64-byte block.
    EXPECT_EQ(b24[23], 23);
    double m[8];
    EXPECT_TRUE(c->GetBlock64(7, m));
    EXPECT_EQ(m[7], 7.0);
    uint8_t b16[16];
    EXPECT_TRUE(c->GetBlock16(9, b16));
    EXPECT_EQ(b16[0], 100);
    const void* raw = nullptr;
    uint32_t size = 0;
    EXPECT_TRUE(c->GetBytes(10, &raw, &size));
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(static_cast<const uint8_t*>(raw)[1], 0xff);
    // Code 8 has no typed getter; the generic one reads it.
    EXPECT_TRUE(c->GetData(11, 8, &raw, &size));
    EXPECT_EQ(size, 2u);

    // Writing back what was read gives the same bytes.
    EXPECT_EQ(Written(c.object), block);
    // Listed in ascending id order, 1 to 7 and then 9, 10 and 11. Id 10 really has type 0, so a 0
    // from GetTypeAt does not by itself mean an index out of range.
    const uint32_t types[] = {1, 2, 3, 4, 5, 6, 7, 9, 0, 8};
    for (uint32_t k = 0; k < c->GetCount(); ++k)
        EXPECT_EQ(c->GetTypeAt(k), types[k]) << k;
}

TEST_F(ExDataTest, WrongTypeFailsAndLeavesOutput)
{
    Bytes block = Block("valid");
    Container c = Make();
    ASSERT_TRUE(c->Parse(block.data(), static_cast<uint32_t>(block.size())));
    int32_t i = 1234;
    EXPECT_FALSE(c->GetIntType2(1, &i));
    // Entry 3 is a float, as wide as an integer, so only the type check can refuse it. Id 99 below
    // does not exist at all.
    EXPECT_FALSE(c->GetIntType1(3, &i));
    EXPECT_FALSE(c->GetIntType1(99, &i));
    EXPECT_EQ(i, 1234);
    const char* text = "untouched";
    EXPECT_FALSE(c->GetString(10, &text));
    EXPECT_STREQ(text, "untouched");
}

TEST_F(ExDataTest, AcceptedOddities)
{
    struct Case {
        const char* name;
        // Parse does not compare the format word at byte 12, and entries may share data. Entries
        // with the same id collapse into one because the index is a map, which is why duplicate_id
        // counts 1.
        uint32_t count;
    } cases[] = {{"version_7", 2}, {"duplicate_id", 1}, {"shared_data", 2}, {"empty", 0}};
    for (const Case& k : cases) {
        Bytes block = Block(k.name);
        Container c = Make();
        EXPECT_TRUE(c->Parse(block.data(), static_cast<uint32_t>(block.size()))) << k.name;
        EXPECT_EQ(c->GetCount(), k.count) << k.name;
    }
    Bytes dup = Block("duplicate_id");
    Container c = Make();
    ASSERT_TRUE(c->Parse(dup.data(), static_cast<uint32_t>(dup.size())));
    int32_t i = 0;
    EXPECT_TRUE(c->GetIntType1(7, &i));
    EXPECT_EQ(i, 2) << "the later entry wins";
}

TEST_F(ExDataTest, RefusedBlocksLeaveContainerAsItWas)
{
    const char* refused[] = {"bad_short",      "bad_size_field", "bad_magic",    "bad_table",
                             "bad_huge_count", "bad_zero_size",  "bad_past_end", "bad_offset_wrap"};
    Bytes good = Block("duplicate_id");
    for (const char* name : refused) {
        Container c = Make();
        ASSERT_TRUE(c->Parse(good.data(), static_cast<uint32_t>(good.size())));
        // Adds a set value beside the parsed one, so the comparison covers both maps; this is also
        // where the count of 2 comes from.
        ASSERT_TRUE(c->SetString(40, "kept"));
        const Bytes before = Written(c.object);
        Bytes block = Block(name);
        EXPECT_FALSE(c->Parse(block.data(), static_cast<uint32_t>(block.size()))) << name;
        EXPECT_EQ(Written(c.object), before) << name;
        EXPECT_EQ(c->GetCount(), 2u) << name;
    }
    Container c = Make();
    // The length would be enough for a header, so it is the null pointer that is refused.
    EXPECT_FALSE(c->Parse(nullptr, 16));
}

TEST_F(ExDataTest, GettersStayInsideShortEntries)
{
    Bytes block = Block("short_int");
    Container c = Make();
    ASSERT_TRUE(c->Parse(block.data(), static_cast<uint32_t>(block.size())));
    int32_t i = 5;
    // The type matches, but CopyValue wants 4 bytes and finds 2.
    EXPECT_FALSE(c->GetIntType1(1, &i)) << "two bytes are not an integer";
    double d = 5;
    EXPECT_FALSE(c->GetDouble(2, &d));
    uint8_t m[64] = {};
    EXPECT_FALSE(c->GetBlock64(3, m));
    EXPECT_EQ(i, 5);
    EXPECT_EQ(d, 5);

    Bytes text = Block("unterminated");
    Container t = Make();
    ASSERT_TRUE(t->Parse(text.data(), static_cast<uint32_t>(text.size())));
    const char* out = nullptr;
    EXPECT_FALSE(t->GetString(5, &out));
    // The same refusal for a text set through the generic setter.
    ASSERT_TRUE(t->SetData(6, EXDATA_STRING, "xyz", 3));
    // The three bytes hold no zero, so there is no end of text inside the entry and out stays as
    // it was.
    EXPECT_FALSE(t->GetString(6, &out));
    ASSERT_TRUE(t->SetData(7, EXDATA_INT1, "xy", 2));
    EXPECT_FALSE(t->GetIntType1(7, &i));
}

TEST_F(ExDataTest, ReparseReplacesTheOldBlock)
{
    // Both blocks stay in scope, so the first can be overwritten below: a read through a leftover
    // entry would then meet 0xEE bytes.
    Bytes first = Block("valid");
    Bytes second = Block("duplicate_id");
    Container c = Make();
    ASSERT_TRUE(c->Parse(first.data(), static_cast<uint32_t>(first.size())));
    ASSERT_TRUE(c->Parse(second.data(), static_cast<uint32_t>(second.size())));
    // The first block may be gone by now: none of its entries may remain.
    std::fill(first.begin(), first.end(), 0xEE);
    EXPECT_EQ(c->GetCount(), 1u);
    EXPECT_FALSE(c->HasId(5));
    int32_t i = 0;
    EXPECT_TRUE(c->GetIntType1(7, &i));
    EXPECT_EQ(i, 2);
    // 16 for the header, 16 for one table entry and 4 for the integer. Only the surviving
    // duplicate is written, so the result is smaller than the block that was parsed.
    EXPECT_EQ(Written(c.object).size(), 36u);
}

TEST_F(ExDataTest, SetValuesAndWriteOrder)
{
    Container c = Make();
    ASSERT_TRUE(c->SetIntType1(5, 42));
    // Header: size 36, magic, 1 entry, format 1. Table entry: id 5, type 1, size 4, data at 32,
    // which is 16 + 16. Then the value 42.
    const Bytes one = {36, 0, 0, 0, 'e', 'x', 'd', '1', 1, 0, 0,  0, 1, 0, 0,  0, 5, 0,
                       0,  0, 1, 0, 0,   0,   4,   0,   0, 0, 32, 0, 0, 0, 42, 0, 0, 0};
    EXPECT_EQ(Written(c.object), one);

    EXPECT_TRUE(c->SetString(8, ""));
    const void* data = nullptr;
    uint32_t size = 0;
    EXPECT_TRUE(c->GetData(8, EXDATA_STRING, &data, &size));
    // The one byte is the terminator. The refusals below are for values with no bytes or no
    // pointer.
    EXPECT_EQ(size, 1u);
    EXPECT_FALSE(c->SetBytes(9, "x", 0));
    EXPECT_FALSE(c->SetBytes(9, nullptr, 4));
    EXPECT_FALSE(c->SetString(9, nullptr));

    // Parsed entries first, then set ones, each ascending.
    Bytes block = Block("version_7");
    Container p = Make();
    // Set in the order 9, 3 and before Parse, to show that set values outlive a parse that does
    // not use their ids and that they are listed by id, not by time of setting. Ids 1 and 2 come
    // from the block.
    ASSERT_TRUE(p->SetDouble(9, 1.0));
    ASSERT_TRUE(p->SetDouble(3, 2.0));
    ASSERT_TRUE(p->Parse(block.data(), static_cast<uint32_t>(block.size())));
    const uint32_t ids[] = {1, 2, 3, 9};
    ASSERT_EQ(p->GetCount(), 4u);
    for (uint32_t k = 0; k < 4; ++k)
        EXPECT_EQ(p->GetIdAt(k), ids[k]);

    // A set value replaces a parsed one of the same identifier.
    ASSERT_TRUE(p->SetFloat(1, 3.25f));
    float f = 0;
    EXPECT_TRUE(p->GetFloat(1, &f));
    EXPECT_EQ(f, 3.25f);
    int32_t i = 0;
    // The parsed integer under id 1 is gone, not merely hidden, so asking for the old type finds
    // nothing. The count stays 4 because the id moved from one map to the other.
    EXPECT_FALSE(p->GetIntType1(1, &i));
    EXPECT_EQ(p->GetCount(), 4u);
}

TEST_F(ExDataTest, WriteIntoLargerBufferAndTooSmallOne)
{
    Container c = Make();
    ASSERT_TRUE(c->SetIntType2(2, 7));
    ASSERT_TRUE(c->SetDouble(3, 2.5));
    ASSERT_TRUE(c->SetString(8, "gem"));
    // The block needs 16 + 3 * 16 + 4 + 8 + 4 = 80 bytes. The filler shows that byte 80 and what
    // follows are not part of it.
    Bytes buffer(200, 0xAB);
    uint32_t length = 200;
    EXPECT_TRUE(c->Write(buffer.data(), &length));
    // Write does not report the used size in this call; a caller with a larger buffer has to get
    // it from the null-buffer call.
    EXPECT_EQ(length, 200u);
    EXPECT_EQ(buffer[80], 0xAB) << "nothing past the block";
    const std::string file = s_dir + "/written.bin";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(buffer.data()), 80);
    EXPECT_EQ(std::system(("python3 '" + Env("QVL_TEST_DATA") + "/tests/exd1_blocks.py' check '" + file + "'").c_str()),
              0);

    // One byte less than needed. The whole buffer is compared, so even a header written before the
    // refusal would show.
    Bytes small(79, 0xCD);
    length = 79;
    EXPECT_FALSE(c->Write(small.data(), &length));
    EXPECT_EQ(small, Bytes(79, 0xCD));
}

TEST_F(ExDataTest, TakeOwnershipOutlivesCallerBlock)
{
    Bytes block = Block("valid");
    Container c = Make();
    ASSERT_TRUE(c->Parse(block.data(), static_cast<uint32_t>(block.size())));
    EXPECT_TRUE(c->IsExternal());
    ASSERT_TRUE(c->TakeOwnership());
    EXPECT_FALSE(c->IsExternal());
    // Taken before the block is zeroed, as the expected result of the Write below.
    const Bytes copy = block;
    std::fill(block.begin(), block.end(), 0);
    const char* text = nullptr;
    EXPECT_TRUE(c->GetString(5, &text));
    EXPECT_STREQ(text, "R&D <stone>");
    EXPECT_EQ(Written(c.object), copy);

    c->Clear();
    EXPECT_EQ(c->GetCount(), 0u);
    // Clear gives up the own copy as well, so the container is back in its initial state and has
    // no block to take over.
    EXPECT_TRUE(c->IsExternal());
    EXPECT_FALSE(c->TakeOwnership());
}

}  // namespace
