// What the command line's names would take, from each format's own header
// as the loader of its extension reads it: files made by real tools and the
// area's script, none of them holding the pixels its header claims in its
// own bytes.
#include "FileMenuFixture.h"

#include <QImage>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr uint64_t kTab = CCommandLineBudget::kTabBytes;
// What a video keeps of its frames, and what more the image pool keeps for
// an open movie.
constexpr uint64_t kFrameCache = 214748364;
constexpr uint64_t kPoolRaise = 207667200;
using fileheaders::LoaderKind;

void Make(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

std::string Script() { return "/usr/bin/python3 '" + std::string(std::getenv("QVL_TEST_DATA")) + "/start_files.py'"; }

void SavePicture(const fs::path& path, int width, int height, QImage::Format format, const char* type)
{
    QImage picture(width, height, format);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(QString::fromStdString(path.string()), type)) << path;
}

// The names as they stand once every name chosen has loaded holding what it
// was estimated to hold.
CCommandLineBudget LoadedAsEstimated(const std::vector<std::string>& paths, uint64_t budget,
                                     const CCommandLineBudget::KindOf& kindOf)
{
    CCommandLineBudget names(paths, budget, kindOf);
    for (std::vector<size_t> chosen = names.Choose(); !chosen.empty(); chosen = names.Choose())
        for (const size_t i : chosen)
            if (names.Fits(i))
                names.Loaded(i, 0);
    return names;
}

