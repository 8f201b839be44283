/*
 * Rewrites a loaded video frame by frame into a new movie and then loads that movie as the result.
 * The caller sets an input and a name, then calls Convert, which does the whole job before it
 * returns and reports through the Started, Progress and Ready events. Convert finds its helpers by
 * import name through the factory's singleton, so the imports must be set before it runs. Cancel
 * shares one atomic flag with Convert, which looks at it between frames.
 */
#include "VideoConverter.h"

#include <BufferPool/IBufferPool.h>
#include <PictureKit/IPictureKit.h>
#include <qvl/interfaces/IVariant.h>
#include <vk/ILoaders.h>
#include <vk/IMetadataContainer.h>
#include <vk/IStereoVideoWriter.h>
#include <vk/IVideoDataController.h>
#include <vk/IVideoDataViewState.h>
#include <vk/server/IFramePile.h>

#include <cstring>
#include <filesystem>
#include <system_error>

namespace vk {

namespace {

// Frame kinds of the controller: the left (or only) picture, the pair.
constexpr int kLeftPicture = 0;
constexpr int kStereoPair = 2;

// The source the converter's check lines have always named.
constexpr const char* kFile = "../../Src/CVideoConverter";

// Gives an empty Ref when the import is not there in the wanted interface, so callers test the
// result: Convert fails without a writer, controller or picture service, but goes on without
// variants or a loader.
template <class I>
qvl::Ref<I> Import(const char* property)
{
    return CVideoConverterFactory::GetImport<I>(property);
}

}  // namespace

int CVideoConverter::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<IVideoConverter>(IVideoConverter::IID(), this),
                                qvl::QueryPart<IVideoConverter>(IDataConverter::IID(), this),
                                qvl::QueryPart<IVideoConverter>(qvl::IObject::IID(), this),
                                qvl::QueryPart<IVideoConverter>(qvl::IObjectBase::IID(), this)});
}

int CVideoConverter::GetInputCount(int* out)
{
    QVL_CHECK_PRECOND_AT(out != nullptr, kFile, __LINE__);
    *out = 1;
    return 0;
}

// The new input is stored after both checks, so a wrong index or an object that is not video data
// leaves the earlier input in place.
int CVideoConverter::SetInput(int index, qvl::IObject* data)
{
    QVL_CHECK_PRECOND_AT(index == 0, kFile, __LINE__);
    qvl::Ref<IVideoData> video(data);
    QVL_CHECK_PRECOND_AT(video, kFile, __LINE__);
    m_input = video;
    return 0;
}

// Sets the flag and returns at once. The running Convert sees it before its next frame, so the
// movie file may still be open when this returns.
int CVideoConverter::Cancel()
{
    m_cancel = true;
    return 0;
}

int CVideoConverter::GetOutputCount(int* out)
{
    QVL_CHECK_PRECOND_AT(out != nullptr, kFile, __LINE__);
    *out = 1;
    return 0;
}

// Before a successful conversion this gives null together with status 0, so callers must test the
// pointer as well. A non-null output carries a reference that the caller has to release.
int CVideoConverter::GetOutput(int index, qvl::IObject** out)
{
    QVL_CHECK_PRECOND_AT(index == 0, kFile, __LINE__);
    if (out == nullptr)
        return qvl::STATUS_NULL_POINTER;
    *out = m_output.Get();
    if (*out != nullptr)
        (*out)->AddRef();
    return 0;
}

// The three events share this path and differ in their name alone. Unsubscribing goes by event and
// receiver; the cookie matters just for subscribing.
void CVideoConverter::Connect(const char* event, qvl::INotifiable3* receiver, uintptr_t cookie, bool connect)
{
    if (connect)
        Events().Subscribe(IDataConverter::IID(), event, receiver, cookie);
    else
        Events().Unsubscribe(IDataConverter::IID(), event, receiver);
}

void CVideoConverter::StartedEvent(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect)
{
    Connect("Started", receiver, cookie, connect);
}

void CVideoConverter::ProgressEvent(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect)
{
    Connect("Progress", receiver, cookie, connect);
}

void CVideoConverter::ReadyEvent(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect)
{
    Connect("Ready", receiver, cookie, connect);
}

