// Loading of movies, frame files and image sets into video data objects,
// with their stereo layout, controller and, for RAW image sets, converter.
#include "VideoDataLoader.h"

#include "ClipSourceLog.h"
#include "StereoLayout.h"
#include "VideoDataFLM.h"
#include "VideoDataImageFormats.h"
#include "VideoDataMovie.h"
#include "VideoLoading.h"

#include <FileHeaders/FileShape.h>

#include <vk/IVideoData.h>
#include <vk/IVideoDataController.h>
#include <vk/server/IRAWPictureData.h>

#include <qvl/Result.h>
#include <qvl/utils/FileSystem.h>

namespace clipsource {

// Lowers only the ASCII letters A to Z, so the result does not depend on the locale and other
// bytes stay as they are: "JPG" and "Jpg" both become "jpg".
std::string LowerExtension(const std::string& path)
{
    std::string extension = FileSystem::GetExtension(path);
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return extension;
}

int SourceFormatOfExtension(const std::string& extension) { return fileheaders::VideoSourceOf(extension); }

// Makes the set class that fits the code and fills it. A code outside the five image formats, a
// failed OpenFiles and a set without frames all end in STATUS_FAIL, and the latter two are logged
// here. The output is written only on success, and a null output turns the call into a mere check.
int MakeImagesMovie(const std::vector<std::string>& paths, int code, qvl::Ref<CVideoDataImage>* out)
{
    qvl::Ref<CVideoDataImage> video;
    switch (code) {
    case vk::VIDEO_SOURCE_JPG:
        video = qvl::Ref<CVideoDataImage>(new CVideoDataImageJPG());
        break;
    case vk::VIDEO_SOURCE_BMP:
        video = qvl::Ref<CVideoDataImage>(new CVideoDataImageBMP());
        break;
    case vk::VIDEO_SOURCE_PNG:
        video = qvl::Ref<CVideoDataImage>(new CVideoDataImagePNG());
        break;
    case vk::VIDEO_SOURCE_JPS:
        video = qvl::Ref<CVideoDataImage>(new CVideoDataImageJPS());
        break;
    case vk::VIDEO_SOURCE_PNS:
        video = qvl::Ref<CVideoDataImage>(new CVideoDataImagePNS());
        break;
    default:
        return qvl::STATUS_FAIL;
    }
    std::string text;
    if (video->OpenFiles(paths, text) < 0) {
        CLIPSOURCE_LOG(qvl::LOG_ERROR, "CVideoDataLoader::MakeImagesMovie") << text;
        return qvl::STATUS_FAIL;
    }
    if (video->GetFrameCount() == 0) {
        CLIPSOURCE_LOG(qvl::LOG_WARN, "CVideoDataLoader::MakeImagesMovie")
            << "Filename is incompatible. It should be finished with number.";
        return qvl::STATUS_FAIL;
    }
    if (out != nullptr)
        *out = video;
    return 0;
}

// Picks one converter export, asks its factory for a converter and gives that to the video. The
// video has to offer IImagePipeline, otherwise the call fails.
int SetUpRawConverter(qvl::IObject* video)
{
    qvl::Ref<vk::server::IImagePipeline> pipeline = qvl::QueryRef<vk::server::IImagePipeline>(video);
    QVL_RETURN_FAIL_IF_NULL(pipeline.Get());
    qvl::Ref<qvl::ICollection> exports = vk::CVideoDataLoader::GetImportCollection("RawConverters");
    qvl::Ref<qvl::IExportProxy> chosen;
    // Without any converter export the video keeps none; it still shows its
    // frames unconverted.
    const int count = exports ? exports->GetCount() : 0;
    // The first export is the fallback and the gamma converter the preferred choice wherever it
    // stands. With the gamma converter third of four, the first is chosen at i = 0, replaced at i
    // = 2, and the fourth is never looked at.
    for (int i = 0; i < count; ++i) {
        qvl::Ref<qvl::IObject> item;
        exports->GetItem(i, item.OutParam());
        qvl::Ref<qvl::IExportProxy> proxy = qvl::QueryRef<qvl::IExportProxy>(item.Get());
        if (i == 0)
            chosen = proxy;
        const char* id = proxy ? proxy->GetId() : nullptr;
        if (id != nullptr && std::string(id) == "com.velquor.vk.GammaRawConverterAlgorithm/1.0") {
            chosen = proxy;
            break;
        }
    }
    qvl::Ref<vk::IRawConverterAlgorithm> converter;
    if (chosen) {
        qvl::Ref<qvl::IObject> object;
        chosen->GetObject(object.OutParam());
        if (qvl::Ref<qvl::IFactory> factory = qvl::QueryRef<qvl::IFactory>(object.Get())) {
            qvl::Ref<qvl::IObject> made;
            factory->CreateObject(made.OutParam());
            converter = qvl::QueryRef<vk::IRawConverterAlgorithm>(made.Get());
        }
    }
    // Reached with a null converter too, when there is no export or the chosen one yields no
    // factory. That alone is no error here; only the pipeline's own refusal is passed on.
    QVL_FORWARD_FAILURE(pipeline->SetRawConverter(converter.Get()));
    return 0;
}

namespace {

// Steps shared by both load operations once the video object exists: name,
// stereo layout, controller, RAW converter. Each step tells its own failure;
// the callers pass the code on as it is.
int Finish(qvl::IObject* video, const char* fileName, int defaultSplitType, qvl::IObject* options)
{
    qvl::Ref<vk::IFileData> file = qvl::QueryRef<vk::IFileData>(video);
    QVL_RETURN_FAIL_IF_NULL(file.Get());
    file->SetFileName(fileName);
    QVL_FORWARD_FAILURE(StereoLayout::Apply(video, defaultSplitType, options));

    // The controller is not optional: CVideoDataMovie::getColorDataInternal takes speed, direction
    // and play state from it and fails without one. A missing factory import therefore fails the
    // whole load.
    qvl::Ref<vk::IVideoDataControllerFactory> factory =
        vk::CVideoDataLoader::GetImport<vk::IVideoDataControllerFactory>("VideoDataControllerFactory");
    QVL_RETURN_EPOINTER_IF_NULL(factory.Get());
    qvl::Ref<vk::IVideoData> data = qvl::QueryRef<vk::IVideoData>(video);
    QVL_RETURN_FAIL_IF_NULL(data.Get());
    qvl::Ref<vk::IVideoDataController> controller;
    QVL_FORWARD_FAILURE(factory->CreateController(data.Get(), controller.OutParam()));
    QVL_RETURN_EPOINTER_IF_NULL(controller.Get());
    QVL_FORWARD_FAILURE(data->SetController(controller.Get()));

    // Only a video that offers IRawVideoData and says it is RAW gets a converter. A failing IsRaw
    // counts as not RAW and does not stop the load.
    if (qvl::Ref<vk::IRawVideoData> raw = qvl::QueryRef<vk::IRawVideoData>(video)) {
        bool isRaw = false;
        if (raw->IsRaw(&isRaw) >= 0 && isRaw)
            QVL_FORWARD_FAILURE(SetUpRawConverter(video));
    }
    return 0;
}

// Refuses a video with no frames or an empty picture. GetFrameSize is tested against 0, since
// CVideoDataMovie answers 1 for a usable size and 0 for none instead of a negative code. The
// product is taken in 64 bits: 65536 x 65536 is 4294967296, which a 32-bit int cannot hold.
int CheckFrames(vk::IVideoData5* data)
{
    QVL_RETURN_FAIL_IF(data->GetFrameCount() == 0);
    int width = 0, height = 0;
    QVL_RETURN_FAIL_IF(data->GetFrameSize(&width, &height) == 0);
    QVL_RETURN_FAIL_IF(static_cast<int64_t>(width) * height == 0);
    return 0;
}

// The video object of one file by its source format; a failure is passed on
// by the caller with its own line.
int BuildVideo(const char* path, int code, bool profile, qvl::Ref<qvl::IObject>* video)
{
    // Relies on the movie codes lying together between VIDEO_SOURCE_MOV and VIDEO_SOURCE_AVI. A
    // new movie format numbered outside that range would fall through to the image sets and fail
    // there.
    if (code >= vk::VIDEO_SOURCE_MOV && code <= vk::VIDEO_SOURCE_AVI) {
        // The constructor cannot return an error, so a movie that did not open is recognised by
        // its frame count of 0. The cast to IVideoData7 names the one base through which the
        // object is queried.
        qvl::Ref<CVideoDataMovie> movie(new CVideoDataMovie(path, profile));
        QVL_RETURN_FAIL_IF(movie->GetFrameCount() == 0);
        *video = qvl::QueryRef<qvl::IObject>(static_cast<vk::IVideoData7*>(movie.Get()));
        return 0;
    }
    if (code == vk::VIDEO_SOURCE_FLM) {
        qvl::Ref<CVideoDataFLM> flm(new CVideoDataFLM(path));
        QVL_RETURN_FAIL_IF(flm->GetFrameCount() == 0);
        *video = qvl::QueryRef<qvl::IObject>(static_cast<vk::IVideoData7*>(flm.Get()));
        return 0;
    }
    // The set's failure is logged, and told by the loader's one line.
    qvl::Ref<CVideoDataImage> images;
    // A single path makes OpenFiles take in the whole folder, so opening one picture loads all
    // files of its format beside it.
    if (const int made = MakeImagesMovie({path}, code, &images); made < 0)
        return made;
    *video = qvl::QueryRef<qvl::IObject>(static_cast<vk::IVideoData7*>(images.Get()));
    return 0;
}

// Passes one reference to the caller, who has to release it. On failure the output is not written
// and the video goes away with the last reference held by the load operation.
int HandOut(qvl::IObject* video, vk::IData** out)
{
    if (out == nullptr)
        return qvl::STATUS_NULL_POINTER;
    qvl::Ref<vk::IData> data = qvl::QueryRef<vk::IData>(video);
    QVL_RETURN_FAIL_IF_NULL(data.Get());
    *out = data.Detach();
    return 0;
}

}  // namespace

}  // namespace clipsource

