// A loaded movie written again through the converter: its layout, pictures
// and events, checked against the source movie with ffmpeg and ffprobe.
#include "WriterWiring.h"
#include "VideoConverter.h"

#include <ClipSourceWiring.h>
#include <LoaderWiring.h>
#include <VideoDataLoader.h>

#include <qvl/helpers/Connect.h>
#include <qvl/interfaces/IVariant.h>
#include <vk/ILoaders.h>

#include <MovieIntake.h>

using namespace writertest;

namespace {

using cliptest::MovieIntake;

// The base fixture supplies the writer factory, the scratch folders and ReadBack. This one adds
// the converter factory and the loader, so a test can go from a generated movie to a converted one
// and its metadata.
class VideoConverters : public StereoVideoWriters {
protected:
    void SetUp() override
    {
        // The base comes first because m_factory, which it fills, is handed to the converter below
        // as its writer service.
        StereoVideoWriters::SetUp();
        qvl::Ref<PictureKit::CPictureKit> kit;
        cliptest::WireLoaderWithPictureKit(kit);
        cliptest::Wiring& wiring = cliptest::Wire();
        qvl::Ref<vk::CVideoDataControllerFactory> controllers;
        vk::CVideoDataControllerFactory::GetInstance(&controllers);
        qvl::Ref<qvl::VariantFactory> variants;
        qvl::VariantFactory::GetInstance(&variants);
        vk::CVideoConverterFactory::GetInstance(&m_converters);
        m_converters->SetImport("VideoDataControllerFactory",
                                ProxyOf(static_cast<vk::IVideoDataControllerFactory1*>(controllers.Get())).Get());
        m_converters->SetImport("VideoWriterService",
                                ProxyOf(static_cast<IStereoVideoWriterFactory*>(m_factory.Get())).Get());
        m_converters->SetImport("IntakeHub", ProxyOf(qvl::Ref<MovieIntake>(new MovieIntake()).Get()).Get());
        m_converters->SetImport("VariantFactory", ProxyOf(static_cast<qvl::IVariantFactory*>(variants.Get())).Get());
        m_converters->SetImport("ImagePool", ProxyOf(static_cast<BufferPool::IBufferPool1*>(wiring.pool.Get())).Get());
        m_converters->SetImport("ImageUtils", ProxyOf(static_cast<PictureKit::IPictureKit3*>(kit.Get())).Get());
    }
    void TearDown() override
    {
        // The converter factory lets go of its imports first, since the writer factory it was
        // given loses its own in the base's TearDown.
        m_converters->ReleaseImports();
        StereoVideoWriters::TearDown();
    }

    // EXPECT is used in these helpers because ASSERT can only return from a void function. A
    // failure therefore does not stop the caller, which has to test the reference itself.
    qvl::Ref<vk::IVideoConverter> NewConverter()
    {
        qvl::Ref<qvl::IObject> object;
        EXPECT_EQ(m_converters->CreateObject(object.OutParam()), 0);
        return qvl::Ref<vk::IVideoConverter>(object.Get());
    }

    qvl::Ref<vk::IVideoData> LoadMovie(const std::string& path)
    {
        qvl::Ref<vk::IData> data;
        MovieIntake intake;
        // The intake lives on the stack. The reference taken here keeps a balanced AddRef and
        // Release during the load from bringing its count down to zero.
        intake.AddRef();
        EXPECT_GE(intake.LoadData(path.c_str(), data.OutParam()), 0) << path;
        return qvl::Ref<vk::IVideoData>(data.Get());
    }

    // The size is that of the whole picture, so "128x48" gives a side-by-side movie two eyes of
    // 64x48. Six frames are made, which fixes the progress values the tests expect. Error output
    // is merged into the result so that a failed run shows its reason.
    std::string MakeMovie(const std::string& name, const std::string& size)
    {
        const std::string path = (m_folder / name).string();
        const qvltest::CommandResult made = qvltest::RunCommand(
            "ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=" + size + ":rate=10 -frames:v 6 -c:v mpeg4 -q:v 2 " +
            testing_support::ShellQuoted("file:" + path) + " 2>&1");
        EXPECT_EQ(made.exitCode, 0) << made.output;
        return path;
    }

    // One recorder receives all three events, so its log also shows their order. The connections
    // go into the caller's vector and are thus held beyond this function.
    qvl::Ref<cliptest::EventLog> Listen(vk::IVideoConverter* converter,
                                        std::vector<qvl::Ref<qvl::IConnection>>& connections)
    {
        qvl::Ref<cliptest::EventLog> recorder(new cliptest::EventLog());
        for (auto event :
             {&vk::IDataConverter::StartedEvent, &vk::IDataConverter::ProgressEvent, &vk::IDataConverter::ReadyEvent}) {
            qvl::Ref<qvl::IConnection> c;
            qvl::Connect<vk::IDataConverter>(converter, event, recorder.Get(), &cliptest::EventLog::On, 0,
                                             qvl::DELIVERY_DIRECT, c.OutParam());
            connections.push_back(c);
        }
        return recorder;
    }

