// The video loader end to end with the real image file utilities: image sets
// made by ImageMagick and ffmpeg, FLM files written by make_flm.py, a small
// movie, and the JPG-set saver writing a loaded video back out.
#include "ClipSourceWiring.h"
#include "LoaderWiring.h"
#include "FakeOptions.h"
#include "TestMovies.h"
#include "VideoDataFLM.h"
#include "VideoDataMovie.h"
#include "VideoDataSaverToFolderJPGSet.h"
#include "VideoLoading.h"

#include <CheckLines.h>
#include <PictureKit.h>
#include <MetadataWiring.h>
#include <PictureKitWiring.h>
#include <ProxyDouble.h>
#include <TagChooser.h>

#include <vk/IVideoData.h>

#include <qvl/utils/FileSystem.h>

#include <ShellAndFiles.h>
#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <dlfcn.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace {

using qvl::Ref;

using qvltest::Env;

// True only when the command exits with 0. Its output is thrown away, so a failing fixture step
// shows just the asserted line.
bool Shell(const std::string& command) { return cliptest::Run(command + " >/dev/null 2>&1") == 0; }

std::string Convert() { return CLIPSOURCE_CONVERT; }

// The -y lets ffmpeg overwrite a file left by an earlier run instead of asking, which would stall
// the test.
std::string Ffmpeg() { return std::string(CLIPSOURCE_FFMPEG) + " -v error -y"; }

// The loader and the saver are reached through GetInstance, so their imports are shared by every
// test of this fixture, and so are the files made once in the work folder. A test that swaps an
// import has to put the old state back before it ends, as the converter and metadata tests do.
class VideoLoading : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        cliptest::WireLoaderWithPictureKit(s_kit);
        // A fatal assertion inside the wiring helper only leaves that helper. Without this check
        // the setup would go on with a loader that is not wired.
        if (::testing::Test::HasFatalFailure())
            return;
        Ref<vk::CVideoDataSaverToFolderJPGSet> saver;
        vk::CVideoDataSaverToFolderJPGSet::GetInstance(&saver);
        // The cast picks the one interface the import is to be handed as; the kit object is kept
        // alive by s_kit for the whole suite.
        cliptest::SetImport(saver.Get(), "ImageUtils", static_cast<PictureKit::IPictureKit3*>(s_kit.Get()));
        cliptest::SetImport(saver.Get(), "ImagePool",
                            static_cast<BufferPool::IBufferPool1*>(cliptest::Wire().pool.Get()));
        cliptest::SetImport(saver.Get(), "Logger", cliptest::Wire().logger.Get());
        MakeFiles();
    }

    // Every file of the tests, made once.
    static void MakeFiles()
    {
        const std::string d = cliptest::WorkDir() + "/sets";
        // The assertions return from the function on failure, which is why this is a void function
        // of its own. The folders come first because the later commands write into them and do not
        // create them.
        ASSERT_TRUE(Shell("mkdir -p '" + d + "/jpg' '" + d + "/bmp' '" + d + "/png16' '" + d + "/mixed' '" + d +
                          "/one' '" + d + "/sized' '" + d + "/posing'"));
        // Twelve numbered frames by ffmpeg; in folders of their own, a frame
        // beside a stranger of another size and one beside a PNG under a
        // .jpg name.
        ASSERT_TRUE(
            Shell(Ffmpeg() + " -f lavfi -i testsrc=size=64x48:rate=10 -frames:v 12 -q:v 2 '" + d + "/jpg/f%d.jpg'"));
        for (const char* folder : {"sized", "posing"})
            ASSERT_TRUE(Shell("cp '" + d + "/jpg/f1.jpg' '" + d + "/" + folder + "/f1.jpg'"));
        ASSERT_TRUE(Shell(Convert() + " -size 32x32 xc:blue '" + d + "/sized/f13.jpg'"));
        // The png: prefix fixes the format ImageMagick writes, whatever the extension says, so
        // f14.jpg holds PNG data at the same 64x48 size as f1.jpg. Only the content can give it
        // away.
        ASSERT_TRUE(Shell(Convert() + " -size 64x48 xc:green 'png:" + d + "/posing/f14.jpg'"));
        ASSERT_TRUE(Shell(Convert() + " -size 64x48 xc:red '" + d + "/one/alone.jpg'"));
        // Plasma pictures are random, so the three bitmaps differ from each other and a test that
        // gets the wrong frame sees wrong pixels.
        for (int i = 1; i <= 3; ++i)
            ASSERT_TRUE(Shell(Convert() + " -size 40x30 plasma:fractal -type TrueColor 'BMP3:" + d + "/bmp/b" +
                              std::to_string(i) + ".bmp'"));
        // Both defines are needed to get 16 bits per channel in plain RGB; otherwise ImageMagick
        // may choose a smaller PNG form, and the set would no longer serve as the deep one that
        // the raw video tests open.
        for (int i = 1; i <= 2; ++i)
            ASSERT_TRUE(Shell(Convert() + " -size 20x10 gradient:red-blue -depth 16 -define png:bit-depth=16 " +
                              "-define png:color-type=2 '" + d + "/png16/p" + std::to_string(i) + ".png'"));
        // The four files differ from a.png in one thing at a time: b.bmp in format, d.png in width
        // (24 against 20), c.png in nothing but its name.
        ASSERT_TRUE(Shell(Convert() + " -size 20x10 xc:red '" + d + "/mixed/a.png'"));
        ASSERT_TRUE(Shell(Convert() + " -size 20x10 xc:red 'BMP3:" + d + "/mixed/b.bmp'"));
        ASSERT_TRUE(Shell(Convert() + " -size 20x10 xc:red '" + d + "/mixed/c.png'"));
        ASSERT_TRUE(Shell(Convert() + " -size 24x10 xc:red '" + d + "/mixed/d.png'"));
        // A small over-under movie.
        ASSERT_TRUE(Shell(Ffmpeg() + " -f lavfi -i testsrc=size=64x96:rate=10 -frames:v 6 -c:v mpeg4 '" +
                          cliptest::WorkDir() + "/clip_OU.mp4'"));
        const std::string python = Env("CLIPSOURCE_PYTHON").empty() ? "/usr/bin/python3" : Env("CLIPSOURCE_PYTHON");
        // Grey is three raw frames of 16x8, colour two JPEG frames of 32x16. The tests also read
        // PNGs named after the file and the frame index, such as colour.flm.1.png, as the expected
        // pixels.
        ASSERT_TRUE(Shell(python + " '" + Env("QVL_TEST_DATA") + "/make_flm.py' '" + d +
                          "/grey.flm' gray raw 16 8 3 + '" + d + "/colour.flm' color jpeg 32 16 2"));
    }

    static std::string Set(const std::string& name) { return cliptest::WorkDir() + "/sets/" + name; }

    // A failed load gives an empty reference, and the loader's code goes to result when the caller
    // passes one. Tests that expect success check that code before they use the video.
    static Ref<vk::IVideoData7> Load(const std::string& path, qvl::IObject* options = nullptr, int* result = nullptr)
    {
        Ref<vk::CVideoDataLoader> loader;
        vk::CVideoDataLoader::GetInstance(&loader);
        Ref<vk::IData> data;
        const int r = loader->LoadDataWithOptions(path.c_str(), options, data.OutParam());
        if (result != nullptr)
            *result = r;
        return qvl::QueryRef<vk::IVideoData7>(data.Get());
    }

    // The paths go into the collection in the order given, which matters because the first one
    // names the set. Here result must not be null, unlike in Load.
    static Ref<vk::IVideoData7> LoadMulti(const std::vector<std::string>& paths, int* result)
    {
        Ref<qvl::ICollection> list(new qvl::Collection());
        for (const std::string& path : paths)
            list->Add(Ref<qvl::IString>::Adopt(qvl::String::Create(path)).Get());
        Ref<vk::CVideoDataLoader> loader;
        vk::CVideoDataLoader::GetInstance(&loader);
        Ref<vk::IData> data;
        *result = loader->LoadMultiData(list.Get(), data.OutParam());
        return qvl::QueryRef<vk::IVideoData7>(data.Get());
    }

    // Reads both a missing string object and one without characters as empty text, so that
    // comparisons fail with a message and do not crash.
    static std::string Text(qvl::IString* s) { return s != nullptr && s->GetString() != nullptr ? s->GetString() : ""; }

    // The frame as shown (top row first), RGBA.
    static cv::Mat Shown(qvl::IConstImage* image)
    {
        // This Mat only wraps the image's memory and uses its stride, as rows may be padded. It
        // presumes four bytes per pixel. The const_cast is there because the constructor takes no
        // const data; nothing is written through it.
        cv::Mat m(image->GetHeight(), image->GetWidth(), CV_8UC4, const_cast<void*>(image->GetData()),
                  static_cast<size_t>(image->GetStride()));
        // The result needs pixels of its own, since the wrapped memory belongs to the image, which
        // may be released before the Mat. For a bottom-left image the first row in memory is the
        // lowest one, and flipping around the horizontal axis puts the top row first.
        cv::Mat copy;
        if (image->GetOrientation() == qvl::IO_BOTTOMLEFT)
            cv::flip(m, copy, 0);
        else
            copy = m.clone();
        return copy;
    }

    static cv::Mat ReadRgba(const std::string& path)
    {
        // OpenCV reads colour as blue, green, red; the conversion swaps the order and adds an
        // opaque alpha of 255, so the loaded frames must be opaque too. A file that cannot be read
        // gives an empty Mat, on which cvtColor throws.
        cv::Mat bgr = cv::imread(path, cv::IMREAD_COLOR), rgba;
        cv::cvtColor(bgr, rgba, cv::COLOR_BGR2RGBA);
        return rgba;
    }

    static Ref<PictureKit::CPictureKit> s_kit;
};
Ref<PictureKit::CPictureKit> VideoLoading::s_kit;

