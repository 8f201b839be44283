// Converters with a custom RAW processor attached: none ships with the
// program, so a recording stand-in of both versions plays its part.
#include "ProcessorStandIn.h"
#include "RawToneWiring.h"

#include "ConverterState.h"
#include "SampleMapping.h"

#include <SimpleMap.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using rawtonetest::CProcessorStandIn;
using rawtonetest::Make;

// Counts "CustomRawProcessorChanged" and keeps its sender and argument.
class CChangeCounter : public qvl::INotifiable3, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CChangeCounter)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<qvl::INotifiable3>(qvl::INotifiable3::IID(), this),
                                    qvl::QueryPart<qvl::INotifiable3>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<qvl::INotifiable3>(qvl::IObjectBase::IID(), this)});
    }
    int Notify(qvl::IObject* sender, const char* iid, const char* name, qvl::IObject* argument, uintptr_t) override
    {
        // Both the event name and the interface id must match. Anything else is accepted with 0
        // but leaves the count and the kept pointers alone.
        if (std::string(name) == "CustomRawProcessorChanged" &&
            std::string(iid) == rawprocessors::ICustomRawProcessorClient1::IID()) {
            ++count;
            lastSender = sender;
            lastArgument = argument;
        }
        return 0;
    }
    int count = 0;
    // Kept without a reference, so these are for comparing addresses only; the objects may be gone
    // by the time a test looks.
    qvl::IObject* lastSender = nullptr;
    qvl::IObject* lastArgument = nullptr;
};

struct Converter {
    const char* name;
    qvl::Ref<vk::IRawConverterAlgorithm2> converter;
    bool table;
};

// Makes new converters on every call, so a test starts with none that still has a processor or
// settings from another test.
std::vector<Converter> AllConverters()
{
    return {
        {"Linear", Make<rawtone::CLinearRawConverterAlgorithm>().Get(), false},
        {"Gamma", Make<rawtone::CGammaRawConverterAlgorithm>().Get(), true},
        {"sRGB", Make<rawtone::CSrgbRawConverterAlgorithm>().Get(), true},
        {"Gamma+Contrast", Make<rawtone::CGammaConstrastRawConverterAlgorithm>().Get(), true},
        {"Gamma+Curves", Make<rawtone::CGammaCurvesRawConverterAlgorithm>().Get(), true},
    };
}

// A converter with no processor also answers 0 and leaves the Ref empty, so absence is seen in the
// result and not in the status. The returned Ref holds the processor for as long as the caller
// keeps it.
qvl::Ref<qvl::IObject> Attached(rawprocessors::ICustomRawProcessorClient1* client)
{
    qvl::Ref<qvl::IObject> processor;
    EXPECT_EQ(0, client->GetCustomRawProcessor(processor.OutParam()));
    return processor;
}

}  // namespace

