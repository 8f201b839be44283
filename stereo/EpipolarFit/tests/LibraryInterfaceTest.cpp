/*
 * Checks the built shared library from the outside, as a program that loads it would see it. One
 * test reads the symbol table of the file with nm; the others load it through CLoadedEpipolarFit
 * and call it through the two exported functions and the interfaces they lead to. Arguments and
 * outputs are preset to known values, so a test can tell a value that was written from one that
 * was left alone. Objects obtained by hand must be released before the loader goes out of scope,
 * because its destructor unloads their code.
 */
#include "LoadedEpipolarFit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>

using EpipolarFitTesting::CLoadedEpipolarFit;

namespace {

// Returns an empty set when the pipe cannot be opened or nm prints nothing, so a missing library
// makes the comparison in the test fail instead of passing unnoticed.
std::set<std::string> DefinedDynamicSymbols(const std::string& path)
{
    std::set<std::string> names;
    const std::string command = "nm -D --defined-only '" + path + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return names;
    char line[1024];
    while (fgets(line, sizeof line, pipe)) {
        // A line has an address, a type letter and a name, such as "0000000000001a40 T Name";
        // lines with fewer fields are skipped.
        std::istringstream fields(line);
        std::string address, type, name;
        if (fields >> address >> type >> name)
            names.insert(name);
    }
    pclose(pipe);
    return names;
}

}  // namespace

TEST(EpipolarFitLibrary, ExportsExactlyTheVersionAndFactoryFunctions)
{
    const std::set<std::string> symbols = DefinedDynamicSymbols(CLoadedEpipolarFit::LibraryPath());
    // The sets must be equal, so one additional exported symbol fails the test just as a missing
    // one does.
    EXPECT_EQ(symbols, (std::set<std::string>{"CreateEpipolarFitManager", "GetEpipolarFitDllVersion"}));
}

TEST(EpipolarFitLibrary, ReportsVersionOneOneAndSkipsNullPointers)
{
    CLoadedEpipolarFit library;
    ASSERT_TRUE(library.Loaded()) << library.Error();
    int32_t major = 0, minor = 0;
    library.Version()(&major, &minor);
    EXPECT_EQ(major, 1);
    EXPECT_EQ(minor, 1);

    // Reset first, or the value left by the call above would satisfy the check.
    minor = 0;
    library.Version()(nullptr, &minor);
    EXPECT_EQ(minor, 1);
    major = 0;
    library.Version()(&major, nullptr);
    EXPECT_EQ(major, 1);
}

TEST(EpipolarFitLibrary, ObjectsStartWithoutReferencesAndCalibratorsOutliveTheirManager)
{
    CLoadedEpipolarFit library;
    ASSERT_TRUE(library.Loaded()) << library.Error();

    EpipolarFit::IEpipolarFitManager* manager = library.CreateManager()();
    ASSERT_NE(manager, nullptr);
    // A first AddRef that returns 1 shows that the count started at zero: the creator owns no
    // reference until it takes one.
    EXPECT_EQ(manager->AddRef(), 1);
    EXPECT_EQ(manager->AddRef(), 2);
    EXPECT_EQ(manager->Release(), 1);

    EpipolarFit::IStereoGeometryCalibrator* calibrator = manager->CreateCalibrator();
    ASSERT_NE(calibrator, nullptr);
    EXPECT_EQ(calibrator->AddRef(), 1);
    EXPECT_EQ(manager->Release(), 0);

    // The second points are the first moved by (+3, -2). The fit reports the shift that leads
    // back, hence -3 and +2 below, and it is asked for after the manager's last reference is gone.
    const int32_t first[] = {10, 10, 200, 30, 50, 180};
    const int32_t second[] = {13, 8, 203, 28, 53, 178};
    float angle = 9, sx = 9, sy = 9, csx = 9, csy = 9, error = 9;
    EXPECT_TRUE(
        calibrator->CalibrateFromPointPairs(first, second, 3, 1, 1, 640, 480, &angle, &sx, &sy, &csx, &csy, &error));
    EXPECT_NEAR(angle, 0.0f, 1e-5f);
    EXPECT_NEAR(sx, -3.0f, 1e-3f);
    EXPECT_NEAR(sy, 2.0f, 1e-3f);
    EXPECT_EQ(calibrator->Release(), 0);
}

TEST(EpipolarFitLibrary, CalibrationFromImagesRejectsBadArguments)
{
    CLoadedEpipolarFit library;
    EpipolarFit::IStereoGeometryCalibrator* calibrator = library.Calibrator();
    ASSERT_NE(calibrator, nullptr) << library.Error();

    std::vector<uint8_t> image(64 * 48, 128);
    // A null argument leaves everything as it was; sizes that describe no
    // image give no match: its error is written, the homography is not.
    struct SCase {
        const char* name;
        const uint8_t* first;
        const uint8_t* second;
        int32_t width, height, stride;
        bool homography, error;
        float errorAfter;
    };
    const float untouched = 7.0f, noMatch = 1000.0f;
    const SCase cases[] = {
        {"null first image", nullptr, image.data(), 64, 48, 64, true, true, untouched},
        {"null second image", image.data(), nullptr, 64, 48, 64, true, true, untouched},
        {"null homography", image.data(), image.data(), 64, 48, 64, false, true, untouched},
        {"null match error", image.data(), image.data(), 64, 48, 64, true, false, untouched},
        {"zero width", image.data(), image.data(), 0, 48, 64, true, true, noMatch},
        {"negative height", image.data(), image.data(), 64, -48, 64, true, true, noMatch},
        {"stride below width", image.data(), image.data(), 64, 48, 32, true, true, noMatch},
    };
    for (const SCase& c : cases) {
        double homography[9];
        // The value 7 in all nine elements reveals a write to any of them.
        std::fill(std::begin(homography), std::end(homography), 7.0);
        float error = untouched;
        EXPECT_FALSE(calibrator->CalibrateFromImages(c.first, c.second, c.width, c.height, c.stride,
                                                     c.homography ? homography : nullptr, c.error ? &error : nullptr))
            << c.name;
        // Where the error pointer is null, the local variable is not passed at all and keeps its
        // preset value.
        EXPECT_EQ(error, c.errorAfter) << c.name;
        for (double h : homography)
            EXPECT_EQ(h, 7.0) << c.name;
    }
}