namespace vk {

int CVideoDataLoader::LoadData(const char* path, IData** out) { return LoadDataWithOptions(path, nullptr, out); }

// Builds the video from the path's extension, checks its frames, finishes it and hands it out.
// Every format loaded this way gets side by side as its default split, with the caller's options
// passed along to StereoLayout::Apply.
int CVideoDataLoader::LoadDataWithOptions(const char* path, qvl::IObject* options, IData** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(path);
    const int code = clipsource::SourceFormatOfExtension(clipsource::LowerExtension(path));
    // Code 0 means that the extension belongs to no known source format.
    if (code == 0)
        return qvl::STATUS_FAIL;
    qvl::Ref<qvl::IObject> video;
    QVL_FORWARD_FAILURE(clipsource::BuildVideo(path, code, ToProfile(), &video));
    qvl::Ref<IVideoData5> data = qvl::QueryRef<IVideoData5>(video.Get());
    QVL_RETURN_FAIL_IF_NULL(data.Get());
    QVL_FORWARD_FAILURE(data->SetSourceFormat(code));
    // Comes before Finish, so that a video without frames or size fails before a controller or
    // converter is made for it.
    if (const int checked = clipsource::CheckFrames(data.Get()); checked < 0)
        return checked;
    if (const int finished = clipsource::Finish(video.Get(), path, VIDEO_SPLIT_SIDE_BY_SIDE, options); finished < 0)
        return finished;
    return clipsource::HandOut(video.Get(), out);
}

// Loads several pictures as one set. Unlike LoadDataWithOptions it accepts image formats only and
// takes no options. A list of one path behaves as in the single load: OpenFiles then takes the
// whole folder.
int CVideoDataLoader::LoadMultiData(qvl::ICollection* paths, IData** out)
{
    QVL_CHECK_PRECOND(paths != nullptr);
    // The uses of list[0] below and the subtraction in list.size() - 1 depend on this check.
    QVL_CHECK_PRECOND(paths->GetCount() > 0);
    std::vector<std::string> list;
    for (int i = 0; i < paths->GetCount(); ++i) {
        qvl::Ref<qvl::IObject> item;
        paths->GetItem(i, item.OutParam());
        qvl::Ref<qvl::IString> text = qvl::QueryRef<qvl::IString>(item.Get());
        QVL_RETURN_FAIL_IF_NULL(text.Get());
        // A null text becomes an empty path, because a std::string must not be built from a null
        // pointer. An item that is no string at all fails the load.
        list.push_back(text->GetString() != nullptr ? text->GetString() : "");
    }
    // The first path alone decides the format; whether the other files agree with it is left to
    // OpenFiles. A code that passes the test below without being one of the five image formats
    // still fails in MakeImagesMovie.
    const std::string extension = clipsource::LowerExtension(list[0]);
    const int code = clipsource::SourceFormatOfExtension(extension);
    if (code < VIDEO_SOURCE_JPG) {
        // Told here, where the reason is known: the caller only says the
        // files did not load.
        const size_t others = list.size() - 1;
        CLIPSOURCE_LOG(qvl::LOG_ERROR, "CVideoDataLoader::LoadMultiData")
            << "Cannot load \"" << list[0] << "\" and " << others << (others == 1 ? " other file" : " other files")
            << " together as one image set: only jpg, bmp, png, jps and pns pictures make one; a file of the "
            << "extension \"" << extension << "\" opens on its own.";
        return qvl::STATUS_FAIL;
    }
    qvl::Ref<clipsource::CVideoDataImage> images;
    QVL_FORWARD_FAILURE(clipsource::MakeImagesMovie(list, code, &images));
    qvl::Ref<qvl::IObject> video = qvl::QueryRef<qvl::IObject>(static_cast<IVideoData7*>(images.Get()));
    qvl::Ref<IVideoData5> data = qvl::QueryRef<IVideoData5>(video.Get());
    QVL_RETURN_EPOINTER_IF_NULL(data.Get());
    data->SetSourceFormat(code);
    if (const int checked = clipsource::CheckFrames(data.Get()); checked < 0)
        return checked;
    // Two .jps files start as side by side pairs, because each picture holds both views. Two .jpg
    // files start with VIDEO_SPLIT_FRAMES_SHIFT.
    const int defaultSplit =
        code == VIDEO_SOURCE_JPS || code == VIDEO_SOURCE_PNS ? VIDEO_SPLIT_SIDE_BY_SIDE : VIDEO_SPLIT_FRAMES_SHIFT;
    // The whole set carries the name of the first path in the caller's order.
    if (const int finished = clipsource::Finish(video.Get(), list[0].c_str(), defaultSplit, nullptr); finished < 0)
        return finished;
    return clipsource::HandOut(video.Get(), out);
}

}  // namespace vk