    qvl::Ref<vk::CVideoConverterFactory> m_converters;
};

}  // namespace

TEST_F(VideoConverters, SideBySideMovieKeepsItsLayoutAndPictures)
{
    const std::string source = MakeMovie("stone_SBS.mp4", "128x48");
    auto video = LoadMovie(source);
    ASSERT_TRUE(video);
    auto converter = NewConverter();
    ASSERT_TRUE(converter);
    std::vector<qvl::Ref<qvl::IConnection>> connections;
    auto recorder = Listen(converter.Get(), connections);
    ASSERT_EQ(converter->SetInput(0, video.Get()), 0);
    const std::string output = (m_folder / "again").string();
    ASSERT_EQ(converter->SetOutputFileName(output.c_str()), 0);
    ASSERT_EQ(converter->Convert(), 0);
    // Progress is the whole percentage of frames done, rounded down: 1 of 6 gives 100 / 6 = 16,
    // and 5 of 6 gives 500 / 6 = 83.
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"Started", "Progress 16", "Progress 33", "Progress 50",
                                                       "Progress 66", "Progress 83", "Progress 100", "Ready"}));
    qvl::Ref<qvl::IObject> result;
    ASSERT_EQ(converter->GetOutput(0, result.OutParam()), 0);
    EXPECT_TRUE(qvl::Ref<vk::IVideoData>(result.Get()));

    // The output name was set without an extension, and the movie is found with .mp4 added.
    const std::string movie = output + ".mp4";
    EXPECT_EQ(reelouttest::ProbeValue(movie, "stream=width,height", "-select_streams v"), "128\n48");
    const auto written = reelouttest::DecodeFrames(movie, (m_folder / "written.rgb").string(), 128, 48);
    const auto original = reelouttest::DecodeFrames(source, (m_folder / "original.rgb").string(), 128, 48);
    // The loop below indexes both lists by the length of the first, so a difference in length has
    // to end the test here.
    ASSERT_EQ(written.size(), original.size());
    // The pictures have been through a second lossy encode, so they are compared by their
    // signal-to-noise ratio and not byte for byte.
    for (size_t i = 0; i < written.size(); ++i)
        EXPECT_GT(reelouttest::Psnr(written[i], original[i]), 35.0) << "frame " << i;
    EXPECT_EQ(ReadBack(movie).first.at("CommonSettings/1.0\\StereoSplitType"), "side-by-side");
}

// One converter goes through all the steps, and each step builds on the state left by the one
// before. The order therefore matters: the output name is set before the input is tried, and the
// last conversion shows that earlier refusals do not block a later start.
TEST_F(VideoConverters, RefusalsAndCancel)
{
    auto converter = NewConverter();
    std::vector<qvl::Ref<qvl::IConnection>> connections;
    auto recorder = Listen(converter.Get(), connections);
    // The refusal for want of an output name must print nothing, unlike the refusals captured
    // further down.
    testing::internal::CaptureStdout();
    EXPECT_EQ(converter->Convert(), -7);  // no output name
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_EQ(converter->SetOutputFileName((m_folder / "out").c_str()), 0);
    // The check lines name the converter's source as they always have.
    testing::internal::CaptureStdout();
    EXPECT_EQ(converter->Convert(), -4);  // no input
    EXPECT_EQ(converter->SetInput(1, nullptr), -7);
    // The converter is a valid object but not a movie, so this covers a wrong type where the line
    // above covers a wrong index and null.
    EXPECT_EQ(converter->SetInput(0, converter.Get()), -7);
    const std::string lines = testing::internal::GetCapturedStdout();
    EXPECT_NE(lines.find("QVL_FORWARD_FAILURE: [../../Src/CVideoConverter:"), std::string::npos) << lines;
    EXPECT_NE(lines.find("QVL_CHECK_PRECOND: [../../Src/CVideoConverter:"), std::string::npos) << lines;
    EXPECT_EQ(lines.find("VideoConverter.cpp"), std::string::npos) << lines;
    auto overUnder = LoadMovie(MakeMovie("stone_OU.mp4", "64x96"));
    // An over-under movie is accepted as input and only refused by Convert.
    ASSERT_EQ(converter->SetInput(0, overUnder.Get()), 0);
    EXPECT_EQ(converter->Convert(), -1);
    // None of the refusals so far may have sent an event, not even Started.
    EXPECT_TRUE(recorder->log.empty());

    auto mono = LoadMovie(MakeMovie("stone_MONO.mp4", "64x48"));
    ASSERT_EQ(converter->SetInput(0, mono.Get()), 0);
    // The cancel comes from within the first progress event, while Convert is still running. The
    // prefix test lets Started pass, so exactly one frame is reported and Ready never follows.
    recorder->onEntry = [&](const std::string& entry) {
        if (entry.rfind("Progress", 0) == 0)
            converter->Cancel();
    };
    EXPECT_EQ(converter->Convert(), -1);
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"Started", "Progress 16"}));
    // A cancelled conversion must leave no partial movie under the final name.
    EXPECT_FALSE(qvltest::Exists((m_folder / "out.mp4").string()));
}