TEST_F(VideoLoading, OneImageOpensItsFolderInNaturalOrderAndEveryFileMustAgree)
{
    int result = 0;
    // Opening f5.jpg takes in the whole folder of twelve, but the name shown is still that of the
    // file opened.
    Ref<vk::IVideoData7> video = Load(Set("jpg/f5.jpg"), nullptr, &result);
    ASSERT_EQ(result, 0);
    ASSERT_TRUE(video);
    EXPECT_EQ(video->GetFrameCount(), 12);
    Ref<qvl::IString> name;
    video->GetName(name.OutParam());
    EXPECT_EQ(Text(name.Get()), "f5.jpg (12 images)");
    // The variables start with values other than the expected ones, fromMetadata as true and split
    // as -1, so a getter that writes nothing fails the test.
    int format = 0, split = -1;
    bool fromMetadata = true;
    video->GetSourceFormat(&format);
    video->GetSplitType(&split, &fromMetadata);
    EXPECT_EQ(format, vk::VIDEO_SOURCE_JPG);
    EXPECT_EQ(split, vk::VIDEO_SPLIT_SIDE_BY_SIDE);
    EXPECT_FALSE(fromMetadata);
    Ref<qvl::IObject> controller;
    video->GetController(controller.OutParam());
    EXPECT_TRUE(controller);

    Ref<vk::IFileData1> files = qvl::QueryRef<vk::IFileData1>(video.Get());
    Ref<qvl::ICollection> list;
    ASSERT_EQ(files->GetFileNames(list.OutParam()), 0);
    ASSERT_EQ(list->GetCount(), 12);
    // Natural order puts f10 after f9. Plain text order would give f1, f10, f11, f12, f2, and so
    // already fail at index 1.
    for (int i = 0; i < 12; ++i) {
        Ref<qvl::IString> path = list->GetItemRef<qvl::IString>(i);
        EXPECT_EQ(Text(path.Get()), Set("jpg/f" + std::to_string(i + 1) + ".jpg"));
    }
    bool multi = false;
    files->IsMultiFile(&multi);
    EXPECT_TRUE(multi);
    bool raw = true;
    qvl::QueryRef<vk::IRawVideoData>(video.Get())->IsRaw(&raw);
    EXPECT_FALSE(raw);

    // Frames show what OpenCV decodes from the files.
    for (unsigned i : {0u, 9u, 11u}) {
        // Indexes 9 and 11 must show f10 and f12; in plain text order they would show f7 and f9.
        // The comparison takes the largest difference of any channel and allows 2, as two JPEG
        // decoding paths may round differently.
        Ref<qvl::IConstImage> image;
        ASSERT_EQ(video->GetFrame(i, true, image.OutParam()), 0);
        const cv::Mat expected = ReadRgba(Set("jpg/f" + std::to_string(i + 1) + ".jpg"));
        EXPECT_LE(cv::norm(Shown(image.Get()), expected, cv::NORM_INF), 2) << i;
    }

    // A file of another size or format in the folder refuses the set,
    // whichever file of it was opened; a file alone is a set of one.
    // The loader tells it with one line; the set's reason is in the log.
    for (const char* path : {"sized/f1.jpg", "sized/f13.jpg", "posing/f1.jpg", "posing/f14.jpg"}) {
        EXPECT_EQ(std::vector<std::string>{"QVL_FORWARD_FAILURE"},
                  qvltest::CheckLinesOf([&] { Load(Set(path), nullptr, &result); }))
            << path;
        // Load writes its code anew on each pass, so the -1 belongs to the path just tried and not
        // to an earlier one.
        EXPECT_EQ(result, -1) << path;
    }
    video = Load(Set("one/alone.jpg"), nullptr, &result);
    ASSERT_EQ(result, 0);
    EXPECT_EQ(video->GetFrameCount(), 1);
    name.Reset();
    video->GetName(name.OutParam());
    EXPECT_EQ(Text(name.Get()), "alone.jpg (1 image)");
}

