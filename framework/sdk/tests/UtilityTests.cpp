// Text helpers, base64 and Blowfish (checked against coreutils and
// pycryptodome), and the collection and user-data helpers.
#include "ReferenceProgram.h"

#include <qvl/utils/QVLCollectionUtils.h>
#include <qvl/utils/QVLUserDataUtils.h>
#include <qvl/utils/StringUtils.h>
#include <qvl/utils/TextEncoding.h>

#include <qvl/helpers/UserDataContainer.h>

#include <Collection.h>
#include <String.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

using namespace qvl;
using sdktest::Hex;
using sdktest::RunWithInput;

namespace {

std::string Unhex(const std::string& hex)
{
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

std::string RandomBytes(std::mt19937& random, size_t length)
{
    std::string bytes(length, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random() & 0xFF);
    return bytes;
}

// Runs a shell command with the given standard input; returns its output.
std::string RunCommand(const std::string& command, const std::string& input)
{
    return RunWithInput(command, input, "command failed: " + command);
}

std::string Encrypt(const std::string& key, const std::string& plain, int mode, BlowfishBlock chain = {})
{
    CBlowfish cipher(reinterpret_cast<const unsigned char*>(key.data()), key.size(), chain);
    std::string out(plain.size(), '\0');
    cipher.Encrypt(reinterpret_cast<const unsigned char*>(plain.data()), reinterpret_cast<unsigned char*>(&out[0]),
                   plain.size(), mode);
    return out;
}

// A text object whose text is null.
class CNoText : public IString, public ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CNoText)
    int QueryInterface(const char* id, void** out) override
    {
        return QueryFromTable(id, out, {QueryPart<IString>(IString::IID(), this)});
    }
    const char* GetString() override { return nullptr; }
    int GetLength() override { return 0; }
};

}  // namespace

