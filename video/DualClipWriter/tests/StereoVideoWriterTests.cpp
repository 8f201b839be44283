// Stereo movies written through the real exporter, ffmpeg and the subtitle
// track metadata writer, checked with ffprobe and against the source
// pictures.
#include "WriterWiring.h"

#include <ItemText.h>
#include <qvl/utils/StringUtils.h>
#include <qvl/utils/TextEncoding.h>

using namespace writertest;

// Follows one side-by-side movie from setup to file: streams, size, timing, both halves of the
// picture, the comment tag and the metadata read back.
TEST_F(StereoVideoWriters, SideBySideMovieWithItsMetadata)
{
    auto writer = NewWriter();
    ASSERT_TRUE(writer);
    // The angle brackets in the Quobe value check that markup characters survive the trip through
    // the item text in the movie's comment.
    qvl::Ref<qvl::ISimpleMap> given = MapOf({{"Stone/1.0\\Name", "L12"}, {"Quobe/1.0\\StageHardwareType", "ring<1>"}});
    given->SetInt("Quobe/1.0\\StageHardwareType\\Type", 2);
    ASSERT_EQ(writer->SetMetadata(given.Get()), 0);
    ASSERT_EQ(writer->SetQuobeMetadataMode(1), 0);
    ASSERT_TRUE(writer->SetFrameFormat(kWidth, kHeight, 3));
    const std::string base = (m_folder / "pair").string();
    ASSERT_TRUE(writer->OpenEx(base.c_str(), kRate, kSideBySide, 0));
    EXPECT_EQ(OutputName(*writer), base + ".mp4");
    constexpr int kFrames = 10;
    // Pictures lie bottom row first, as the system's pictures do.
    for (int i = 0; i < kFrames; ++i) {
        // The right picture is taken seven steps ahead of the left, so swapped or doubled halves
        // would fail the comparison further down.
        const auto left = reelouttest::FlipRows(reelouttest::MakeFrame(kWidth, kHeight, i), kWidth, kHeight);
        const auto right = reelouttest::FlipRows(reelouttest::MakeFrame(kWidth, kHeight, i + 7), kWidth, kHeight);
        EXPECT_TRUE(writer->WriteStereoFrameWithMetadata(left.data(), right.data(),
                                                         MapOf({{"Angle", std::to_string(i)}}).Get()));
    }
    ASSERT_TRUE(writer->Close());
    // Closing clears the name and the open state, so a second Close has nothing to end and returns
    // false.
    EXPECT_EQ(OutputName(*writer), "");
    EXPECT_FALSE(writer->Close());

    const std::string movie = base + ".mp4";
    // The movie has an audio stream although the test supplies no sound; the subtitle stream
    // carries the frames' metadata.
    EXPECT_EQ(reelouttest::ProbeValue(movie, "stream=codec_type"), "video\naudio\nsubtitle");
    // Two pictures of 160 by 96 next to each other give 320 by 96.
    EXPECT_EQ(reelouttest::ProbeValue(movie, "stream=width,height", "-select_streams v"), "320\n96");
    EXPECT_EQ(reelouttest::ProbeValue(movie, "stream=nb_read_frames", "-select_streams v -count_frames"),
              std::to_string(kFrames));
    const double video =
        qvl::utils::ReadDoubleInCLocale(reelouttest::ProbeValue(movie, "stream=duration", "-select_streams v").c_str());
    // Ten frames lasting one second mean ten frames a second; the check allows one frame of
    // difference.
    EXPECT_NEAR(video, 1.0, 1.0 / kRate);
    // The subtitle entries follow the movie's frames: the last one starts
    // at the last frame.
    const std::string times = reelouttest::ProbeValue(movie, "packet=pts_time", "-select_streams s");
    // Takes the last line of the list. When there is just one line, rfind gives npos, and npos + 1
    // wraps to 0, so the whole text is read. The tenth frame starts at 9 / 10 = 0.9 seconds.
    EXPECT_NEAR(qvl::utils::ReadDoubleInCLocale(times.substr(times.rfind('\n') + 1).c_str()), 0.9, 1.0 / kRate)
        << times;

    const auto frames = reelouttest::DecodeFrames(movie, (m_folder / "frames.rgb").string(), 2 * kWidth, kHeight);
    ASSERT_EQ(frames.size(), static_cast<size_t>(kFrames));
    for (int i = 0; i < kFrames; ++i) {
        // The left half is cut out from column 0 and compared with the picture as it was before
        // FlipRows, which proves that the movie is upright. Encoding changes pixel values, so the
        // test asks for a PSNR above 35 instead of equal bytes.
        EXPECT_GT(reelouttest::Psnr(Crop(frames[i], 2 * kWidth, 0, kWidth, kHeight),
                                    reelouttest::MakeFrame(kWidth, kHeight, i)),
                  35.0);
        // The right half starts at column kWidth and must match the picture seven steps ahead.
        EXPECT_GT(reelouttest::Psnr(Crop(frames[i], 2 * kWidth, kWidth, kWidth, kHeight),
                                    reelouttest::MakeFrame(kWidth, kHeight, i + 7)),
                  35.0);
    }

    TagProbe::ItemTable items;
    // The comment tag holds the item text in Base64, so it is decoded before parsing. The item is
    // found by its short name, without the Quobe prefix it was given under.
    ASSERT_TRUE(TagProbe::ParseItemText(Base64Decode(reelouttest::ProbeValue(movie, "format_tags=comment")), items));
    EXPECT_EQ(items["StageHardwareType"], "ring<1>");
    const auto [metadata, frameMetadata] = ReadBack(movie);
    EXPECT_EQ(metadata.at("CommonSettings/1.0\\StereoSplitType"), "side-by-side");
    EXPECT_EQ(metadata.at("CommonSettings/1.0\\StereoInvertedFrames"), "0");
    EXPECT_EQ(metadata.at("Stone/1.0\\Name"), "L12");
    // The shift entry belongs to the frames-shift layout and must be missing here, not merely 0.
    EXPECT_EQ(metadata.count("CommonSettings/1.0\\FramesShift"), 0u);
    ASSERT_EQ(frameMetadata.size(), static_cast<size_t>(kFrames));
    // Each frame was given its own index as Angle, so entry 3 must say "3"; a lost or doubled
    // entry before it would move the numbers.
    EXPECT_EQ(frameMetadata[3].at("Angle"), "3");
}