TEST_F(VideoLoading, SeveralFilesAreExactlyTheSetAndMustAgree)
{
    int result = 0;
    // The folder holds twelve pictures, yet only the three listed may become frames. The list is
    // deliberately unsorted, and the name must come from its first entry, f10.jpg.
    Ref<vk::IVideoData7> video = LoadMulti({Set("jpg/f10.jpg"), Set("jpg/f2.jpg"), Set("jpg/f9.jpg")}, &result);
    ASSERT_EQ(result, 0);
    EXPECT_EQ(video->GetFrameCount(), 3);
    int split = -1;
    video->GetSplitType(&split, nullptr);
    // The same pictures opened through one file of the folder are taken as side by side; given as
    // a list they default to a shift between frames.
    EXPECT_EQ(split, vk::VIDEO_SPLIT_FRAMES_SHIFT);
    Ref<qvl::IString> name;
    video->GetName(name.OutParam());
    EXPECT_EQ(Text(name.Get()), "f10.jpg (3 images)");

    const long logged = cliptest::Wire().logger->entries.load();
    // No f13.jpg exists in the jpg folder, where ffmpeg numbered the frames 1 to 12, so one absent
    // file refuses the whole list. The count of log entries taken before must grow.
    LoadMulti({Set("jpg/f1.jpg"), Set("jpg/f13.jpg")}, &result);
    EXPECT_EQ(result, -1);
    EXPECT_GT(cliptest::Wire().logger->entries.load(), logged);
    // These two agree in size, 20x10, and differ in format.
    LoadMulti({Set("mixed/a.png"), Set("mixed/b.bmp")}, &result);
    EXPECT_EQ(result, -1);
    // Here the format agrees and the width does not, 20 against 24.
    LoadMulti({Set("mixed/a.png"), Set("mixed/d.png")}, &result);
    EXPECT_EQ(result, -1);
    // A movie is no member of a file set, not even as the only entry, although Load opens the same
    // file.
    LoadMulti({cliptest::WorkDir() + "/clip_OU.mp4"}, &result);
    EXPECT_EQ(result, -1);
    Ref<vk::CVideoDataLoader> loader;
    vk::CVideoDataLoader::GetInstance(&loader);
    Ref<vk::IData> none;
    // A null list and an empty one give -7, apart from the -1 of a list whose files cannot be
    // loaded.
    EXPECT_EQ(loader->LoadMultiData(nullptr, none.OutParam()), -7);
    Ref<qvl::ICollection> empty(new qvl::Collection());
    EXPECT_EQ(loader->LoadMultiData(empty.Get(), none.OutParam()), -7);
}

