// Where the disparity measurer finds the calibration library when no folder
// is given: the program's folder first, then the platform's library search,
// as for an installation whose libraries the loader finds elsewhere.
#include "DisparityMeasurer.h"

#include <ServiceTestDoubles.h>
#include <String.h>
#include <VariantFactory.h>

#include <qvl/utils/NamedLibrary.h>

#include <gtest/gtest.h>

#include <filesystem>

using Correlator::CDisparityMeasurer;

namespace {

TEST(CalibrationLibrarySearch, WithoutAFolderTheLibraryIsFoundBeyondTheProgramsFolder)
{
    // The test program lies in a folder of its own; the library is only in
    // the build's program folder, which the loader's run path names.
    ASSERT_FALSE(
        std::filesystem::exists(std::filesystem::path(qvl::CNamedLibrary::ProgramFolder()) / "libEpipolarFit.so"));
    qvl::Ref<CDisparityMeasurer> m;
    CDisparityMeasurer::GetInstance(&m);
    qvl::Ref<qvl::VariantFactory> variants;
    qvl::VariantFactory::GetInstance(&variants);
    qvl::Ref<qvl::StringFactory> strings;
    qvl::StringFactory::GetInstance(&strings);
    qvl::Ref<svctest::CRecordingLogger> logger(new svctest::CRecordingLogger());
    qvltest::SetImport(m.Get(), "VariantFactory", static_cast<qvl::IVariantFactory*>(variants.Get()));
    qvltest::SetImport(m.Get(), "StringFactory", static_cast<qvl::IStringFactory*>(strings.Get()));
    qvltest::SetImport(m.Get(), "Logger", logger.Get());
    m->SetCalibrationLibraryFolder("");
    ASSERT_EQ(0, m->OnImportsLoaded());
    EXPECT_TRUE(logger->entries.empty()) << "no error about a missing library: "
                                         << (logger->entries.empty() ? "" : logger->entries[0].message);
    bool available = false;
    EXPECT_EQ(0, m->IsCalibrationAvailable(&available));
    EXPECT_TRUE(available);
    m->OnShutdown();
}

}  // namespace