// One run through the life of a processor for each converter: none, one that does not convert, one
// that does, then detached. Each step starts from the state the last one left, and the counter
// goes 1, 2, 3 along the way, so the steps cannot be reordered.
TEST(CustomRawProcessor, AttachingAndDetachingIsAnnouncedAndDecidesWhereConversionRuns)
{
    for (const Converter& c : AllConverters()) {
        SCOPED_TRACE(c.name);
        auto client = qvl::QueryRef<rawprocessors::ICustomRawProcessorClient1>(c.converter.Get());
        ASSERT_TRUE(client);
        EXPECT_TRUE(qvl::QueryRef<rawprocessors::ICustomRawProcessorClient>(c.converter.Get()));
        EXPECT_FALSE(Attached(client.Get()));
        EXPECT_TRUE(c.converter->IsCpuConversion());
        ::testing::internal::CaptureStdout();
        // A null place for the result is refused with a status and also reported on standard
        // output, which is captured here so that the report can be checked.
        EXPECT_EQ(qvl::STATUS_NULL_POINTER, client->GetCustomRawProcessor(nullptr));
        EXPECT_NE(std::string::npos, ::testing::internal::GetCapturedStdout().find("QVL_RETURN_EPOINTER_IF_NULL"));

        qvl::Ref<CChangeCounter> counter(new CChangeCounter());
        // The last argument switches the subscription: true adds the counter, and false further
        // down removes it.
        client->CustomRawProcessorChangedEvent(counter.Get(), 0, true);

        // A processor that leaves the conversion to the converter.
        qvl::Ref<CProcessorStandIn> plain(new CProcessorStandIn(false));
        // The processor is passed as version 1 in both cases. Whether it converts on its own is
        // for the converter to find out by asking for version 4, which this one denies.
        EXPECT_EQ(0, client->SetCustomRawProcessor(static_cast<rawprocessors::IRaw16Processor1*>(plain.Get())));
        EXPECT_TRUE(c.converter->IsCpuConversion());
        EXPECT_EQ(1, counter->count);
        EXPECT_EQ(static_cast<qvl::IObject*>(client.Get()), counter->lastSender);
        // The event must carry the same face of the processor that GetCustomRawProcessor hands
        // out. The null check after it matters because two null pointers would also be equal.
        EXPECT_EQ(Attached(client.Get()).Get(), counter->lastArgument);
        EXPECT_NE(nullptr, counter->lastArgument);
        // A curve is of use only to a processor that does the conversion, so none of the
        // converters may send one here.
        EXPECT_TRUE(std::find(plain->calls.begin(), plain->calls.end(), "curves") == plain->calls.end());

        // One that converts on its own.
        qvl::Ref<CProcessorStandIn> converting(new CProcessorStandIn(true));
        client->SetCustomRawProcessor(static_cast<rawprocessors::IRaw16Processor1*>(converting.Get()));
        EXPECT_FALSE(c.converter->IsCpuConversion());
        EXPECT_EQ(2, counter->count);
        // The processor let go of was told so.
        EXPECT_EQ("space 0", plain->calls.back());

        // An object that is no processor detaches the current one.
        const size_t before = converting->calls.size();
        // The counter is a valid object that offers no processor interface. It is treated like
        // null: the current processor is detached, and the event carries a null argument.
        client->SetCustomRawProcessor(counter.Get());
        EXPECT_TRUE(c.converter->IsCpuConversion());
        EXPECT_EQ(3, counter->count);
        EXPECT_EQ(nullptr, counter->lastArgument);
        EXPECT_FALSE(Attached(client.Get()));
        // Guards the index in the next check: calls[before] exists only if detaching caused at
        // least one further call.
        ASSERT_GT(converting->calls.size(), before);
        EXPECT_EQ("space 0", converting->calls[before]);

        client->CustomRawProcessorChangedEvent(counter.Get(), 0, false);
        // With the counter unsubscribed and no processor attached, this must leave the count at 3.
        client->SetCustomRawProcessor(nullptr);
        EXPECT_EQ(3, counter->count);
    }
}

// The converter without a table tells the processor it holds that no colour
// space is set, before and after the attaching, also when it is attached again.
TEST(CustomRawProcessor, TheLinearConverterTellsItsProcessorNoColourSpaceOnEveryAttach)
{
    auto linear = Make<rawtone::CLinearRawConverterAlgorithm>();
    auto client = qvl::QueryRef<rawprocessors::ICustomRawProcessorClient1>(linear.Get());
    qvl::Ref<CProcessorStandIn> plain(new CProcessorStandIn(false));
    client->SetCustomRawProcessor(static_cast<rawprocessors::IRaw16Processor1*>(plain.Get()));
    // The first attach gives a single call: no processor was held before, so only the one after
    // the attaching is made.
    EXPECT_EQ((std::vector<std::string>{"space 0"}), plain->calls);
    client->SetCustomRawProcessor(static_cast<rawprocessors::IRaw16Processor1*>(plain.Get()));
    // The second attach adds two calls to the one already there: the first goes to the processor
    // still held, the second to the same one newly attached.
    EXPECT_EQ((std::vector<std::string>{"space 0", "space 0", "space 0"}), plain->calls);

    qvl::Ref<CProcessorStandIn> converting(new CProcessorStandIn(true));
    client->SetCustomRawProcessor(static_cast<rawprocessors::IRaw16Processor1*>(converting.Get()));
    client->SetCustomRawProcessor(static_cast<rawprocessors::IRaw16Processor1*>(converting.Get()));
    // A converting processor is also told "rgb false" after each attach. The first attach gives
    // "space 0", "rgb false"; the second gives "space 0" for the letting go, then the same pair
    // again, which makes five.
    EXPECT_EQ((std::vector<std::string>{"space 0", "rgb false", "space 0", "space 0", "rgb false"}), converting->calls);
}