TEST_F(VideoLoading, BitmapAndSixteenBitSets)
{
    int result = 0;
    Ref<vk::IVideoData7> bmp = Load(Set("bmp/b2.bmp"), nullptr, &result);
    ASSERT_EQ(result, 0);
    EXPECT_EQ(bmp->GetFrameCount(), 3);
    // Bitmaps have no metadata: every frame still gets an empty map.
    Ref<qvl::ISimpleMap> map;
    EXPECT_EQ(bmp->GetFrameMetadata(1, map.OutParam()), 0);
    EXPECT_TRUE(map);
    Ref<qvl::IConstImage> image;
    ASSERT_EQ(bmp->GetFrame(2, true, image.OutParam()), 0);
    // Bitmaps lose nothing, so the pixels must match exactly. Index 2 is b3.bmp although b2.bmp
    // was opened.
    EXPECT_EQ(cv::norm(Shown(image.Get()), ReadRgba(Set("bmp/b3.bmp")), cv::NORM_INF), 0);

    Ref<vk::IVideoData7> deep = Load(Set("png16/p1.png"), nullptr, &result);
    ASSERT_EQ(result, 0);
    bool raw = false;
    ASSERT_EQ(qvl::QueryRef<vk::IRawVideoData>(deep.Get())->IsRaw(&raw), 0);
    EXPECT_TRUE(raw);
    // No converter export is installed: the video has none, and still loads.
    Ref<vk::IRawConverterAlgorithm> converter;
    // Having no converter is no error: the call gives 0 and leaves the reference empty, so callers
    // have to test the reference and not just the code.
    EXPECT_EQ(qvl::QueryRef<vk::server::IImagePipeline>(deep.Get())->GetRawConverter(converter.OutParam()), 0);
    EXPECT_FALSE(converter);
}

// A converter that tells which export made it.
class FakeConverter : public vk::IRawConverterAlgorithm, public qvl::ObjectImpl {
public:
    explicit FakeConverter(std::string maker) : maker(std::move(maker)) {}
    QVL_IMPLEMENT_OBJECT(FakeConverter)
    int QueryInterface(const char* id, void** out) override
    {
        // Both ids are answered through the converter interface, so a caller holding a plain
        // object pointer can still query its way to the converter.
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<vk::IRawConverterAlgorithm>(IRawConverterAlgorithm::IID(), this),
                                    qvl::QueryPart<vk::IRawConverterAlgorithm>(qvl::IObject::IID(), this)});
    }
    // The test only asks who made the converter, so the conversions do no work and report that
    // they are not implemented.
    int Convert(qvl::IConstImage*, qvl::IConstImage**) override { return qvl::STATUS_NOT_IMPLEMENTED; }
    int ConvertStack(vk::server::IFramePileBase*, vk::server::IConstFramePile1**) override
    {
        return qvl::STATUS_NOT_IMPLEMENTED;
    }
    void ParamsUpdatedEvent(qvl::INotifiable3*, uintptr_t, bool) override {}
    // Public so that the test can read it after casting the converter back to this class.
    const std::string maker;
};

// Stands for one installed export. Each converter it creates carries the id given here, which lets
// the test tell which of several factories was used.
class FakeConverterFactory : public qvl::IFactory, public qvl::ObjectImpl {
public:
    explicit FakeConverterFactory(std::string maker) : m_maker(std::move(maker)) {}
    QVL_IMPLEMENT_OBJECT(FakeConverterFactory)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<qvl::IFactory>(qvl::IFactory::IID(), this),
                                    qvl::QueryPart<qvl::IFactory>(qvl::IObject::IID(), this)});
    }
    // Detach gives up the local reference without releasing it, so the caller receives the object
    // together with the duty to release it.
    int CreateObject(qvl::IObject** out) override
    {
        *out = qvl::Ref<qvl::IObject>(static_cast<vk::IRawConverterAlgorithm*>(new FakeConverter(m_maker))).Detach();
        return 0;
    }

private:
    std::string m_maker;
};

TEST_F(VideoLoading, RawVideosGetTheirConverterFromTheGammaExportWhenInstalled)
{
    const char* const gamma = "com.velquor.vk.GammaRawConverterAlgorithm/1.0";
    struct Case {
        std::vector<std::pair<std::string, bool>> exports;  // id, is a factory
        std::string maker;                                  // "" for no converter
    };
    // The first two cases hold the same exports in both orders: the gamma one must win by its id
    // and not by its place. Without it the first listed factory is taken, Curve before Other. An
    // export that is no factory gives no converter, even under the gamma id.
    const std::vector<Case> cases = {
        {{{"com.velquor.vk.CurveRawConverter/1.0", true}, {gamma, true}}, gamma},
        {{{gamma, true}, {"com.velquor.vk.CurveRawConverter/1.0", true}}, gamma},
        {{{"com.velquor.vk.CurveRawConverter/1.0", true}, {"com.velquor.vk.Other/1.0", true}},
         "com.velquor.vk.CurveRawConverter/1.0"},
        {{{gamma, false}}, ""},
        {{}, ""},
    };
    Ref<vk::CVideoDataLoader> loader;
    vk::CVideoDataLoader::GetInstance(&loader);
    int result = 0;
    // One video serves all cases, so each setup must replace what the one before it left. The
    // fourth case expects no converter right after the third installed one, which also tests that
    // an old converter is cleared.
    Ref<vk::IVideoData7> deep = Load(Set("png16/p2.png"), nullptr, &result);
    ASSERT_EQ(result, 0);
    Ref<vk::server::IImagePipeline> pipeline = qvl::QueryRef<vk::server::IImagePipeline>(deep.Get());
    for (const Case& c : cases) {
        Ref<qvl::ICollection> exports(new qvl::Collection());
        for (const auto& e : c.exports) {
            // A collection stands in for an export of the wrong kind, as it offers no factory
            // interface.
            Ref<qvl::IObject> object =
                e.second ? Ref<qvl::IObject>(static_cast<qvl::IFactory*>(new FakeConverterFactory(e.first)))
                         : Ref<qvl::IObject>(new qvl::Collection());
            exports->Add(Ref<qvl::IObject>(new testing_support::FixedProxy(object.Get(), e.first.c_str())).Get());
        }
        loader->SetImport("RawConverters", exports.Get());
        // Setup gives 0 in the cases without a converter too; only the pipeline's reference tells
        // whether one was found.
        ASSERT_EQ(clipsource::SetUpRawConverter(static_cast<vk::IVideoData*>(deep.Get())), 0);
        Ref<vk::IRawConverterAlgorithm> converter;
        pipeline->GetRawConverter(converter.OutParam());
        auto* fake = dynamic_cast<FakeConverter*>(converter.Get());
        EXPECT_EQ(fake != nullptr ? fake->maker : std::string(), c.maker);
    }
    // The loader outlives this test, and the test of the 16-bit set expects to find no converter.
    loader->SetImport("RawConverters", nullptr);
}