// Covers two conversions at once: one grey byte per pixel becomes three, and the odd size 161 by
// 95 grows to the even 162 by 96.
TEST_F(StereoVideoWriters, GreyFramesShiftPicturesBecomeEvenRgbFrames)
{
    auto writer = NewWriter();
    constexpr int kOddWidth = 161;
    constexpr int kOddHeight = 95;
    ASSERT_TRUE(writer->SetFrameFormat(kOddWidth, kOddHeight, 1));
    const std::string base = (m_folder / "shift").string();
    ASSERT_TRUE(writer->OpenEx(base.c_str(), kRate, kFramesShift, 7));
    std::vector<uint8_t> grey(static_cast<size_t>(kOddWidth) * kOddHeight);
    // The ramp stays within a byte: its largest value, at x = 160 and y = 94, is 40 + 160 + 47 =
    // 247. It differs along both axes, so sheared or flipped rows would show.
    for (int y = 0; y < kOddHeight; ++y)
        for (int x = 0; x < kOddWidth; ++x)
            grey[static_cast<size_t>(y) * kOddWidth + x] = static_cast<uint8_t>(40 + x + y / 2);
    // A plain white right picture: if any of it reached the movie, the comparison with the grey
    // ramp would fail.
    const std::vector<uint8_t> other(grey.size(), 255);
    for (int i = 0; i < 4; ++i) {
        const auto frame = MapOf({{"Angle", std::to_string(i)}});
        // A stereo write into a single-picture layout writes the left one.
        if (i % 2 == 0)
            EXPECT_TRUE(writer->WriteStereoFrameWithMetadata(grey.data(), other.data(), frame.Get()));
        else
            EXPECT_TRUE(writer->WriteMonoFrameWithMetadata(grey.data(), frame.Get()));
    }
    // The buffer size is not part of the interface, so the test goes to the class itself.
    auto* writerImpl = static_cast<CStereoVideoWriter*>(writer.Get());
    EXPECT_EQ(writerImpl->BufferWidth(), 162);
    EXPECT_EQ(writerImpl->BufferHeight(), 96);
    ASSERT_TRUE(writer->Close());

    const std::string movie = base + ".mp4";
    EXPECT_EQ(reelouttest::ProbeValue(movie, "stream=width,height", "-select_streams v"), "162\n96");
    const auto frames = reelouttest::DecodeFrames(movie, (m_folder / "frames.rgb").string(), 162, 96);
    ASSERT_FALSE(frames.empty());
    // The frame as the writer assembles it: the grey picture widened to
    // RGB, the widening column and row black; the movie shows it upright.
    std::vector<uint8_t> assembled(static_cast<size_t>(162) * 96 * 3, 0);
    // Pixel (x, y) starts at byte (y * 162 + x) * 3, so the second row begins at 486, not at 483.
    // Column 161 and row 95 are never written and stay black.
    for (int y = 0; y < kOddHeight; ++y)
        for (int x = 0; x < kOddWidth; ++x)
            std::fill_n(assembled.begin() + (static_cast<long>(y) * 162 + x) * 3, 3,
                        grey[static_cast<size_t>(y) * kOddWidth + x]);
    const auto expected = reelouttest::FlipRows(assembled, 162, 96);
    // Two stereo and two mono writes must give four frames, all with the same picture.
    ASSERT_EQ(frames.size(), 4u);
    for (const auto& frame : frames)
        EXPECT_GT(reelouttest::Psnr(frame, expected), 35.0);
    // The widening row, the last in the buffer, is the movie's top row.
    EXPECT_LT(frames[0][80 * 3], 16);

    // Here the shift of 7 passed to OpenEx must appear in the metadata, unlike in the side-by-side
    // movie.
    const auto metadata = ReadBack(movie).first;
    EXPECT_EQ(metadata.at("CommonSettings/1.0\\StereoSplitType"), "frames-shift");
    EXPECT_EQ(metadata.at("CommonSettings/1.0\\FramesShift"), "7");
}