// The converter must not keep its processor alive. If it held a reference, the processor would
// outlive the inner block and still be reported as attached.
TEST(CustomRawProcessor, AProcessorThatGoesIsForgottenWithoutAnEvent)
{
    auto converter = Make<rawtone::CGammaRawConverterAlgorithm>();
    auto client = qvl::QueryRef<rawprocessors::ICustomRawProcessorClient1>(converter.Get());
    qvl::Ref<CChangeCounter> counter(new CChangeCounter());
    client->CustomRawProcessorChangedEvent(counter.Get(), 0, true);
    {
        // This Ref is the only one the test holds, so the processor goes at the end of the block
        // while the converter still has it attached.
        qvl::Ref<CProcessorStandIn> processor(new CProcessorStandIn(true));
        client->SetCustomRawProcessor(static_cast<rawprocessors::IRaw16Processor1*>(processor.Get()));
        EXPECT_EQ(1, counter->count);
    }
    EXPECT_FALSE(Attached(client.Get()));
    // Still 1, from the attaching: only SetCustomRawProcessor announces a change, not the end of
    // the processor itself.
    EXPECT_EQ(1, counter->count);
    // The converter goes on converting and changing its parameters.
    EXPECT_EQ(0, qvl::QueryRef<vk::IColorPlaneBasedConverterAlgorithm>(converter.Get())->SetTargetColorSpace(2));
    client->CustomRawProcessorChangedEvent(counter.Get(), 0, false);
}

// The lists are compared whole, so they pin the order of the calls as well as their number. A call
// added to the converter's hand-over has to be added here too.
TEST(CustomRawProcessor, ATableConverterHandsItsColourSpaceGammaAndCurveOver)
{
    auto converter = Make<rawtone::CGammaRawConverterAlgorithm>();
    auto client = qvl::QueryRef<rawprocessors::ICustomRawProcessorClient1>(converter.Get());
    qvl::Ref<CProcessorStandIn> processor(new CProcessorStandIn(true));
    client->SetCustomRawProcessor(static_cast<rawprocessors::IRaw16Processor1*>(processor.Get()));
    // RGB is internal code 5; the gamma is the converter's default.
    EXPECT_EQ((std::vector<std::string>{"space 5", "gamma " + std::to_string(2.0), "curves", "rgb true"}),
              processor->calls);
    // Must stop the test on a wrong size, because the checks below read the first, the last and
    // the middle entry. For comparison, a plain curve of gamma 2 takes half the input to about
    // 0.707 of the range, near 46340, well above the 32768 asked for below.
    ASSERT_EQ(static_cast<size_t>(rawprocessors::kProcessorCurveSize), processor->curve.size());
    EXPECT_TRUE(processor->sameTables);
    EXPECT_EQ(0, processor->curve.front());
    EXPECT_EQ(65535, processor->curve.back());
    // A gamma of 2 lifts the middle of the range.
    EXPECT_GT(processor->curve[8192], 32768);

    // A new colour space (public HSV, internal 1) reaches the processor and
    // so does the table rebuilt for it.
    processor->calls.clear();
    auto planes = qvl::QueryRef<vk::IColorPlaneBasedConverterAlgorithm>(converter.Get());
    EXPECT_EQ(0, planes->SetTargetColorSpace(vk::RAW_COLORSPACE_HSV));
    // The gamma is not sent again, since it did not change. The curve is, because the table was
    // rebuilt.
    EXPECT_EQ((std::vector<std::string>{"space 1", "rgb false", "curves"}), processor->calls);

    // So does a new bit depth: a 12-bit table is stretched to the full range.
    processor->calls.clear();
    converter->SetBits(12);
    // Only the curve depends on the bit depth, so it is the only thing sent.
    EXPECT_EQ((std::vector<std::string>{"curves"}), processor->calls);
    // The top level of a 12-bit table is 4095. Multiplied by 65535 / 4095, about 16.004, it
    // reaches 65535 again, so the processor gets the same range at any depth.
    EXPECT_EQ(65535, processor->curve.back());
}