void CVideoConverter::FireStarted(qvl::IObject* argument)
{
    Events().Fire(IDataConverter::IID(), "Started", this, argument);
}

void CVideoConverter::FireProgress(qvl::IObject* argument)
{
    Events().Fire(IDataConverter::IID(), "Progress", this, argument);
}

void CVideoConverter::FireReady(qvl::IObject* argument)
{
    Events().Fire(IDataConverter::IID(), "Ready", this, argument);
}

// The name is given without an extension, since the writer adds .mp4 itself: "pair" becomes
// "pair.mp4". An empty name is accepted here and refused by Convert.
int CVideoConverter::SetOutputFileName(const char* path)
{
    QVL_CHECK_PRECOND_AT(path != nullptr, kFile, __LINE__);
    m_outputName = path;
    return 0;
}

// Returns either the picture's own memory or the given buffer, so the result lasts no longer than
// the picture and the next call with that buffer. For a width of 161 a packed row is 483 bytes;
// with a stride of 484 the rows are copied without their last byte, with a stride of 483 nothing
// is copied.
const void* CVideoConverter::PackedPixels(qvl::IConstImage* picture, std::vector<uint8_t>& packed)
{
    const auto* data = static_cast<const uint8_t*>(picture->GetData());
    const int height = picture->GetHeight();
    const size_t row = static_cast<size_t>(picture->GetWidth()) * 3;
    const int stride = picture->GetStride();
    if (data == nullptr || stride < 0 || static_cast<size_t>(stride) == row)
        return data;
    // The writer takes packed rows: rows padded to a wider stride would
    // shear the picture.
    packed.resize(row * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        std::memcpy(packed.data() + row * y, data + static_cast<size_t>(stride) * y, row);
    return packed.data();
}

// Runs in a fixed order: gather the services, read layout and rate, rewind, size the movie from
// the first picture, open, copy the frames, close, load. Failures before the Started event stay
// silent, and Ready is fired just on the path that reaches the load, not after an error or a
// cancel.
int CVideoConverter::Convert()
{
    using stereovideowriter::IStereoVideoWriter;
    using stereovideowriter::IStereoVideoWriter1;
    if (m_outputName.empty())
        return qvl::STATUS_PRECONDITION;

    qvl::Ref<stereovideowriter::IStereoVideoWriterFactory> writers =
        Import<stereovideowriter::IStereoVideoWriterFactory>("VideoWriterService");
    QVL_RETURN_EPOINTER_IF_NULL_AT(writers, kFile, __LINE__);
    qvl::Ref<IStereoVideoWriter> created;
    QVL_FORWARD_FAILURE_AT(writers->CreateWriter(created.OutParam()), kFile, __LINE__);
    qvl::Ref<IStereoVideoWriter1> writer(created.Get());
    QVL_RETURN_FAIL_IF_NULL_AT(writer, kFile, __LINE__);

    qvl::Ref<IVideoDataControllerFactory> controllers =
        Import<IVideoDataControllerFactory>("VideoDataControllerFactory");
    QVL_RETURN_EPOINTER_IF_NULL_AT(controllers, kFile, __LINE__);
    qvl::Ref<IVideoDataController> controllerBase;
    QVL_FORWARD_FAILURE_AT(controllers->CreateController(m_input.Get(), controllerBase.OutParam()), kFile, __LINE__);
    QVL_RETURN_EPOINTER_IF_NULL_AT(controllerBase, kFile, __LINE__);
    qvl::Ref<IVideoDataController1> controller(controllerBase.Get());
    QVL_RETURN_FAIL_IF_NULL_AT(controller, kFile, __LINE__);

    qvl::Ref<IVideoDataViewState> state;
    QVL_FORWARD_FAILURE_AT(controller->GetViewState(state.OutParam()), kFile, __LINE__);
    QVL_RETURN_EPOINTER_IF_NULL_AT(state, kFile, __LINE__);
    const int splitType = state->GetSplitType();
    if (splitType < stereovideowriter::kMono || splitType > stereovideowriter::kFramesShift)
        return qvl::STATUS_FAIL;
    const int fps = state->GetFps();
    if (fps < 1)
        return qvl::STATUS_FAIL;
    // The shift has a meaning for the frames-shift layout alone; the other layouts pass 0.
    const int shift = splitType == stereovideowriter::kFramesShift ? state->GetMonoFramesShift() : 0;

    // The flag is cleared here, so a Cancel made before this point does not stop the conversion.
    // Clearing it before Started lets a receiver of that event cancel already.
    m_cancel = false;
    FireStarted(nullptr);
    // The changed state has to go back to the controller before the first GetFrame, so that the
    // copy starts at frame 0 wherever the view stood.
    state->SetBaseFrame(0, false);
    controller->SetViewState(state.Get());

    // This frame is fetched for its size, which the writer needs before it can open. The loop gets
    // frame 0 again, because the controller has not been stepped.
    qvl::Ref<server::IConstFramePile> first;
    QVL_FORWARD_FAILURE_AT(controller->GetFrame(true, kLeftPicture, first.OutParam()), kFile, __LINE__);
    QVL_RETURN_EPOINTER_IF_NULL_AT(first, kFile, __LINE__);
    qvl::Ref<qvl::IConstImage> firstPicture;
    QVL_FORWARD_FAILURE_AT(first->GetConstImage(0, firstPicture.OutParam()), kFile, __LINE__);
    QVL_RETURN_EPOINTER_IF_NULL_AT(firstPicture, kFile, __LINE__);

    qvl::Ref<IMetadataContainer> container(m_input.Get());
    if (!container) {
        writer->SetWriteMetadata(false);
    } else {
        writer->SetWriteMetadata(true);
        writer->SetQuobeMetadataMode(1);
        qvl::Ref<qvl::ISimpleMap> metadata;
        container->GetMetadata(metadata.OutParam());
        writer->SetMetadata(metadata.Get());
    }
    writer->SetQualityHigh();
    // Three bytes per pixel, because the loop turns each picture into RGB first. The write calls
    // pass bare pointers, so later pictures must have the size given here.
    QVL_RETURN_FAIL_IF_FALSE_AT(writer->SetFrameFormat(firstPicture->GetWidth(), firstPicture->GetHeight(), 3), kFile,
                                __LINE__);
    QVL_RETURN_FAIL_IF_FALSE_AT(writer->OpenEx(m_outputName.c_str(), fps, splitType, shift), kFile, __LINE__);

    qvl::Ref<PictureKit::IPictureKit3> pictures = Import<PictureKit::IPictureKit3>("ImageUtils");
    qvl::Ref<BufferPool::IBufferPool> pool = Import<BufferPool::IBufferPool>("ImagePool");
    qvl::Ref<qvl::IVariantFactory> variants = Import<qvl::IVariantFactory>("VariantFactory");
    QVL_RETURN_EPOINTER_IF_NULL_AT(pictures, kFile, __LINE__);
    const int count = m_input->GetFrameCount();
    for (int i = 0; i < count; ++i) {
        if (m_cancel)
            break;
        qvl::Ref<server::IConstFramePile> frame;
        // A frame the video cannot deliver is skipped; the next one may come.
        if (controller->GetFrame(true, kStereoPair, frame.OutParam()) >= 0 && frame) {
            qvl::Ref<qvl::IConstImage> left;
            qvl::Ref<qvl::IConstImage> right;
            qvl::Ref<qvl::IConstImage> picture;
            QVL_FORWARD_FAILURE_AT(frame->GetConstImage(0, picture.OutParam()), kFile, __LINE__);
            QVL_FORWARD_FAILURE_AT(
                pictures->GetConstImageInFormat(pool.Get(), picture.Get(), qvl::IF_RGB, left.OutParam()), kFile,
                __LINE__);
            // Just the side-by-side layout needs the second picture. For the others right stays
            // empty, and that is what later chooses the mono write.
            if (splitType == stereovideowriter::kSideBySide) {
                // Lets go of the left source picture, so that the Ref is empty when it takes the
                // right one.
                picture = nullptr;
                QVL_FORWARD_FAILURE_AT(frame->GetConstImage(1, picture.OutParam()), kFile, __LINE__);
                QVL_FORWARD_FAILURE_AT(
                    pictures->GetConstImageInFormat(pool.Get(), picture.Get(), qvl::IF_RGB, right.OutParam()), kFile,
                    __LINE__);
            }
            qvl::Ref<IMetadataContainer> frameContainer(frame.Get());
            qvl::Ref<qvl::ISimpleMap> frameMetadata;
            if (frameContainer)
                frameContainer->GetMetadata(frameMetadata.OutParam());
            // The pictures go as they lie, bottom row first as the movie
            // reader gives them: the exporter turns its raw frames upright.
            const void* leftPixels = PackedPixels(left.Get(), m_left);
            // Both pointers are in use at once here, which is why left and right have a packing
            // buffer each.
            if (right)
                writer->WriteStereoFrameWithMetadata(leftPixels, PackedPixels(right.Get(), m_right),
                                                     frameMetadata.Get());
            else
                writer->WriteMonoFrameWithMetadata(leftPixels, frameMetadata.Get());
        }
        // Skipped frames count as progress too. With 8 frames the third reports 100 * 3 / 8 = 37,
        // and the last reports 100.
        if (variants) {
            qvl::Ref<qvl::IVariant> progress;
            variants->CreateInt(100 * (i + 1) / count, progress.OutParam());
            FireProgress(progress.Get());
        }
        // The step is taken for skipped frames as well; without it the next round would ask for
        // the same frame again.
        qvl::Ref<IVideoDataController3> stepper(controller.Get());
        if (stepper)
            stepper->StepForward(false, false);
        else
            controller->StepForward(false);
    }

    // The name must be read before Close, after which the writer gives an empty one.
    qvl::Ref<qvl::IString> name;
    writer->GetOutputFileName(name.OutParam());
    const std::string movie = name && name->GetString() != nullptr ? name->GetString() : m_outputName + ".mp4";
    QVL_RETURN_FAIL_IF_FALSE_AT(writer->Close(), kFile, __LINE__);
    // A Cancel during the last frame is caught here too. The file is removed after Close, when the
    // writer has finished with it, and the error code keeps a failed removal from throwing. The
    // output of an earlier conversion is kept, and then the status is 0.
    if (m_cancel) {
        std::error_code ignored;
        if (std::filesystem::is_regular_file(movie, ignored))
            std::filesystem::remove(movie, ignored);
        return m_output ? 0 : qvl::STATUS_FAIL;
    }
    // The old output is dropped before loading, so a failed load cannot pass off the earlier movie
    // as the new one.
    m_output = nullptr;
    qvl::Ref<IIntakeHub> loaders = Import<IIntakeHub>("IntakeHub");
    if (loaders) {
        qvl::Ref<IData> loaded;
        if (loaders->LoadData(movie.c_str(), loaded.OutParam()) >= 0 && loaded)
            m_output = qvl::Ref<IVideoData>(loaded.Get());
    }
    // Ready is fired even when the movie was written but could not be loaded; receivers learn that
    // from an empty output.
    FireReady(nullptr);
    return m_output ? 0 : qvl::STATUS_FAIL;
}

// Several bases could answer for the common object interfaces. Sending both of those ids through
// IFactory gives the same pointer each time.
int CVideoConverterFactory::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<qvl::IFactory>(qvl::IFactory::IID(), this),
                                qvl::QueryPart<qvl::IImportsContainer>(qvl::IImportsContainer::IID(), this),
                                qvl::QueryPart<qvl::IQVLPlugin>(qvl::IQVLPlugin::IID(), this),
                                qvl::QueryPart<qvl::IQVLPlugin>(qvl::IConstQVLPlugin::IID(), this),
                                qvl::QueryPart<qvl::IFactory>(qvl::IObject::IID(), this),
                                qvl::QueryPart<qvl::IFactory>(qvl::IObjectBase::IID(), this)});
}

// The object is created before out is tested, but on a null out the Refs free it again. Detach
// hands the caller one reference, while the converter Ref drops its own on return.
int CVideoConverterFactory::CreateObject(qvl::IObject** out)
{
    qvl::Ref<CVideoConverter> converter(new CVideoConverter());
    qvl::Ref<qvl::IObject> object(converter.Get());
    if (!object)
        return qvl::STATUS_FAIL;
    if (out == nullptr)
        return qvl::STATUS_NULL_POINTER;
    *out = object.Detach();
    return 0;
}

}  // namespace vk