// Each refused call must leave the state as it was, except for a rate the exporter itself turns
// down, after which the writer counts as open.
TEST_F(StereoVideoWriters, Refusals)
{
    auto writer = NewWriter();
    const std::string base = (m_folder / "refused").string();
    EXPECT_FALSE(writer->OpenEx(base.c_str(), kRate, kMono, 0));  // no frame format
    EXPECT_FALSE(writer->SetFrameFormat(0, 10, 3));
    // Four bytes per pixel are refused; the tests write pictures with one and with three.
    EXPECT_FALSE(writer->SetFrameFormat(10, 10, 4));
    EXPECT_FALSE(writer->IsFrameFormatSet());
    ASSERT_TRUE(writer->SetFrameFormat(64, 48, 3));
    // Layout, rate and path are wrong one at a time, with the other arguments valid, so each check
    // is met on its own.
    EXPECT_FALSE(writer->OpenEx(base.c_str(), kRate, 3, 0));
    EXPECT_FALSE(writer->OpenEx(base.c_str(), 0, kMono, 0));
    EXPECT_FALSE(writer->OpenEx(nullptr, kRate, kMono, 0));
    EXPECT_FALSE(writer->IsOpen());
    // Past the exporter's limit: refused, and the writer counts as open,
    // with nothing the exporter could end.
    EXPECT_FALSE(writer->OpenEx(base.c_str(), 101, kMono, 0));
    EXPECT_TRUE(writer->IsOpen());
    // These arguments would be valid for a fresh writer; the call fails because this one already
    // counts as open.
    EXPECT_FALSE(writer->OpenEx(base.c_str(), kRate, kMono, 0));
    EXPECT_FALSE(writer->Close());
    EXPECT_TRUE(writer->IsOpen());
    // No refused call may leave a file behind, not even the one that reached the exporter.
    EXPECT_EQ(reelouttest::FolderEntries(m_folder.String()), std::vector<std::string>{});

    // Without its exporter import the writer says so and has no format.
    m_factory->SetImport("ReelOut", nullptr);
    // A new writer is needed, because the first one got its exporter while the import was still
    // set.
    auto unwired = NewWriter();
    // Check lines go to standard output, so the capture has to start before the failing call.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(unwired->SetFrameFormat(64, 48, 3));
    // After the import lookup's own line.
    EXPECT_NE(testing::internal::GetCapturedStdout().find("QVL_RETURN_EPOINTER_IF_NULL: [src/StereoVideoWriter:"),
              std::string::npos);
    EXPECT_FALSE(unwired->IsFrameFormatSet());
}

