// E-mail addresses, slot identifiers, file sizes and checksums, and the
// cache paths of room files.
#include "CoopUtils.h"

#include <ScratchFolder.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace coop;

TEST(CoopUtils, EmailAddressesAreAcceptedByTheirShapeAlone)
{
    // A letter first, and a last "." after the last "@" that is not the
    // last byte; nothing else is looked at.
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {"a@b.c", true},
        {"anna.smith@example.com", true},
        {"o'brien+gems@mail.example.co.uk", true},
        {"anna@.com", true},
        {"anna @example.com", true},
        {"a@@b.c", true},
        {"1stone@example.com", false},
        {"_lab@example.com", false},
        {"\xC3\xA9@example.com", false},
        {"a@b.", false},
        {"a.b@c", false},
        {"@example.com", false},
        {"a@b.c@d", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsValidEmail(c.text), c.valid) << c.text;
    EXPECT_FALSE(IsValidEmail(nullptr));
}

TEST(CoopUtils, LayerSlotIdsAreTwoDecimalNumbersAroundOneUnderscore)
{
    EXPECT_EQ(MakeLayerSlotId(0, 12), "0_12");
    EXPECT_EQ(IntToString(-5), "-5");
    const struct {
        const char* text;
        bool read;
        int view, layer;
    } cases[] = {{"2_0", true, 2, 0}, {"-1_3", true, -1, 3},  {"3", false, 9, 9},   {"3_", false, 9, 9},
                 {"_1", false, 9, 9}, {"3_1_2", false, 9, 9}, {"3_x", false, 9, 9}, {"2__0", false, 9, 9}};
    for (const auto& c : cases) {
        int view = 9, layer = 9;
        EXPECT_EQ(ParseLayerSlotId(QString::fromLatin1(c.text), &view, &layer), c.read) << c.text;
        EXPECT_EQ(view, c.view) << c.text;
        EXPECT_EQ(layer, c.layer) << c.text;
    }
}

TEST(CoopUtils, FileSizesPastFourGibibytesAreKeptWhole)
{
    qvltest::ScratchFolder scratch;
    const std::string path = scratch.String() + "/large.bin";
    // A sparse file: its size is 5 GB while it takes no room on the disk.
    std::ofstream(path).close();
    ASSERT_EQ(truncate(path.c_str(), 5000000000LL), 0);
    EXPECT_EQ(GetFileSize(path), 5000000000LL);
    EXPECT_EQ(GetFileSize(scratch.String() + "/missing.bin"), 0);
}

TEST(CoopUtils, ChecksumsAreReadOnlyFromRegularFiles)
{
    qvltest::ScratchFolder scratch;
    const std::string empty = scratch.String() + "/empty";
    std::ofstream(empty).close();
    EXPECT_EQ(ComputeFileMd5Hex(QString::fromStdString(empty)), "d41d8cd98f00b204e9800998ecf8427e");
    const std::string text = scratch.String() + "/abc";
    std::ofstream(text) << "abc";
    EXPECT_EQ(ComputeFileMd5Hex(QString::fromStdString(text)), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(ComputeFileMd5Hex(QString::fromStdString(scratch.String() + "/missing")), "");
    // A FIFO without a writer would block a plain open for good.
    const std::string fifo = scratch.String() + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(ComputeFileMd5Hex(QString::fromStdString(fifo)), "");
}

TEST(CoopUtils, RoomFilesAreCachedOnlyBelowTheCacheFolder)
{
    const QString root = "/cache/root";
    EXPECT_EQ(RoomFileCachePath(root, "a@b.c", "group", "scan.mp4"), "/cache/root/coop/YUBiLmM=/group/scan.mp4");
    // Two users who differ in the case of one letter keep apart.
    EXPECT_NE(RoomFileCachePath(root, "A@b.c", "g", "f"), RoomFileCachePath(root, "a@b.c", "g", "f"));
    const struct {
        const char* email;
        const char* group;
        const char* name;
    } refused[] = {
        {"a@b.c", "..", "passwd"},
        {"a@b.c", "../../etc", "passwd"},
        {"a@b.c", "group", "../../../../etc/passwd"},
        {"a@b.c", "group", ".."},
        {"a@b.c", ".", "f"},
        {"a@b.c", "g/../..", "f"},
        {"a@b.c", "g\\..\\..", "f"},
        {"a@b.c", "", "f"},
        {"a@b.c", "g", ""},
        {"", "g", "f"},
    };
    for (const auto& c : refused)
        EXPECT_EQ(RoomFileCachePath(root, c.email, c.group, c.name), "") << c.group << " " << c.name;
    // A name that merely holds dots stays a name.
    EXPECT_EQ(RoomFileCachePath(root, "a@b.c", "g..1", "..scan..mp4"), "/cache/root/coop/YUBiLmM=/g..1/..scan..mp4");
    EXPECT_TRUE(IsPathBelow("/cache", "/cache/a"));
    EXPECT_FALSE(IsPathBelow("/cache", "/cache"));
    EXPECT_FALSE(IsPathBelow("/cache", "/cachex/a"));
    EXPECT_FALSE(IsPathBelow("/cache", "/cache/../a"));
}