// A folder of the test's own, emptied.
fs::path Folder(const char* name)
{
    const fs::path folder = fs::path(::testing::TempDir()) / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

TEST_F(FileMenu, CommandLineNamesAreEstimatedFromEachFormatsHeaderAsItsLoaderReadsIt)
{
    const fs::path folder = Folder("intakepanel-formats");
    const auto at = [&folder](const char* name) { return (folder / name).string(); };
    Make(Script() + " tiff '" + at("large.tif") + "' 8192 8192 8");
    Make(Script() + " tiff '" + at("deep.tiff") + "' 1000 777 16");
    Make(Script() + " dng '" + at("camera.dng") + "' 64 48");
    Make(Script() + " flm '" + at("frames.flm") + "' 40 30 5");
    SavePicture(folder / "photo.jpg", 1000, 500, QImage::Format_RGB32, "JPEG");
    SavePicture(folder / "pair.jps", 2000, 500, QImage::Format_RGB32, "JPEG");
    SavePicture(folder / "pair.pns", 2000, 500, QImage::Format_RGBA64, "PNG");
    SavePicture(folder / "grey.bmp", 300, 200, QImage::Format_RGB32, "BMP");
    // A JPEG named as a PNG: the picture loader reads it by its content.
    SavePicture(folder / "jpeg.png", 1000, 500, QImage::Format_RGB32, "JPEG");
    SavePicture(folder / "photo.png", 1000, 500, QImage::Format_RGB32, "PNG");
    // 20 MB before the size or the pixels: segments and chunks are passed
    // over by their lengths and zeros before a JPEG's next marker are
    // skipped, as the loaders pass over them.
    const std::string padding = " 20971520";
    Make(Script() + " pad '" + at("photo.jpg") + "' '" + at("app.jpg") + "' app" + padding);
    Make(Script() + " pad '" + at("photo.png") + "' '" + at("chunks.png") + "' chunks" + padding);
    Make(Script() + " pad '" + at("photo.jpg") + "' '" + at("zeros.jpg") + "' zeros" + padding);
    const struct {
        const char* name;
        LoaderKind kind;
        uint64_t bytes;
    } cases[] = {
        {"large.tif", LoaderKind::Picture, kTab + 8192ull * 8192 * 20},
        {"deep.tiff", LoaderKind::Picture, kTab + 1000 * 777 * 26},
        {"camera.dng", LoaderKind::Picture, kTab + 64 * 48 * 26},
        {"photo.jpg", LoaderKind::Picture, kTab + 1000 * 500 * 20},
        {"pair.jps", LoaderKind::Picture, kTab + 2000 * 500 * 20},
        {"pair.pns", LoaderKind::Picture, kTab + 2000 * 500 * 26},
        {"grey.bmp", LoaderKind::Picture, kTab + 300 * 200 * 20},
        {"jpeg.png", LoaderKind::Picture, kTab + 1000 * 500 * 20},
        {"app.jpg", LoaderKind::Picture, kTab + 1000 * 500 * 20},
        {"chunks.png", LoaderKind::Picture, kTab + 1000 * 500 * 20},
        {"zeros.jpg", LoaderKind::Picture, kTab + 1000 * 500 * 20},
        // A picture the video loader takes: a video of that one frame.
        {"photo.jpg", LoaderKind::Video, kTab + 1000 * 500 * 24},
        // A frame file reads no blocks ahead: the frame shown and the frames
        // kept.
        {"frames.flm", LoaderKind::Video, kTab + 40 * 30 * 20 + 5 * 40 * 30 * 4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CCommandLineBudget::EstimateBytes(at(c.name), c.kind), c.bytes) << c.name;
    // The largest picture the picture loader opens, whose size no reading
    // found, counts more than any it opens.
    EXPECT_GT(CCommandLineBudget::kUnknownBytes, kTab + 8192ull * 8192 * 20);
    fs::remove_all(folder);
}

// Hostile lists stay within the bounds: a header that claims so many pixels
// that its estimate reaches 2^64 is passed over, and no longer wraps the sum
// back to a small number that lets every picture after it in; ten thousand
// names are looked at no further than the tabs a user can work with, nor
// than as many names that cannot fit.
TEST_F(FileMenu, CommandLineBoundsHoldForHeadersThatWrapAndForThousandsOfNames)
{
    const fs::path folder = Folder("intakepanel-hostile");
    const auto at = [&folder](const std::string& name) { return (folder / name).string(); };
    Make(Script() + " png '" + at("first.png") + "' 16 16");
    // About 4.3e8 x 2.1e9 pixels in some 150 bytes, which the TIFF library
    // opens; 20 bytes a pixel take more than 2^64.
    Make(Script() + " claim '" + at("wrap.tif") + "' 430000000 2147483647");
    ASSERT_LT(fs::file_size(at("wrap.tif")), 200u);
    Make(Script() + " tiff '" + at("large.tif") + "' 8192 8192 8");
    const auto pictures = [](const std::string&) { return LoaderKind::Picture; };
    EXPECT_EQ(CCommandLineBudget::EstimateBytes(at("wrap.tif"), LoaderKind::Picture), UINT64_MAX);
    const uint64_t large = CCommandLineBudget::EstimateBytes(at("large.tif"), LoaderKind::Picture);
    const uint64_t small = kTab + 16 * 16 * 20;
    using Fate = CCommandLineBudget::Fate;
    constexpr Fate O = Fate::Opens, P = Fate::PassedOver;
    const struct {
        const char* what;
        std::vector<std::string> names;
        uint64_t budget;
        std::vector<Fate> fates;
        uint64_t taken;
    } cases[] = {
        {"the claim first",
         {at("wrap.tif"), at("large.tif"), at("large.tif")},
         uint64_t(4) << 30,
         {P, O, O},
         2 * large},
        {"the claim second",
         {at("first.png"), at("wrap.tif"), at("large.tif")},
         uint64_t(4) << 30,
         {O, P, O},
         small + large},
        // A sum that wrapped would let the claim in, and the sum after it.
        {"the claim after two",
         {at("large.tif"), at("first.png"), at("wrap.tif"), at("first.png")},
         UINT64_MAX - 1,
         {O, O, P, O},
         large + 2 * small},
    };
    for (const auto& c : cases) {
        const CCommandLineBudget names = LoadedAsEstimated(c.names, c.budget, pictures);
        std::vector<Fate> fates;
        for (const CCommandLineBudget::Name& name : names.Names())
            fates.push_back(name.fate);
        EXPECT_EQ(fates, c.fates) << c.what;
        EXPECT_EQ(names.Taken(), c.taken) << c.what;
    }

    std::vector<std::string> many;
    for (int i = 0; i < 10000; ++i) {
        many.push_back(at("p" + std::to_string(i) + ".png"));
        fs::create_hard_link(at("first.png"), many.back());
    }
    constexpr size_t kMost = CCommandLineBudget::kMostNames;
    const struct {
        uint64_t budget;
        size_t opened;
        size_t passedOver;
    } bounds[] = {
        {UINT64_MAX, kMost, 0},
        {100 * small, kMost, 0},
        // Five fit; as many names as open at most are passed over, and the
        // rest are left unread.
        {5 * small, 5, kMost},
    };
    for (const auto& b : bounds) {
        const CCommandLineBudget names = LoadedAsEstimated(many, b.budget, pictures);
        const std::vector<CCommandLineBudget::Name>& fates = names.Names();
        const auto count = [&fates](Fate fate) {
            return size_t(std::count_if(fates.begin(), fates.end(),
                                        [fate](const CCommandLineBudget::Name& name) { return name.fate == fate; }));
        };
        EXPECT_EQ(count(Fate::Opens), b.opened) << b.budget;
        EXPECT_EQ(count(Fate::PassedOver), b.passedOver) << b.budget;
        EXPECT_EQ(count(Fate::Left), many.size() - b.opened - b.passedOver) << b.budget;
        EXPECT_EQ(fates[b.opened + b.passedOver].fate, Fate::Left) << b.budget;
        EXPECT_EQ(names.Taken(), b.opened * small) << b.budget;
    }
    fs::remove_all(folder);
}

// The bound is a share of this machine's memory beside what the program
// holds, and no more than a share of what is free now.
TEST(CommandLineBudget, TheBoundIsAShareOfTheMachinesMemory)
{
    constexpr uint64_t GiB = uint64_t(1) << 30;
    EXPECT_EQ(fileheaders::MemoryShare(24 * GiB, 22 * GiB, GiB / 2), 16 * GiB + GiB / 2);
    EXPECT_EQ(fileheaders::MemoryShare(24 * GiB, 4 * GiB, GiB / 2), 3 * GiB);
    EXPECT_EQ(fileheaders::MemoryShare(8 * GiB, 8 * GiB, 7 * GiB), 0u);
    EXPECT_EQ(fileheaders::MemoryShare(0, 0, 0), 0u);
    // This machine's, from what its kernel tells.
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    uint64_t kib = 0, total = 0, available = 0;
    while (meminfo >> key >> kib) {
        if (key == "MemTotal:")
            total = kib << 10;
        if (key == "MemAvailable:")
            available = kib << 10;
        meminfo.ignore(256, '\n');
    }
    const uint64_t share = fileheaders::MemoryShare();
    EXPECT_GT(share, 0u);
    EXPECT_LE(share, total / 4 * 3);
    EXPECT_LE(share, available);
}

// A limit on the program's memory counts as a machine of its size, with what
// it leaves free: the limit of every cgroup over the program, with what the
// group's processes use beside the file cache the kernel can drop, and the
// address-space limit with the address space mapped and what the threads
// still to start will map.
TEST(CommandLineBudget, CgroupAndAddressSpaceLimitsBoundTheShare)
{
    constexpr uint64_t GiB = uint64_t(1) << 30;
    using fileheaders::MemoryLimit;
    const auto figures = [](std::vector<MemoryLimit> groups, MemoryLimit space, uint64_t bound) {
        fileheaders::MemoryFigures machine;
        machine.total = 64 * GiB;
        machine.available = 60 * GiB;
        machine.held = GiB / 2;
        machine.groups = groups;
        machine.addressSpace = space;
        machine.bound = bound;
        return machine;
    };
    const MemoryLimit none;
    const struct {
        const char* what;
        fileheaders::MemoryFigures figures;
        uint64_t share;
    } cases[] = {
        {"the machine alone", figures({}, none, UINT64_MAX), 45 * GiB},
        {"a cgroup of 8 GiB using 2", figures({{8 * GiB, 2 * GiB}}, none, UINT64_MAX), 4 * GiB + GiB / 2},
        {"a cgroup full of others", figures({{8 * GiB, 7 * GiB}}, none, UINT64_MAX), 3 * GiB / 4},
        {"a parent's tighter", figures({{16 * GiB, 2 * GiB}, {4 * GiB, 3 * GiB + GiB / 2}}, none, UINT64_MAX),
         3 * GiB / 8},
        {"a cgroup past its limit", figures({{4 * GiB, 5 * GiB}}, none, UINT64_MAX), 0},
        {"a cgroup the program alone fills", figures({{GiB / 2, 0}}, none, UINT64_MAX), 0},
        {"an address space of 16 GiB, 4 mapped", figures({}, {16 * GiB, 4 * GiB}, UINT64_MAX), 8 * GiB},
        {"an address space mapped whole", figures({}, {16 * GiB, 16 * GiB}, UINT64_MAX), 0},
        {"the environment's", figures({{8 * GiB, 2 * GiB}}, {16 * GiB, 4 * GiB}, GiB), GiB},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fileheaders::MemoryShare(c.figures), c.share) << c.what;

    // The threads still to start map their stacks and heaps under the
    // address-space limit: four a processor and the program's own, beside
    // those running, each with its stack, and the heaps they share.
    constexpr uint64_t MiB = uint64_t(1) << 20;
    const uint64_t heaps = fileheaders::kThreadHeapsUnderALimit * 64 * MiB;
    EXPECT_EQ(fileheaders::ThreadsToComeBytes(6, 4, 8 * MiB), 16 * 8 * MiB + heaps);
    EXPECT_EQ(fileheaders::ThreadsToComeBytes(21, 4, 8 * MiB), 8 * MiB + heaps);
    EXPECT_EQ(fileheaders::ThreadsToComeBytes(22, 4, 8 * MiB), 0u);
    EXPECT_EQ(fileheaders::ThreadsToComeBytes(0, 0, 8 * MiB), 10 * 8 * MiB + heaps);
    fileheaders::MemoryFigures threads = figures({}, {16 * GiB, 4 * GiB}, UINT64_MAX);
    threads.threadsToCome = 2 * GiB;
    EXPECT_EQ(fileheaders::MemoryShare(threads), 6 * GiB);
    // Nothing under no limit.
    threads.addressSpace = none;
    EXPECT_EQ(fileheaders::MemoryShare(threads), 45 * GiB);
}

// The program's cgroup is found where the unified hierarchy is mounted, as
// the mount shows it; no cgroup2 mount, no cgroup.
TEST(CommandLineBudget, TheProgramsCgroupIsFoundFromItsMount)
{
    const std::string v1 = "25 23 0:22 / /sys/fs/cgroup/memory rw,relatime shared:9 - cgroup cgroup rw,memory\n";
    const struct {
        const char* what;
        std::string mountinfo;
        std::string cgroups;
        std::string folder;
        std::string top;
    } cases[] = {
        {"a desktop's",
         "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n30 23 0:26 / /sys/fs/cgroup rw,nosuid shared:4 - cgroup2 cgroup2 "
         "rw,nsdelegate\n",
         "0::/user.slice/user-1000.slice/session-2.scope\n",
         "/sys/fs/cgroup/user.slice/user-1000.slice/session-2.scope", "/sys/fs/cgroup"},
        {"beside the first hierarchy's",
         v1 + "31 23 0:27 / /sys/fs/cgroup/unified rw,relatime shared:5 - cgroup2 cgroup2 rw\n",
         "4:memory:/user.slice\n1:name=systemd:/user.slice\n0::/user.slice\n", "/sys/fs/cgroup/unified/user.slice",
         "/sys/fs/cgroup/unified"},
        {"a container's own", "40 35 0:30 / /sys/fs/cgroup ro master:1 - cgroup2 cgroup rw\n", "0::/\n",
         "/sys/fs/cgroup", "/sys/fs/cgroup"},
        {"a container's, mounted from its group",
         "40 35 0:30 /docker/abc /sys/fs/cgroup ro master:1 - cgroup2 cgroup rw\n", "0::/docker/abc/job\n",
         "/sys/fs/cgroup/job", "/sys/fs/cgroup"},
        {"the mount's own group", "40 35 0:30 /docker/abc /sys/fs/cgroup ro - cgroup2 cgroup rw\n", "0::/docker/abc\n",
         "/sys/fs/cgroup", "/sys/fs/cgroup"},
        {"a group the mount does not show", "40 35 0:30 /docker/abc /sys/fs/cgroup ro - cgroup2 cgroup rw\n",
         "0::/docker/abcd\n", "/sys/fs/cgroup", "/sys/fs/cgroup"},
        {"a mount point with a space", "40 35 0:30 / /mnt/cg\\040root rw - cgroup2 none rw\n", "0::/a\n",
         "/mnt/cg root/a", "/mnt/cg root"},
        {"the first hierarchy alone", v1, "4:memory:/user.slice\n", "", ""},
        {"no group of the unified hierarchy", v1 + "31 23 0:27 / /sys/fs/cgroup/unified rw - cgroup2 cgroup2 rw\n",
         "4:memory:/user.slice\n", "", ""},
        {"nothing readable", "", "", "", ""},
    };
    for (const auto& c : cases) {
        std::string top;
        EXPECT_EQ(fileheaders::CgroupFolder(c.mountinfo, c.cgroups, &top), c.folder) << c.what;
        if (!c.folder.empty())
            EXPECT_EQ(top, c.top) << c.what;
    }
}

// Every cgroup from the program's up to the hierarchy's top that sets
// memory.max bounds it, with what its processes use less the inactive file
// cache; "max", a damaged limit and the top, which has none, bound nothing.
TEST(CommandLineBudget, EveryCgroupAboveTheProgramBoundsIt)
{
    const fs::path top = Folder("intakepanel-cgroups");
    const fs::path program = top / "a" / "b" / "c" / "d";
    fs::create_directories(program);
    const auto write = [](const fs::path& file, const std::string& text) { std::ofstream(file) << text; };
    write(top / "memory.current", "999\n");
    write(top / "a" / "memory.max", "8589934592\n");
    write(top / "a" / "memory.current", "6442450944\n");
    write(top / "a" / "b" / "memory.max", "max\n");
    write(top / "a" / "b" / "c" / "memory.max", "4294967296\n");
    write(top / "a" / "b" / "c" / "memory.current", "3221225472\n");
    write(top / "a" / "b" / "c" / "memory.stat", "anon 2147483648\nfile 1073741824\ninactive_file 1073741824\n");
    write(program / "memory.max", "12x\n");
    const std::vector<fileheaders::MemoryLimit> limits =
        fileheaders::CgroupLimits(top.string() + "/", program.string());
    ASSERT_EQ(limits.size(), 2u);
    EXPECT_EQ(limits[0].limit, uint64_t(4) << 30);
    EXPECT_EQ(limits[0].used, uint64_t(2) << 30);
    EXPECT_EQ(limits[1].limit, uint64_t(8) << 30);
    EXPECT_EQ(limits[1].used, uint64_t(6) << 30);
    // No further than the top, whose own parent sets a limit too.
    write(top.parent_path() / "memory.max", "1\n");
    EXPECT_EQ(fileheaders::CgroupLimits(top.string(), program.string()).size(), 2u);
    fs::remove(top.parent_path() / "memory.max");
    fs::remove_all(top);
}

// A movie shown is charged what its reader keeps: the frame shown, the
// frames kept up to the cache's limit, and two blocks of frames as long as
// its reader makes them (a movie no longer than a block fills both with all
// its frames and reads no further), with, for a longer movie, the half
// second of frames it decodes beside them while it plays, and what more the
// image pool may keep for it; the blocks of big frames are as short as the
// reader makes them where less memory is free.
// So two 4K movies, one for each eye, open together on a machine of 16 GB
// or of 24 GB.
TEST(CommandLineBudget, AMovieIsChargedWhatItsReaderKeeps)
{
    constexpr uint64_t GiB = uint64_t(1) << 30;
    const auto movie = [](uint64_t width, uint64_t height, uint64_t frames, uint64_t fps) {
        fileheaders::LoadedShape shape;
        shape.width = width;
        shape.height = height;
        shape.video = true;
        shape.frames = frames;
        shape.fps = fps;
        shape.readsAhead = true;
        return shape;
    };
    const struct {
        const char* what;
        fileheaders::LoadedShape shape;
        uint64_t free;
        uint64_t kept;  // frames of the blocks and the read-ahead
    } cases[] = {
        {"10 s of 1080p at 25 fps", movie(1920, 1080, 250, 25), 16 * GiB, 2 * 75 + 12},
        {"10 s of 1080p at 30 fps", movie(1920, 1080, 300, 30), 16 * GiB, 2 * 90 + 15},
        {"2 s of 1080p, no longer than a block", movie(1920, 1080, 50, 25), 16 * GiB, 2 * 50},
        {"10 s of 640 x 480", movie(640, 480, 250, 25), 16 * GiB, 2 * 75 + 12},
        // Two seconds a block, and shorter for what half the memory holds.
        {"1080p with 3 GiB free", movie(1920, 1080, 250, 25), 3 * GiB, 2 * 48 + 12},
        {"1080p with 2 GiB free", movie(1920, 1080, 250, 25), 2 * GiB, 2 * 25 + 12},
        {"4K with 13 GiB free", movie(3840, 2160, 300, 30), 13 * GiB, 2 * 52 + 15},
        {"4K with 20 GiB free", movie(3840, 2160, 300, 30), 20 * GiB, 2 * 80 + 15},
        {"8K with 1 GiB free, two frames a block", movie(7680, 4320, 300, 30), GiB, 2 * 2 + 15},
    };
    for (const auto& c : cases) {
        const uint64_t pixels = c.shape.width * c.shape.height;
        const uint64_t cached = std::min(c.shape.frames * pixels * 4, kFrameCache);
        EXPECT_EQ(fileheaders::ShapeBytes(c.shape, fileheaders::Keeping::Shown, c.free),
                  pixels * 20 + cached + c.kept * pixels * 4 + kPoolRaise)
            << c.what;
    }

    // A fresh desktop's memory, with the program's own beside it.
    const struct {
        uint64_t total;
        uint64_t free;
    } machines[] = {{16 * GiB, 13 * GiB}, {24 * GiB, 20 * GiB}, {16 * GiB, 11 * GiB}};
    for (const auto& m : machines) {
        const uint64_t eye =
            kTab + fileheaders::ShapeBytes(movie(3840, 2160, 300, 30), fileheaders::Keeping::Shown, m.free);
        EXPECT_LE(2 * eye, fileheaders::MemoryShare(m.total, m.free, GiB / 5)) << m.total / GiB << " GiB";
    }
}

// FACETDESK_MEMORY_BUDGET lowers the bound to its bytes, and no text that is
// no whole number of bytes in C's digits sets any bound.
TEST(CommandLineBudget, TheEnvironmentLowersTheBound)
{
    const struct {
        const char* text;
        uint64_t bound;
    } cases[] = {
        {nullptr, UINT64_MAX},
        {"", UINT64_MAX},
        {"1000000", 1000000},
        {"0", 0},
        {"18446744073709551615", UINT64_MAX},
        {"18446744073709551616", UINT64_MAX},
        {"1e9", UINT64_MAX},
        {"1,5", UINT64_MAX},
        {"-1", UINT64_MAX},
        {" 5", UINT64_MAX},
        {"5 ", UINT64_MAX},
        {"4GB", UINT64_MAX},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fileheaders::MemoryBound(c.text), c.bound) << (c.text ? c.text : "(unset)");
    const char* before = std::getenv("FACETDESK_MEMORY_BUDGET");
    const std::string kept = before != nullptr ? before : "";
    ::setenv("FACETDESK_MEMORY_BUDGET", "123456", 1);
    EXPECT_EQ(fileheaders::MemoryShare(), 123456u);
    if (before != nullptr)
        ::setenv("FACETDESK_MEMORY_BUDGET", kept.c_str(), 1);
    else
        ::unsetenv("FACETDESK_MEMORY_BUDGET");
}

}  // namespace