// Walks through the states of one writer: not open, open without metadata, and released without
// Close.
TEST_F(StereoVideoWriters, ReleasedOpenTheMovieIsFinished)
{
    auto writer = NewWriter();
    const std::string base = (m_folder / "released").string();
    ASSERT_TRUE(writer->SetFrameFormat(64, 48, 3));
    const auto picture = reelouttest::MakeFrame(64, 48, 0);
    // A frame format alone is not enough: writing before OpenEx is refused.
    EXPECT_FALSE(writer->WriteMonoFrame(picture.data()));
    bool flag = false;
    testing::internal::CaptureStdout();
    EXPECT_EQ(writer->GetWriteMetadata(nullptr), -7);
    EXPECT_EQ(writer->GetQuobeMetadataMode(nullptr), -7);
    const std::string lines = testing::internal::GetCapturedStdout();
    // Position 0 means that the first line printed is the writer's own check line, with nothing in
    // front of it.
    EXPECT_EQ(lines.find("QVL_CHECK_PRECOND: [src/StereoVideoWriter:"), 0u) << lines;
    ASSERT_EQ(writer->SetWriteMetadata(false), 0);
    ASSERT_EQ(writer->GetWriteMetadata(&flag), 0);
    EXPECT_FALSE(flag);

    ASSERT_TRUE(writer->OpenEx(base.c_str(), kRate, kMono, 0));
    EXPECT_FALSE(writer->OpenEx(base.c_str(), kRate, kMono, 0));
    // A null picture is refused, but the movie stays open and the next two writes succeed.
    EXPECT_FALSE(writer->WriteMonoFrame(nullptr));
    // Frame metadata passed while metadata is switched off is no error: the picture is written and
    // the map leaves no trace in the file.
    EXPECT_TRUE(writer->WriteMonoFrameWithMetadata(picture.data(), MapOf({{"Angle", "1"}}).Get()));
    EXPECT_TRUE(writer->WriteMonoFrame(picture.data()));
    // Released while open: the movie is finished, not lost.
    writer = nullptr;
    // The file can be probed, so the release ended it properly. There is no subtitle stream, since
    // metadata was off.
    EXPECT_EQ(reelouttest::ProbeValue(base + ".mp4", "stream=codec_type"), "video\naudio");
    EXPECT_EQ(qvl::Ref<IStereoVideoWriter>().Get(), nullptr);
    // A null out is refused with -1, the failure status, and not with the -7 that the writer's
    // getters give.
    EXPECT_EQ(m_factory->CreateWriter(nullptr), -1);
}

