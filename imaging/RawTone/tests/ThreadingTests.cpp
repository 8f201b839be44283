// Setters, table-size and bit-depth changes, colour-space changes and the
// automatic contrast of conversions on several threads at once on one
// converter, with the curve widget reading the table meanwhile: nothing may
// read a table while it is rebuilt. Small images keep the conversions on
// their own threads, so that ThreadSanitizer sees every access.
#include "RawToneWiring.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// ThreadSanitizer slows every access down; fewer rounds still cross often.
#ifdef __SANITIZE_THREAD__
constexpr int kRounds = 40;
#else
constexpr int kRounds = 400;
#endif

TEST(RawToneThreading, SettersAndTheCurveReaderRunBesideConversions)
{
    auto gamma = rawtonetest::Make<rawtone::CGammaRawConverterAlgorithm>();
    qvl::Ref<qvl::IImageFactory> images(new qvl::ImageFactory());
    std::vector<qvl::Ref<qvl::IConstImage>> frames;
    for (int i = 0; i < 4; ++i) {
        std::vector<uint16_t> samples(32 * 16 * 3);
        for (size_t k = 0; k < samples.size(); ++k)
            samples[k] = static_cast<uint16_t>((k * 977 + i * 12345) % 65536);
        frames.push_back(rawtonetest::Image16(32, 16, qvl::IF_RGB, samples));
    }
    std::atomic<bool> stop{false};
    std::atomic<int> failures{0}, conversions{0};
    std::vector<std::thread> converters;
    for (int t = 0; t < 4; ++t) {
        converters.emplace_back([&, t] {
            while (!stop.load()) {
                qvl::Ref<qvl::IConstImage> out;
                if (gamma->ConvertEx(images.Get(), frames[t].Get(), out.OutParam()) < 0 || !out)
                    ++failures;
                ++conversions;
            }
        });
    }
    // The GUI thread: the panel's setters and its curve widget.
    long checksum = 0;
    for (int round = 0; round < kRounds; ++round) {
        gamma->SetGamma(1.5 + (round % 7) * 0.25);
        gamma->SetLutSize(2 + round % 90);
        gamma->SetBits(12 + round % 5);
        gamma->SetTargetColorSpace(round % 6);
        gamma->SetAutoContrast(round % 3 != 0);
        gamma->SetBlackPoint(round % 10);
        int n = 0;
        const int32_t* levels = nullptr;
        const int32_t* values = nullptr;
        gamma->GetLutSize(&n);
        gamma->GetLutLevels(&levels);
        gamma->GetLutValues(&values);
        for (int i = 0; i < n; ++i)
            checksum += levels[i] + values[i];
    }
    while (conversions.load() < kRounds / 4)
        std::this_thread::yield();
    stop = true;
    for (auto& thread : converters)
        thread.join();
    EXPECT_EQ(0, failures.load());
    EXPECT_GT(checksum, 0);
}

}  // namespace