TEST(CustomRawProcessor, TheCurveIsTheTableOverARampStretchedToTheTopLevel)
{
    // Without a table the ramp itself, its ends pinned.
    std::vector<uint16_t> ramp = rawtone::BuildProcessorCurve(nullptr, 65535);
    // 16384 entries leave 16383 steps across 65535, each about 4.0002 wide. Entry 1 therefore lies
    // at about 4 and entry 16382 at about 65531.
    ASSERT_EQ(16384u, ramp.size());
    EXPECT_EQ(0, ramp[0]);
    EXPECT_EQ(4, ramp[1]);
    EXPECT_EQ(65531, ramp[16382]);
    EXPECT_EQ(65535, ramp[16383]);

    // An identity table changes nothing; a top level of 4095 stretches by
    // 65535 / 4095 and keeps to 65535.
    rawtone::ToneTable identity{{0, 65535}, {0, 65535}};
    // The two-point table is spread out to one with 16-bit input. dense owns it and lends it to
    // both calls below, so it must stay alive until then.
    auto dense = rawtone::Expand(identity, 16);
    EXPECT_EQ(ramp, rawtone::BuildProcessorCurve(dense.get(), 65535));
    std::vector<uint16_t> stretched = rawtone::BuildProcessorCurve(dense.get(), 4095);
    // 4 * 16.004 is about 64.01, which the cast cuts to 64.
    EXPECT_EQ(static_cast<uint16_t>(4 * (65535.0 / 4095)), stretched[1]);
    // Entry 2000 of the ramp is about 8000, and stretched it would be about 128000, far beyond 16
    // bits. Without the limit it would wrap round to a small value.
    EXPECT_EQ(65535, stretched[2000]);
    EXPECT_EQ(65535, stretched[16383]);
}