namespace {

// The exporter as a provider hands it out: the real one behind an object
// that notes the identifiers it is first asked for.
class CRecordedExporter : public qvl::IObject, public qvl::ObjectImpl {
public:
    CRecordedExporter(qvl::IObject* exporter, std::vector<std::string>* asked) : m_exporter(exporter), m_asked(asked) {}
    QVL_IMPLEMENT_OBJECT(CRecordedExporter)
    int QueryInterface(const char* id, void** out) override
    {
        m_asked->push_back(id);
        // The answer is the real exporter's own pointer. Later queries made through it bypass this
        // object, so the list holds just what was asked of the wrapper.
        return m_exporter->QueryInterface(id, out);
    }

private:
    qvl::Ref<qvl::IObject> m_exporter;
    // Not owned: the list lives in the CRecordedExporters that made this object, which must
    // outlive it.
    std::vector<std::string>* m_asked;
};

// An exporter of version 5.0 alone, which no movie can be set up with.
class CExporterOfVersion5 : public reelout::IReelOut5, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CExporterOfVersion5)
    int QueryInterface(const char* id, void** out) override
    {
        // The table has no entry for 5.1, so a query for that version fails while 5.0 is answered.
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<reelout::IReelOut5>(reelout::IReelOut5::IID(), this),
                                    qvl::QueryPart<reelout::IReelOut5>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<reelout::IReelOut5>(qvl::IObjectBase::IID(), this)});
    }
    // From here on each operation reports failure or null; the test needs the object for its query
    // answers alone.
    bool SetEnginePath(const char*) override { return false; }
    bool GetFormats(const reelout::FormatRecord**, int*) override { return false; }
    bool GetEngines(const reelout::EngineRecord**, int*) override { return false; }
    bool SelectFormat(int, int, int) override { return false; }
    bool SetOutputFile(const char*) override { return false; }
    bool SetFrameRate(int) override { return false; }
    bool SetFrameSize(int, int) override { return false; }
    bool SetProgressCallback(reelout::ProgressCallback, void*) override { return false; }
    bool Begin() override { return false; }
    bool AddFrame(int, const void*, int) override { return false; }
    bool End() override { return false; }
    bool SetEngineLogFile(FILE*) override { return false; }
    const reelout::FormatRecord* FindFormat(const char*, const char*) override { return nullptr; }
    const reelout::CodecRecord* FindCodec(const reelout::FormatRecord*, const char*) override { return nullptr; }
    const reelout::QualityRecord* FindQuality(const reelout::CodecRecord*, const char*) override { return nullptr; }
    bool SelectByNames(const char*, const char*, const char*, const char*) override { return false; }
    bool SetImageNamePattern(const char*) override { return false; }
    bool IsEngineAvailable(int) override { return false; }
    bool SetQuickTimeParameter(int, int, int) override { return false; }
    bool SetQuickTimeFlag(int) override { return false; }
};

// Stands in for the exporter import. Depending on the flag it gives out the real exporter behind a
// recorder, or one that knows version 5.0 alone.
class CRecordedExporters : public qvl::IFactory, public qvl::ObjectImpl {
public:
    explicit CRecordedExporters(bool olderOnly) : m_olderOnly(olderOnly) {}
    QVL_IMPLEMENT_OBJECT(CRecordedExporters)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<qvl::IFactory>(qvl::IFactory::IID(), this),
                                    qvl::QueryPart<qvl::IFactory>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<qvl::IFactory>(qvl::IObjectBase::IID(), this)});
    }
    int CreateObject(qvl::IObject** out) override
    {
        if (m_olderOnly) {
            *out = qvl::Ref<reelout::IReelOut5>(new CExporterOfVersion5()).Detach();
            return 0;
        }
        // The real exporter comes from the factory's shared instance, and the wrapper then holds a
        // reference to it.
        qvl::Ref<reelout::ReelOutFactoryImpl> exporters;
        reelout::ReelOutFactoryImpl::GetInstance(&exporters);
        qvl::Ref<qvl::IObject> exporter;
        if (exporters->CreateObject(exporter.OutParam()) < 0)
            return qvl::STATUS_FAIL;
        *out = qvl::Ref<qvl::IObject>(new CRecordedExporter(exporter.Get(), &asked)).Detach();
        return 0;
    }
    std::vector<std::string> asked;

private:
    bool m_olderOnly;
};

// A metadata writer that answers version 1.3 alone and counts what it is
// given.
class CLatestOnlyWriter : public vk::IMetadataWriter3, public qvl::ObjectImpl {
public:
    explicit CLatestOnlyWriter(int* calls) : m_calls(calls) {}
    QVL_IMPLEMENT_OBJECT(CLatestOnlyWriter)
    int QueryInterface(const char* id, void** out) override
    {
        // Neither version 1.2 nor an older one is in the table, so a writer that asks for 1.2 gets
        // nothing although the object exists.
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<vk::IMetadataWriter3>(vk::IMetadataWriter3::IID(), this),
                                    qvl::QueryPart<vk::IMetadataWriter3>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<vk::IMetadataWriter3>(qvl::IObjectBase::IID(), this)});
    }
    int Open() override { return Called(); }
    int Reserved() override { return -11; }
    int Close() override { return Called(); }
    int AddMetadata(const char*, qvl::ISimpleMap*) override { return Called(); }
    int SetDouble(const char*, double) override { return Called(); }
    int SetInt(const char*, int) override { return Called(); }
    int SetString(const char*, const char*) override { return Called(); }
    int SetMovieMetadata(qvl::ISimpleMap*) override { return Called(); }
    int AddFrameMetadata(qvl::ISimpleMap*) override { return Called(); }
    int SetFrameRate(int) override { return Called(); }