TEST(TextHelpers, SplitStartsEndsWidenNarrow)
{
    struct Case {
        std::string text, delimiter;
        std::vector<std::string> pieces;
    } cases[] = {
        {"a,,b", ",", {"a", "", "b"}}, {"a,", ",", {"a", ""}},           {"", ",", {""}},
        {"abc", ",", {"abc"}},         {"a::b::", "::", {"a", "b", ""}}, {"abc", "", {"abc"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitString(c.text, c.delimiter), c.pieces) << c.text;

    EXPECT_TRUE(StartsWith("abc", ""));
    EXPECT_TRUE(EndsWith("abc", ""));
    EXPECT_FALSE(StartsWith("ab", "abc"));
    EXPECT_FALSE(EndsWith("ab", "abc"));
    EXPECT_TRUE(EndsWith("abc", "bc"));
    EXPECT_FALSE(StartsWith("abc", "bc"));

    std::string all;
    for (int c = 0; c < 256; ++c)
        all += static_cast<char>(c);
    const std::u16string wide = ToWideString(all);
    ASSERT_EQ(wide.size(), 256u);
    EXPECT_EQ(wide[0x41], u'A');
    EXPECT_EQ(wide[0xE9], char16_t(0xFFE9));
    EXPECT_EQ(ToNarrowString(wide), all);

    EXPECT_EQ(utils::ToStdString(nullptr), "");
    Ref<IString> text = Ref<IString>::Adopt(String::Create("hello"));
    EXPECT_EQ(utils::ToStdString(text.Get()), "hello");
    Ref<CNoText> none(new CNoText);
    EXPECT_EQ(utils::ToStdString(none.Get()), "");
}

TEST(TextHelpers, RandomStringsUseTheWholeAlphabet)
{
    std::srand(7);
    const std::string drawn = GenerateRandomString(4000);
    ASSERT_EQ(drawn.size(), 4000u);
    EXPECT_EQ(drawn.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyz"), std::string::npos);
    EXPECT_NE(drawn.find('z'), std::string::npos);
    EXPECT_NE(drawn.find('0'), std::string::npos);
    EXPECT_EQ(GenerateRandomString(0), "");
}

TEST(TextHelpers, ReplaceAllCollapsesRunsAndAlwaysEnds)
{
    struct Case {
        const char* text;
        const char* search;
        std::string replacement;
        const char* expected;
    } cases[] = {
        {"a///b", "//", "/", "a/b"},
        {"aaaa", "aa", "a", "a"},
        {"c:/data/x.jpg", "/", "\\", "c:\\data\\x.jpg"},
        {"vk://room/vk://x", "vk://", "", "room/x"},
        {"abc", "zz", "y", "abc"},
        // The replacement holds the search text: replaced once per occurrence.
        {"a.b.c", ".", "..", "a..b..c"},
        {"xx", "x", "axb", "axbaxb"},
        {"abc", "", "q", "abc"},
        // Taken up to its first NUL.
        {"a-b", "-", std::string("+\0tail", 6), "a+b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReplaceAll(c.text, c.search, c.replacement), c.expected) << c.text << " " << c.search;
}

TEST(Base64, MatchesCoreutilsBothWays)
{
    std::mt19937 random(11);
    for (size_t length : {0, 1, 2, 3, 4, 5, 6, 7, 57, 58, 59, 60, 1000, 4099}) {
        const std::string bytes = RandomBytes(random, length);
        const std::string ours = Base64Encode(bytes);
        EXPECT_EQ(ours, RunCommand("base64 -w0", bytes)) << length;
        EXPECT_EQ(Base64Decode(ours), bytes) << length;
        EXPECT_EQ(RunCommand("base64 -d", ours), bytes) << length;
    }
    EXPECT_EQ(Base64Encode(std::string("a")), "YQ==");
    EXPECT_EQ(Base64Encode(std::string("ab")), "YWI=");
    EXPECT_EQ(Base64Encode(std::string("abc")), "YWJj");
    // Decoding stops at the first character outside the alphabet.
    EXPECT_EQ(Base64Decode("YWJj\nYWJj"), "abc");
    EXPECT_EQ(Base64Decode("YWJjY"), "abc");
    EXPECT_EQ(Base64Decode("YWI=YWJj"), "ab");
}

TEST(Blowfish, PublishedVectors)
{
    struct Vector {
        const char* key;
        const char* plain;
        const char* cipher;
    } vectors[] = {
        // Eric Young's ECB test set.
        {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
        {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
        {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
        {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
        {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
        {"1111111111111111", "0123456789ABCDEF", "7D0CC630AFDA1EC7"},
        {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
        {"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
        {"0131D9619DC1376E", "5CD54CA83DEF57DA", "B1B8CC0B250F09A0"},
        // Variable key lengths (1 to 4 bytes of F0E1D2C3...).
        {"F0", "FEDCBA9876543210", "F9AD597C49DB005E"},
        {"F0E1", "FEDCBA9876543210", "E91D21C1D961A6D6"},
        {"F0E1D2", "FEDCBA9876543210", "E9C2B70A1BC65CF3"},
        {"F0E1D2C3", "FEDCBA9876543210", "BE1E639408640F05"},
    };
    for (const Vector& v : vectors) {
        const std::string key = Unhex(v.key), plain = Unhex(v.plain);
        EXPECT_EQ(Hex(Encrypt(key, plain, ECB)), v.cipher) << v.key;
        CBlowfish cipher(reinterpret_cast<const unsigned char*>(key.data()), key.size());
        std::string back = Unhex(v.cipher);
        cipher.Decrypt(reinterpret_cast<unsigned char*>(&back[0]), back.size(), ECB);
        EXPECT_EQ(Hex(back), v.plain);
    }
}

TEST(Blowfish, AgreesWithPycryptodomeInEveryMode)
{
    std::mt19937 random(5);
    struct Case {
        std::string mode, key, iv, plain;
        int ours;
    };
    std::vector<Case> cases;
    const char* modes[] = {"ECB", "CBC", "CFB"};
    for (int i = 0; i < 60; ++i) {
        Case c;
        c.ours = i % 3;
        c.mode = modes[c.ours];
        c.key = RandomBytes(random, 4 + i % 53);  // the reference takes 4 to 56 bytes
        c.iv = RandomBytes(random, 8);
        c.plain = RandomBytes(random, 8 * (1 + i % 9));
        cases.push_back(c);
    }
    std::string input;
    for (const Case& c : cases)
        input += c.mode + " " + Hex(c.key) + " " + Hex(c.iv) + " " + Hex(c.plain) + "\n";
    std::istringstream expected(
        RunCommand("/usr/bin/python3 " + std::string(std::getenv("QVL_TEST_DATA")) + "/blowfish_reference.py", input));
    for (const Case& c : cases) {
        std::string line;
        std::getline(expected, line);
        const unsigned char* iv = reinterpret_cast<const unsigned char*>(c.iv.data());
        const BlowfishBlock chain(uint32_t(iv[0]) << 24 | uint32_t(iv[1]) << 16 | uint32_t(iv[2]) << 8 | iv[3],
                                  uint32_t(iv[4]) << 24 | uint32_t(iv[5]) << 16 | uint32_t(iv[6]) << 8 | iv[7]);
        const std::string cipher = Encrypt(c.key, c.plain, c.ours, chain);
        EXPECT_EQ(Hex(cipher), line) << c.mode << " key length " << c.key.size();
        CBlowfish decipher(reinterpret_cast<const unsigned char*>(c.key.data()), c.key.size(), chain);
        std::string back(cipher.size(), '\0');
        decipher.Decrypt(reinterpret_cast<const unsigned char*>(cipher.data()),
                         reinterpret_cast<unsigned char*>(&back[0]), back.size(), c.ours);
        EXPECT_EQ(back, c.plain) << c.mode;
    }
}

TEST(Blowfish, RefusesBadLengths)
{
    EXPECT_THROW(CBlowfish(reinterpret_cast<const unsigned char*>(""), 0), std::invalid_argument);
    const std::string key = "key";
    CBlowfish cipher(reinterpret_cast<const unsigned char*>(key.data()), key.size());
    unsigned char buffer[16] = {1, 2, 3};
    EXPECT_THROW(cipher.Encrypt(buffer, 0), std::invalid_argument);
    EXPECT_THROW(cipher.Encrypt(buffer, 9), std::invalid_argument);
    EXPECT_THROW(cipher.Decrypt(buffer, 12), std::invalid_argument);
    unsigned char out[16] = {};
    cipher.Decrypt(buffer, out, 12);  // left untouched, nothing raised
    EXPECT_EQ(out[0], 0);
}

TEST(Blowfish, HexTextRoundTripKeepsInnerPadBytes)
{
    const std::string key = "secret";
    EXPECT_EQ(BlowfishEncryptToHex("12345678", key).size(), 16u);
    EXPECT_EQ(BlowfishEncryptToHex("123456789", key).size(), 32u);
    EXPECT_EQ(BlowfishEncryptToHex("1", key).size(), 16u);
    EXPECT_EQ(BlowfishEncryptToHex("", key), "");
    EXPECT_EQ(BlowfishEncryptToHex("x", ""), "");

    // "µ" is C2 B5 in UTF-8: inside the text it must survive.
    const std::string micro = "5 \xC2\xB5m steps \xC2\xB5";
    const std::string hex = BlowfishEncryptToHex(micro, key);
    EXPECT_EQ(BlowfishDecryptFromHex(hex, key), micro.substr(0, micro.size() - 1))
        << "a final 0xB5 cannot be told from padding";
    const std::string inner =
        "a\xB5"
        "b\xB5\xB5"
        "cdefgh";
    EXPECT_EQ(BlowfishDecryptFromHex(BlowfishEncryptToHex(inner, key), key), inner);

    std::string lower = hex;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(BlowfishDecryptFromHex(lower, key), BlowfishDecryptFromHex(hex, key));
    EXPECT_EQ(BlowfishDecryptFromHex(hex.substr(0, 15), key), "");
    EXPECT_EQ(BlowfishDecryptFromHex(hex + "0", key), "");
    EXPECT_EQ(BlowfishDecryptFromHex(BlowfishEncryptToHex(std::string("ab\0cd", 5), key), key), "ab");

    const std::string longKey(56, 'k');
    EXPECT_EQ(BlowfishEncryptToHex("text", longKey + "tail"), BlowfishEncryptToHex("text", longKey));
    EXPECT_EQ(BlowfishEncryptToHex("text", key), BlowfishEncryptToHex("text", key));
    // The padding byte and upper-case hex, as any other holder of the key
    // computes them.
    EXPECT_EQ(BlowfishEncryptToHex("text", key), Hex(Encrypt(key, "text\xB5\xB5\xB5\xB5", ECB)));
}

namespace {

class CUserDataHolder : public IUserDataContainer, public UserDataContainerImpl, public ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CUserDataHolder)
    QVL_IMPLEMENT_USER_DATA_CONTAINER()
    int QueryInterface(const char* id, void** out) override
    {
        return QueryFromTable(id, out,
                              {QueryPart<IUserDataContainer>(IUserDataContainer::IID(), this),
                               QueryPart<IUserDataContainer>(IObject::IID(), this),
                               QueryPart<IUserDataContainer>(IObjectBase::IID(), this)});
    }
};

class CFailingCollections : public ICollectionFactory, public ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CFailingCollections)
    int QueryInterface(const char* id, void** out) override
    {
        return QueryFromTable(id, out, {QueryPart<ICollectionFactory>(ICollectionFactory::IID(), this)});
    }
    int CreateCollection(ICollection**) override { return STATUS_OUT_OF_MEMORY; }
};

Ref<ICollection2> MakeCollection(std::initializer_list<IObject*> items)
{
    Ref<ICollection2> collection(new Collection);
    for (IObject* item : items)
        collection->Add(item);
    return collection;
}

}  // namespace

TEST(CollectionHelpers, DifferCompareMembershipOfTheFirstInTheSecond)
{
    Ref<IString> a = Ref<IString>::Adopt(String::Create("A"));
    Ref<IString> b = Ref<IString>::Adopt(String::Create("B"));
    Ref<ICollection2> ab = MakeCollection({a, b}), ba = MakeCollection({b, a});
    Ref<ICollection2> aa = MakeCollection({a, a}), justA = MakeCollection({a}), justB = MakeCollection({b});
    Ref<ICollection2> empty = MakeCollection({});
    EXPECT_FALSE(CollectionsDiffer(ab, ab));
    EXPECT_FALSE(CollectionsDiffer(ab, ba));
    // Repeated items are not counted: every item of the first is in the second.
    EXPECT_FALSE(CollectionsDiffer(aa, ab));
    EXPECT_TRUE(CollectionsDiffer(ab, aa));
    EXPECT_TRUE(CollectionsDiffer(justA, justB));
    EXPECT_TRUE(CollectionsDiffer(empty, nullptr));
    EXPECT_FALSE(CollectionsDiffer(nullptr, nullptr));
    EXPECT_TRUE(CollectionContains(ab, b));
    EXPECT_FALSE(CollectionContains(justA, b));
    EXPECT_FALSE(CollectionContains(nullptr, b));

    Ref<ICollectionFactory> factory;
    CollectionFactory::CreateInterface(factory.OutParam());
    EXPECT_EQ(QVLCollectionUtils::CreateCollection(factory, ab).Get(), ab.Get());
    Ref<ICollection2> fresh = QVLCollectionUtils::CreateCollection(factory, a);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->GetCount(), 0);
    EXPECT_NE(fresh.Get(), ab.Get());
    Ref<CFailingCollections> failing(new CFailingCollections);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(QVLCollectionUtils::CreateCollection(failing, a));
    EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("QVL_RETURN_NULL_IF_FAILED: [QVLCollectionUtils:", 0), 0u);
}

TEST(UserDataHelpers, CopyClonesWhatCanBeClonedAndReplacesTheTarget)
{
    Ref<CUserDataHolder> source(new CUserDataHolder), target(new CUserDataHolder);
    Ref<IString> one = Ref<IString>::Adopt(String::Create("one"));
    Ref<IString> two = Ref<IString>::Adopt(String::Create("two"));
    Ref<CUserDataHolder> notCloneable(new CUserDataHolder);
    source->SetUserData("1", one);
    source->SetUserData("2", two);
    source->SetUserData("3", notCloneable);
    target->SetUserData("old", one);
    ASSERT_EQ(CopyUserData(source, target), 0);

    std::vector<std::string> keys;
    for (Ref<IUserDataIterator> it = target->GetUserDataIteratorRef(); !it->IsEnd(); it->Next())
        keys.push_back(it->GetKey());
    EXPECT_EQ(keys, (std::vector<std::string>{"1", "2"}));
    Ref<IString> copied = target->GetUserDataRef<IString>("1");
    ASSERT_TRUE(copied);
    EXPECT_NE(copied.Get(), one.Get());
    EXPECT_STREQ(copied->GetString(), "one");
    EXPECT_TRUE(source->GetUserDataRef<IObject>("3"));
    testing::internal::CaptureStdout();
    EXPECT_EQ(CopyUserData(one, target), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("QVL_RETURN_FAIL_IF: [QVLUserDataUtils:", 0), 0u);

    // Onto itself: clearing the target first would empty the source.
    ASSERT_EQ(CopyUserData(source, source), 0);
    EXPECT_TRUE(source->GetUserDataRef<IString>("1"));
    EXPECT_TRUE(source->GetUserDataRef<IObject>("3"));
}