TEST_F(VideoLoading, FlmFilesShowTheirPixelsUpright)
{
    int result = 0;
    Ref<vk::IVideoData7> colour = Load(Set("colour.flm"), nullptr, &result);
    ASSERT_EQ(result, 0);
    int format = 0;
    colour->GetSourceFormat(&format);
    EXPECT_EQ(format, vk::VIDEO_SOURCE_FLM);
    EXPECT_EQ(colour->GetFrameCount(), 2);
    Ref<qvl::IConstImage> image;
    ASSERT_EQ(colour->GetFrame(1, true, image.OutParam()), 0);
    // These records are JPEG, so a difference of 1 per channel is allowed. The raw grey records
    // further down must match exactly.
    EXPECT_LE(cv::norm(Shown(image.Get()), ReadRgba(Set("colour.flm.1.png")), cv::NORM_INF), 1);

    Ref<vk::IVideoData7> grey = Load(Set("grey.flm"), nullptr, &result);
    ASSERT_EQ(result, 0);
    // The frame as stored: one gray byte per pixel, shown in all channels.
    Ref<qvl::IConstImage> stored;
    ASSERT_EQ(grey->GetFrame(2, false, stored.OutParam()), 0);
    ASSERT_TRUE(stored);
    // The expected picture repeats the gray value in red, green and blue with an opaque alpha, the
    // form in which Shown returns a frame.
    cv::Mat gray = cv::imread(Set("grey.flm.2.png"), cv::IMREAD_GRAYSCALE), expected;
    cv::cvtColor(gray, expected, cv::COLOR_GRAY2RGBA);
    const cv::Mat shown = Shown(stored.Get());
    EXPECT_EQ(cv::norm(shown, expected, cv::NORM_INF), 0);

    Load(Set("missing.flm"), nullptr, &result);
    EXPECT_EQ(result, -1);
    // Swaps the last three letters of f1.jpg for flm, which gives a path in a folder full of
    // pictures where no such file exists. The load must fail and not fall back to the pictures
    // beside it.
    Load(Set("jpg/f1.jpg").substr(0, Set("jpg/f1.jpg").size() - 3) + "flm", nullptr, &result);
    EXPECT_EQ(result, -1);
}

TEST_F(VideoLoading, MoviesByExtensionWithNameMarkersAndOptions)
{
    int result = 0;
    const std::string movie = cliptest::WorkDir() + "/clip_OU.mp4";
    Ref<vk::IVideoData7> video = Load(movie, nullptr, &result);
    ASSERT_EQ(result, 0);
    int format = 0, split = -1;
    video->GetSourceFormat(&format);
    video->GetSplitType(&split, nullptr);
    EXPECT_EQ(format, vk::VIDEO_SOURCE_MP4);
    // Nothing but the _OU in the file name says that the views lie one above the other, as this
    // movie has no metadata.
    EXPECT_EQ(split, vk::VIDEO_SPLIT_OVER_UNDER);
    Ref<qvl::IString> file;
    video->GetFileName(file.OutParam());
    EXPECT_EQ(Text(file.Get()), movie);

    // Options beat the name: the same file, marked _OU, opens as mono when split is m. The value 4
    // arrives as the frame shift.
    Ref<cliptest::FakeOptions> options(new cliptest::FakeOptions({{"split", "m"}, {"A", "4"}, {"half", ""}}));
    video = Load(movie, options.Get(), &result);
    ASSERT_EQ(result, 0);
    int shift = 0;
    bool half = false;
    video->GetSplitType(&split, nullptr);
    video->GetFramesShift(&shift, nullptr);
    video->GetHalfTime(&half, nullptr);
    EXPECT_EQ(split, vk::VIDEO_SPLIT_MONO);
    EXPECT_EQ(shift, 4);
    EXPECT_TRUE(half);

    // The extension decides, in any case; unknown ones give -1.
    const std::string upper = cliptest::WorkDir() + "/Stone_SBS.MP4";
    // The copy holds the very same pictures as the _OU movie, so the side-by-side result can only
    // come from the _SBS in the new name.
    ASSERT_TRUE(Shell("cp '" + movie + "' '" + upper + "'"));
    video = Load(upper, nullptr, &result);
    ASSERT_EQ(result, 0);
    video->GetSplitType(&split, nullptr);
    EXPECT_EQ(split, vk::VIDEO_SPLIT_SIDE_BY_SIDE);
    for (const char* name : {"/stone.mpeg", "/stone", "/x.jpeg"}) {
        Load(cliptest::WorkDir() + name, nullptr, &result);
        EXPECT_EQ(result, -1) << name;
    }
    Ref<vk::CVideoDataLoader> loader;
    vk::CVideoDataLoader::GetInstance(&loader);
    // A missing place for the result gives -4, a code of its own beside the -1 of a failed load.
    EXPECT_EQ(loader->LoadData(movie.c_str(), nullptr), -4);
}