private:
    // The comma operator counts the call first and then returns 0, so a caller would see success
    // and the count would still give it away.
    int Called() { return ++*m_calls, 0; }
    int* m_calls;
};

class CLatestOnlyWriters : public vk::IMetadataFactory, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CLatestOnlyWriters)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<vk::IMetadataFactory>(vk::IMetadataFactory::IID(), this),
                                    qvl::QueryPart<vk::IMetadataFactory>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<vk::IMetadataFactory>(qvl::IObjectBase::IID(), this)});
    }
    int CreateReader(const char*, vk::IMetadataReader1**) override { return -2; }
    int CreateWriter(const char*, vk::IMetadataWriter3** out) override
    {
        *out = qvl::Ref<vk::IMetadataWriter3>(new CLatestOnlyWriter(&calls)).Detach();
        return 0;
    }
    // The writers made here count into this field through a plain pointer, so the factory must
    // live at least as long as they do.
    int calls = 0;
};

}  // namespace

// The exporter is asked for version 5.0, as its users ask for it, and then
// for 5.1, whose operations set the movies up: one without 5.1 is refused
// rather than called where it has nothing. A metadata writer that does not
// answer version 1.2 is not used: the movie is written without it.
TEST_F(StereoVideoWriters, ExportersAndMetadataWritersAreAskedForTheirVersions)
{
    qvl::Ref<CRecordedExporters> exporters(new CRecordedExporters(false));
    qvl::Ref<CLatestOnlyWriters> metadata(new CLatestOnlyWriters());
    m_factory->SetImport("ReelOut", ProxyOf(static_cast<qvl::IFactory*>(exporters.Get())).Get());
    m_factory->SetImport("MetadataFactory", ProxyOf(static_cast<vk::IMetadataFactory*>(metadata.Get())).Get());
    auto writer = NewWriter();
    ASSERT_TRUE(writer->SetFrameFormat(64, 48, 3));
    // SetFrameFormat is the step that fetches the exporter, so the queries are already recorded
    // before any movie is opened. The check also guards front(), which must not be called on an
    // empty vector.
    ASSERT_FALSE(exporters->asked.empty());
    EXPECT_EQ(exporters->asked.front(), "com.velquor.general.moviexporter.IReelOut/5.0");
    const std::string base = (m_folder / "plain").string();
    ASSERT_TRUE(writer->OpenEx(base.c_str(), kRate, kMono, 0));
    const auto picture = reelouttest::MakeFrame(64, 48, 0);
    // The write succeeds although there is no usable metadata writer to take the map.
    EXPECT_TRUE(writer->WriteMonoFrameWithMetadata(picture.data(), MapOf({{"Angle", "1"}}).Get()));
    ASSERT_TRUE(writer->Close());
    // Zero calls show that the metadata writer was left alone, not opened and then dropped.
    EXPECT_EQ(metadata->calls, 0);
    EXPECT_EQ(reelouttest::ProbeValue(base + ".mp4", "stream=codec_type"), "video\naudio");

    // Replacing the import affects writers that have yet to fetch their exporter, hence the new
    // writer below.
    qvl::Ref<CRecordedExporters> older(new CRecordedExporters(true));
    m_factory->SetImport("ReelOut", ProxyOf(static_cast<qvl::IFactory*>(older.Get())).Get());
    auto refused = NewWriter();
    testing::internal::CaptureStdout();
    EXPECT_FALSE(refused->SetFrameFormat(64, 48, 3));
    const std::string lines = testing::internal::GetCapturedStdout();
    // The message is the one for a failed interface query. A missing import gives the EPOINTER
    // line instead, as the refusals test expects.
    EXPECT_NE(lines.find("QVL_RETURN_FAIL_IF_NULL: [src/StereoVideoWriter:"), std::string::npos) << lines;
}