TEST(CustomRawProcessor, WhatAProcessorDoesNotHonourLeavesTheTableAndTheDescription)
{
    using rawtonetest::TableOf;
    // Gamma+Contrast: a processor that does not convert drops the black
    // point from the table, but the description keeps it.
    auto contrast = Make<rawtone::CGammaConstrastRawConverterAlgorithm>();
    auto contrastLut =
        qvl::QueryRef<vk::ILutConverterAlgorithm>(static_cast<vk::IRawConverterAlgorithm2*>(contrast.Get()));
    // A copy of the table with the black point still in it, taken before the processor is attached
    // and compared again after detaching.
    const auto own = TableOf(contrastLut.Get());
    qvl::Ref<CProcessorStandIn> plain(new CProcessorStandIn(false));
    auto client = qvl::QueryRef<rawprocessors::ICustomRawProcessorClient1>(contrast.Get());
    client->SetCustomRawProcessor(static_cast<rawprocessors::IRaw16Processor1*>(plain.Get()));
    auto dropped = TableOf(contrastLut.Get());
    // Stops the test before entries 1 and 69 are read. 70 entries make 69 steps of 65535 / 69,
    // about 949.8, which is why entry 1 sits at input 949.
    ASSERT_EQ(70u, dropped.size());
    EXPECT_EQ(std::make_pair(949, 4586), dropped[1]);
    EXPECT_EQ(std::make_pair(65535, 65535), dropped[69]);
    qvl::Ref<qvl::ISimpleMap> map(new qvl::SimpleMap());
    contrast->WriteMetadata(map.Get());
    double black = 0;
    // Any status from 0 up counts as success here; a missing key would be expected to fall below
    // it.
    EXPECT_LE(0, map->GetDouble(RAWTONE_ROOT_KEY "\\GammaContrast/1.1\\BlackPoint", &black));
    EXPECT_DOUBLE_EQ(0.015, black);
    // Detaching takes the black point back.
    client->SetCustomRawProcessor(nullptr);
    EXPECT_EQ(own, TableOf(contrastLut.Get()));

    // Gamma and sRGB describe the processor's conversion: "GPU", black 0,
    // white 1, automatic contrast off, no levels, 16 bits.
    auto gammaConverter = Make<rawtone::CGammaRawConverterAlgorithm>();
    auto srgbConverter = Make<rawtone::CSrgbRawConverterAlgorithm>();
    // Lets one loop serve two converter classes. The lambdas capture the Refs above by reference,
    // so this list must not outlive them.
    const struct {
        const char* kind;
        vk::IRawConverterAlgorithm2* converter;
        std::function<void(qvl::ISimpleMap*)> describe;
    } kinds[] = {
        {"Gamma", gammaConverter.Get(), [&](qvl::ISimpleMap* m) { gammaConverter->WriteMetadata(m); }},
        {"sRGB", srgbConverter.Get(), [&](qvl::ISimpleMap* m) { srgbConverter->WriteMetadata(m); }},
    };
    for (const auto& c : kinds) {
        SCOPED_TRACE(c.kind);
        // Set to 12 first, so that the 16 found in the description below cannot be the converter's
        // own depth.
        c.converter->SetBits(12);
        // Made anew for each converter and held to the end of the round. A converter forgets a
        // processor that is gone, so it must still be alive when the description is written.
        qvl::Ref<CProcessorStandIn> processor(new CProcessorStandIn(false));
        qvl::QueryRef<rawprocessors::ICustomRawProcessorClient1>(c.converter)
            ->SetCustomRawProcessor(static_cast<rawprocessors::IRaw16Processor1*>(processor.Get()));
        qvl::Ref<qvl::SimpleMap> described(new qvl::SimpleMap());
        c.describe(described.Get());
        const std::string keys = std::string(RAWTONE_ROOT_KEY "\\") + c.kind + "/1.1\\";
        qvl::Ref<qvl::IString> device;
        described->GetString((keys + "Device").c_str(), device.OutParam());
        // Stops the test here if the key was not written, since the next line reads the text
        // through this Ref.
        ASSERT_TRUE(device);
        EXPECT_STREQ("GPU", device->GetString());
        // Each starts at the opposite of the value expected, so a key that is absent fails the
        // check. The bits and the levels flag below are set up the same way.
        double white = 0, blackPoint = 1;
        described->GetDouble((keys + "WhitePoint").c_str(), &white);
        described->GetDouble((keys + "BlackPoint").c_str(), &blackPoint);
        EXPECT_EQ(1.0, white);
        EXPECT_EQ(0.0, blackPoint);
        int bits = 0;
        described->GetInt((keys + "Bits").c_str(), &bits);
        EXPECT_EQ(16, bits);
        bool levels = true;
        described->HasKey((keys + "Levels").c_str(), &levels);
        EXPECT_FALSE(levels);
    }

    // The gamma goes to the processor as it changes.
    auto gamma = Make<rawtone::CGammaRawConverterAlgorithm>();
    qvl::Ref<CProcessorStandIn> processor(new CProcessorStandIn(true));
    qvl::QueryRef<rawprocessors::ICustomRawProcessorClient1>(gamma.Get())
        ->SetCustomRawProcessor(static_cast<rawprocessors::IRaw16Processor1*>(processor.Get()));
    // Drops the calls made by the attaching, which include a gamma of their own. What follows can
    // then only come from SetGamma.
    processor->calls.clear();
    gamma->SetGamma(2.5);
    ASSERT_FALSE(processor->calls.empty());
    // The new gamma must be the first thing sent, ahead of anything else the change sets off.
    EXPECT_EQ("gamma " + std::to_string(2.5), processor->calls.front());
}