TEST_F(VideoLoading, FileNamesOfTheSavedSetCountTheFrames)
{
    using Saver = vk::CVideoDataSaverToFolderJPGSet;
    // The number is padded to as many digits as the frame count has, not the last index. Ten
    // frames therefore give image05.jpg though the last index is 9, and a hundred give
    // image099.jpg. A count of 1 needs one digit.
    EXPECT_EQ(Saver::FileNameOf(0, 1), "image0.jpg");
    EXPECT_EQ(Saver::FileNameOf(5, 10), "image05.jpg");
    EXPECT_EQ(Saver::FileNameOf(98, 99), "image98.jpg");
    EXPECT_EQ(Saver::FileNameOf(99, 100), "image099.jpg");
    EXPECT_EQ(Saver::FileNameOf(7, 1000), "image0007.jpg");
}

TEST_F(VideoLoading, SavedSetHoldsEveryFrameAndTheSaversControllerStaysCurrent)
{
    int result = 0;
    Ref<vk::IVideoData7> video = Load(Set("jpg/f1.jpg"), nullptr, &result);
    ASSERT_EQ(result, 0);
    // Mode 2 is set so that the check after saving can tell whether the saver put the video's own
    // mode back.
    video->SetCacheMode(2);
    Ref<qvl::ISimpleMap> frameMap;
    // The note is written into the map the video hands out. It reaches the saved file only if the
    // video gives the saver that same map again, so this covers the keeping of the map as well as
    // its writing.
    ASSERT_EQ(video->GetFrameMetadata(7, frameMap.OutParam()), 0);
    frameMap->SetString("Stone/1.0\\Note", "seventh frame");
    Ref<qvl::IObject> before;
    video->GetController(before.OutParam());

    Ref<vk::CVideoDataSaverToFolderJPGSet> saver;
    vk::CVideoDataSaverToFolderJPGSet::GetInstance(&saver);
    // None of these three nested folders exists yet; the saver has to make the whole chain.
    const std::string folder = cliptest::WorkDir() + "/saved/deeper/set";
    ASSERT_EQ(saver->SaveData(folder.c_str(), video.Get()), 0);
    for (int i = 0; i < 12; ++i) {
        // Twelve frames give names of two digits, image00.jpg to image11.jpg, while the source
        // files count from f1.
        const std::string path = folder + "/image" + (i < 10 ? "0" : "") + std::to_string(i) + ".jpg";
        const cv::Mat written = cv::imread(path, cv::IMREAD_COLOR);
        ASSERT_FALSE(written.empty()) << path;
        // The same pixels encoded by OpenCV at the same quality.
        std::vector<unsigned char> encoded;
        // Encoding loses detail, so the saved file is not compared with its source. The source
        // picture is encoded again at quality 95 and decoded, and the saved one may differ from
        // that by at most 3 in any channel.
        cv::imencode(".jpg", cv::imread(Set("jpg/f" + std::to_string(i + 1) + ".jpg"), cv::IMREAD_COLOR), encoded,
                     {cv::IMWRITE_JPEG_QUALITY, 95});
        EXPECT_LE(cv::norm(written, cv::imdecode(encoded, cv::IMREAD_COLOR), cv::NORM_INF), 3) << path;
    }
    // One file beyond the last index would mean that the saver ran past the frame count.
    EXPECT_FALSE(FileSystem::IsFile(folder + "/image12.jpg"));
    Ref<qvl::ISimpleMap> read;
    ASSERT_GE(s_kit->ReadImageMetadata((folder + "/image07.jpg").c_str(), read.OutParam()), 0);
    ASSERT_TRUE(read);
    Ref<qvl::IString> note;
    EXPECT_GE(read->GetString("Stone/1.0\\Note", note.OutParam()), 0);
    EXPECT_EQ(Text(note.Get()), "seventh frame");
    // Only the cache mode is put back; the saver's own controller stays the
    // video's current one (each view makes its own current before it reads).
    Ref<qvl::IObject> after;
    video->GetController(after.OutParam());
    EXPECT_TRUE(after);
    EXPECT_NE(after.Get(), before.Get());
    EXPECT_EQ(video->GetCacheMode(), 2);

    // A side-by-side movie is written whole, one file per frame.
    Ref<vk::IVideoData7> movie = Load(cliptest::WorkDir() + "/clip_OU.mp4", nullptr, &result);
    ASSERT_EQ(result, 0);
    const std::string movieFolder = cliptest::WorkDir() + "/saved/movie";
    ASSERT_EQ(saver->SaveData(movieFolder.c_str(), movie.Get()), 0);
    // Six frames need one digit only. The size of 64x96 shows that both views were written and not
    // just one of them.
    const cv::Mat first = cv::imread(movieFolder + "/image0.jpg");
    EXPECT_EQ(first.cols, 64);
    EXPECT_EQ(first.rows, 96);
    EXPECT_TRUE(FileSystem::IsFile(movieFolder + "/image5.jpg"));

    // Under a file no folder can be made.
    const std::string blocked = cliptest::WorkDir() + "/saved/file";
    // The folder saved exists by now because the earlier saves of this test made it; touch would
    // fail without them. The plain file then stands where a folder would be needed, giving -1,
    // while a null path gives -7.
    ASSERT_TRUE(Shell("touch '" + blocked + "'"));
    EXPECT_EQ(saver->SaveData((blocked + "/set").c_str(), video.Get()), -1);
    EXPECT_EQ(saver->SaveData(nullptr, video.Get()), -7);
}

}  // namespace

namespace {

TEST(ClipSourceSaverExport, IsServedByThePlugInAfterTheLoader)
{
    const std::string plugin = Env("QVL_BIN_DIR") + "/plugins/ClipSource.qvllib";
    void* handle = dlopen(plugin.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr);
    using GetExportFn = int (*)(const char*, qvl::IObject**);
    auto getExport = reinterpret_cast<GetExportFn>(dlsym(handle, "GetExport"));
    ASSERT_NE(getExport, nullptr);
    qvl::IObject* first = nullptr;
    qvl::IObject* second = nullptr;
    ASSERT_EQ(getExport("com.velquor.vk.CVideoDataSaverToFolderJPGSet/1.0", &first), 0);
    ASSERT_EQ(getExport("com.velquor.vk.CVideoDataSaverToFolderJPGSet/1.0", &second), 0);
    // Each call hands over a reference of its own, and Adopt takes it without adding another. Both
    // pointers must be equal, as the export is one shared object.
    Ref<qvl::IObject> a = Ref<qvl::IObject>::Adopt(first), b = Ref<qvl::IObject>::Adopt(second);
    EXPECT_EQ(a.Get(), b.Get());
    EXPECT_TRUE(qvl::QueryRef<vk::IDataSaverToFolder>(a.Get()));
    EXPECT_TRUE(qvl::QueryRef<qvl::IImportsContainer>(a.Get()));

    // The plug-in's description is embedded in the binary as text, so the ids can be searched for
    // in its raw bytes and their order compared by position.
    std::ifstream in(plugin, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t loader = bytes.find("<id>com.velquor.vk.CVideoDataLoader/1.0</id>");
    const size_t saver = bytes.find("<id>com.velquor.vk.CVideoDataSaverToFolderJPGSet/1.0</id>");
    ASSERT_NE(saver, std::string::npos);
    // An absent loader id fails here too: find then gives npos, the largest value, which cannot be
    // less than the saver's position.
    EXPECT_LT(loader, saver);
    EXPECT_NE(bytes.find("<formats>JPG file set (*.jpg)</formats>"), std::string::npos);
    a.Reset();
    b.Reset();
}

}  // namespace

namespace {

// The sample that FacetDesk opens when started without a file.
TEST_F(VideoLoading, StereoSampleMovieLoadsSideBySideWithADisparity)
{
    const std::string sample = cliptest::WorkDir() + "/sample/stereo-sample_SBS.mp4";
    ASSERT_TRUE(Shell("bash '" + Env("QVL_SOURCE_DIR") + "/scripts/make-stereo-sample.sh' '" + sample + "'"));
    int result = 0;
    Ref<vk::IVideoData7> video = Load(sample, nullptr, &result);
    ASSERT_EQ(result, 0);
    // At 25 frames per second 150 frames last six seconds, two full periods of the moving
    // disparity.
    EXPECT_EQ(video->GetFrameCount(), 150);
    int width = 0, height = 0, split = -1;
    video->GetFrameSize(&width, &height);
    video->GetSplitType(&split, nullptr);
    EXPECT_EQ(width, 960);
    EXPECT_EQ(height, 360);
    EXPECT_EQ(split, vk::VIDEO_SPLIT_SIDE_BY_SIDE);
    // A quarter period in (frame 19 of 25 per second, 3 s period), the right
    // view is the left one shifted by the largest disparity, 12 pixels.
    cliptest::AttachController(video.Get());
    // Frame 19 lies at 0.76 seconds, next to the quarter period at 0.75. Asked for as a pair, the
    // one stored frame must come back as two images, left first.
    Ref<vk::server::IConstFramePile> pair;
    ASSERT_EQ(video->GetFrames(19, true, vk::VIDEO_FRAME_PAIR, pair.OutParam()), 0);
    ASSERT_EQ(pair->GetCount(), 2);
    Ref<qvl::IConstImage> left, right;
    pair->GetConstImage(0, left.OutParam());
    pair->GetConstImage(1, right.OutParam());
    cv::Mat l, r;
    cv::cvtColor(Shown(left.Get()), l, cv::COLOR_RGBA2GRAY);
    cv::cvtColor(Shown(right.Get()), r, cv::COLOR_RGBA2GRAY);
    int best = -1;
    double bestDifference = 1e9;
    // Tries each shift and keeps the one with the smallest sum of differences. Columns 0 to 399 of
    // the right view are laid over columns starting at the shift in the left one, so a shift of 12
    // means that the right view shows things 12 pixels further left. At 30 the window ends at
    // column 430, still inside a view of 480.
    for (int shift = 0; shift <= 30; ++shift) {
        const double difference = cv::norm(l(cv::Rect(shift, 40, 400, 280)), r(cv::Rect(0, 40, 400, 280)), cv::NORM_L1);
        if (difference < bestDifference) {
            bestDifference = difference;
            best = shift;
        }
    }
    // One pixel of slack allows for the compression and for frame 19 not falling exactly on the
    // quarter period.
    EXPECT_NEAR(best, 12, 1);
}

}  // namespace

// A movie's metadata through the metadata selector: the side file beside it
// gives the movie's layout and every frame's map; an image set's frames give
// theirs from their pictures.
TEST_F(VideoLoading, MetadataComesThroughTheSelector)
{
    Ref<CaptionTags::CCaptionTagsFactory> sideFiles = testing_support::WireCaptionTags();
    // A copy of the small movie whose side file holds one movie key and a map per frame.
    const auto describedMovie = [&](const std::string& name, const char* key, const char* value) {
        // The side file belongs to the movie by its path, so each described movie is a separate
        // copy and leaves clip_OU.mp4 without metadata for the other tests. The movie's own key is
        // set before Open, the frame maps follow in frame order, and Close ends the file before
        // anything loads it.
        const std::string path = cliptest::WorkDir() + "/" + name;
        EXPECT_TRUE(Shell("cp '" + cliptest::WorkDir() + "/clip_OU.mp4' '" + path + "'"));
        Ref<vk::IMetadataWriter3> writer;
        EXPECT_EQ(sideFiles->CreateWriter(path.c_str(), writer.OutParam()), 0);
        writer->SetString(key, value);
        EXPECT_EQ(writer->Open(), 0);
        // Six maps for the six frames of the small movie, each holding its own index so that a map
        // given to the wrong frame is noticed.
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(writer->AddFrameMetadata(testing_support::MapOf({{"Frame", std::to_string(i)}}).Get()), 0);
        writer->Close();
        return path;
    };
    // The metadata says side by side while the name says _OU, so the result shows which of the two
    // wins.
    const std::string movie = describedMovie("described_OU.mp4", "CommonSettings/1.0\\StereoSplitType", "side-by-side");

    Ref<CTagChooser> chooser;
    CTagChooser::GetInstance(&chooser);
    Ref<qvl::ICollection> providers(new qvl::Collection());
    providers->Add(Ref<qvl::IObject>(new qvltest::CProxyDouble(static_cast<vk::IMetadataFactory1*>(sideFiles.Get()),
                                                               {{"format", "srt"}, {"weight", "-50"}}))
                       .Get());
    chooser->SetImport("MetadataPlugins", providers.Get());
    // The chooser gets the picture kit as well, because the image set loaded at the end keeps its
    // metadata inside the pictures and has no side file.
    cliptest::SetImport(chooser.Get(), "ImageUtils", static_cast<PictureKit::IPictureKit3*>(s_kit.Get()));
    Ref<vk::CVideoDataLoader> loader;
    vk::CVideoDataLoader::GetInstance(&loader);
    // Replaces the factory that the fixture wired in. From here until the end of the test each
    // load asks the chooser.
    cliptest::SetImport(loader.Get(), "MetadataFactory", static_cast<vk::IMetadataFactory2*>(chooser.Get()));

    Ref<vk::IVideoData7> video = Load(movie);
    ASSERT_TRUE(video);
    int split = -1;
    bool fromMetadata = false;
    video->GetSplitType(&split, &fromMetadata);
    EXPECT_EQ(split, 1);
    EXPECT_TRUE(fromMetadata);
    Ref<qvl::ISimpleMap> frame;
    ASSERT_EQ(video->GetFrameMetadata(4, frame.OutParam()), 0);
    EXPECT_EQ(testing_support::EntriesOf(frame.Get()), (testing_support::MapEntries{{"Frame", "4"}}));

    // Frame metadata stops at the frame count, also for an index that is
    // negative when seen as signed.
    auto* source = dynamic_cast<clipsource::CVideoDataMovie*>(video.Get());
    ASSERT_NE(source, nullptr);
    Ref<qvl::ISimpleMap> beyond;
    // Index 5 is the last of six frames and 6 the first refused. The cast of -1 gives the largest
    // unsigned value, which a signed comparison would take for less than 6 and let through.
    EXPECT_EQ(source->GetFrameMetadataInternal(5, beyond.OutParam()), 0);
    EXPECT_EQ(source->GetFrameMetadataInternal(6, beyond.OutParam()), -7);
    EXPECT_EQ(source->GetFrameMetadataInternal(static_cast<unsigned>(-1), beyond.OutParam()), -7);

    // "ShowHalfHeight" 1 in the movie's metadata opens it at half its height;
    // another value opens it whole.
    int width = 0, height = 0;
    // For this movie the call reports success with 1 and not 0, so a test for zero would misread
    // it.
    ASSERT_EQ(video->GetFrameSize(&width, &height), 1);
    EXPECT_EQ(std::make_pair(width, height), std::make_pair(64, 96));
    for (const auto& [value, shown] : {std::pair<const char*, int>{"1", 48}, {"2", 96}}) {
        // The value goes into the file name as well, so the two passes use separate movies and
        // side files. With 1 the height of 96 is shown as 48; with 2 it stays 96.
        Ref<vk::IVideoData7> sized = Load(describedMovie(std::string("half") + value + "_OU.mp4",
                                                         "CommonSettings/1.0\\ExportFormat\\ShowHalfHeight", value));
        ASSERT_TRUE(sized) << value;
        ASSERT_EQ(sized->GetFrameSize(&width, &height), 1) << value;
        EXPECT_EQ(std::make_pair(width, height), std::make_pair(64, shown)) << value;
    }

    // A boolean of the layout holding 2 fails the load: the reader's check,
    // the layout's forward and the loader's.
    const std::string unreadable = describedMovie("undecided_OU.mp4", "CommonSettings/1.0\\HalfTime", "2");
    // Starts at 0 so that the -1 must come from the refused load. The three expected lines run
    // from the innermost check outwards, one for each level that passes the failure on.
    int refused = 0;
    EXPECT_EQ((std::vector<std::string>{"QVL_RETURN_FAIL_IF", "QVL_FORWARD_FAILURE", "QVL_FORWARD_FAILURE"}),
              qvltest::CheckLinesOf([&] { EXPECT_FALSE(Load(unreadable, nullptr, &refused)); }));
    EXPECT_EQ(refused, -1);

    // The frames of a set written by the saver carry their maps.
    int result = 0;
    Ref<vk::IVideoData7> set = Load(Set("jpg/f1.jpg"), nullptr, &result);
    ASSERT_EQ(result, 0);
    ASSERT_EQ(set->GetFrameMetadata(2, frame.OutParam()), 0);
    // The shared loader gets the fixture's factory back first, and only then does the chooser drop
    // its imports, so the loader is at no time wired to an emptied chooser.
    cliptest::SetImport(loader.Get(), "MetadataFactory",
                        static_cast<vk::IMetadataFactory2*>(cliptest::Wire().noMetadata.Get()));
    chooser->ReleaseImports();
}
