/*
 * Holds everything around the block measurement: the images, the typed parameters, the calibration
 * library, the background task and the events. New images or a changed parameter go through
 * ResetResults, which stops a running measurement and withdraws its results. StartMeasurement runs
 * MeasureBlocks as a task, which ends in FinishMeasurement and so in the finished event. Images,
 * parameters, task and error text each have their own lock, and nothing here may wait for the task
 * while holding a lock that the task itself takes.
 */
#include "DisparityMeasurer.h"

#include <qvl/interfaces/ILogger.h>
#include <qvl/platform/Platform.h>

#include <EpipolarFitExports.h>

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace Correlator {
namespace {

const char* const kNoError = "No error";
const char* const kCalibrationLibrary = "libEpipolarFit.so";

// The folder in which the platform's own library search finds `fileName`
// (this module's run path, then the loader's configured folders; never the
// working folder), or "" when it finds none. The folders are the loader's
// list for this module: a dlopen by name would search the run path of
// whoever calls it, which an interposed dlopen (a sanitizer's, a preloaded
// tool's) is.
std::string PlatformFolderOf(const char* fileName)
{
    // The address of this very function leads to the file of the module that contains it,
    // whichever program loaded it.
    Dl_info self{};
    if (dladdr(reinterpret_cast<void*>(&PlatformFolderOf), &self) == 0 || self.dli_fname == nullptr)
        return std::string();
    // The program itself is loaded under no name of its own.
    void* handle = dlopen(self.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
    if (handle == nullptr)
        handle = dlopen(nullptr, RTLD_LAZY);
    if (handle == nullptr)
        return std::string();
    std::string folder;
    // Asked in two steps: first for the size and count, then for the list itself. The buffer's
    // header must carry both values before the second call fills it.
    Dl_serinfo size{};
    if (dlinfo(handle, RTLD_DI_SERINFOSIZE, &size) == 0) {
        std::vector<char> buffer(size.dls_size);
        auto* paths = reinterpret_cast<Dl_serinfo*>(buffer.data());
        paths->dls_size = size.dls_size;
        paths->dls_cnt = size.dls_cnt;
        if (dlinfo(handle, RTLD_DI_SERINFO, paths) == 0) {
            // The first match wins, as in the loader's own order. Relative entries are skipped
            // because they would depend on the working folder.
            for (unsigned int i = 0; i < paths->dls_cnt && folder.empty(); ++i) {
                const std::string candidate = paths->dls_serpath[i].dls_name;
                struct stat info {};
                if (!candidate.empty() && candidate[0] == '/' &&
                    ::stat((candidate + "/" + fileName).c_str(), &info) == 0 && S_ISREG(info.st_mode))
                    folder = candidate;
            }
        }
    }
    // Even a handle opened with RTLD_NOLOAD adds a reference, which is given back here; the module
    // stays loaded through its other ones.
    dlclose(handle);
    return folder;
}

// One float field serves both types; InitializeInternal casts it to int for type 2.
struct SParameterDefault {
    const char* key;
    int type;  // 2 int, 3 float
    float value;
};

const SParameterDefault kDefaults[] = {
    {"HorizontalDisparityLowThreshold", 3, 10.0f},
    {"HorizontalDisparityHighThreshold", 3, 25.0f},
    {"VerticalDisparityLowThreshold", 3, 3.0f},
    {"VerticalDisparityHighThreshold", 3, 8.0f},
    {"KeypointRequiredAmount", 2, 10.0f},
    {"HorizontalCellResolution", 2, 5.0f},
    {"VerticalCellResolution", 2, 5.0f},
    {"HorizontalValueForBlockOK", 3, 0.5f},
    {"HorizontalValueForBlockStateDetection", 3, 0.8f},
    {"VerticalValueForBlockOK", 3, 0.5f},
    {"VerticalValueForBlockStateDetection", 3, 0.8f},
};

// Copies an 8-bit image row by row, following its stride, so that the
// measurer owns its pixels whatever happens to the caller's image.
int CopyImage(qvl::IImageBase* image, cv::Mat* out)
{
    QVL_RETURN_FAIL_IF(image == nullptr);
    QVL_RETURN_FAIL_IF(image->GetRepres() != qvl::IR_8U);
    const int width = image->GetWidth();
    const int height = image->GetHeight();
    const int pixelSize = image->GetPixelSize();
    const int stride = image->GetStride();
    QVL_RETURN_FAIL_IF(width < 0 || height < 0 || pixelSize < 1 || pixelSize > 4);
    // An image without pixels leaves the base image empty, which the grid
    // and the measurement then refuse.
    if (width == 0 || height == 0) {
        *out = cv::Mat();
        return qvl::STATUS_OK;
    }
    // Rows closer together than a row's bytes would be read past the image.
    QVL_RETURN_FAIL_IF(stride < width * pixelSize);
    // A constant image can be read without a lock. Any other must offer IImage and stays locked
    // for reading until its rows are copied.
    qvl::Ref<qvl::IConstImage> constImage = qvl::QueryRef<qvl::IConstImage>(image);
    qvl::Ref<qvl::IImage> mutableImage;
    const uint8_t* data = nullptr;
    if (constImage) {
        data = static_cast<const uint8_t*>(constImage->GetData());
    } else {
        mutableImage = qvl::QueryRef<qvl::IImage>(image);
        QVL_RETURN_FAIL_IF(!mutableImage);
        mutableImage->LockForRead();
        data = static_cast<const uint8_t*>(mutableImage->GetConstData());
    }
    if (data != nullptr) {
        // The copy is packed while the source may be padded: for a grey image 5 wide with stride
        // 8, row 2 is read from byte 16 and only 5 bytes are taken.
        cv::Mat copy(height, width, CV_8UC(pixelSize));
        for (int y = 0; y < height; ++y)
            std::memcpy(copy.ptr(y), data + static_cast<size_t>(y) * stride, static_cast<size_t>(width) * pixelSize);
        *out = copy;
    }
    // Comes before the null check below, so that a locked image without data is unlocked too.
    if (mutableImage)
        mutableImage->Unlock();
    QVL_RETURN_FAIL_IF(data == nullptr);
    return qvl::STATUS_OK;
}

}  // namespace

CDisparityMeasurer::CDisparityMeasurer() : m_ownerThread(qvl::platform::GetCurrentThreadId()) {}

// The order matters: the task uses this object's members, so it has to end before any of them
// goes.
CDisparityMeasurer::~CDisparityMeasurer() noexcept
{
    WaitForTask();
    UnloadCalibrationLibrary();
    m_events.Clear();
}

int CDisparityMeasurer::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<vk::IDisparityMeasurer>(vk::IDisparityMeasurer::IID(), this),
                                qvl::QueryPart<vk::IDisparityMeasurer>(qvl::IObject::IID(), this),
                                qvl::QueryPart<vk::IDisparityMeasurer>(qvl::IObjectBase::IID(), this),
                                qvl::QueryPart<qvl::IImportsContainer>(qvl::IImportsContainer::IID(), this)});
}

// Has a lock of its own because the task and the callers both write the text. It takes no other
// lock, so it may be called with the parameter lock held. There is one text for all threads, and
// the last writer wins.
void CDisparityMeasurer::SetLastError(const char* text)
{
    std::lock_guard<std::mutex> guard(m_errorLock);
    m_lastError = text;
}

std::string CDisparityMeasurer::LastError()
{
    std::lock_guard<std::mutex> guard(m_errorLock);
    return m_lastError;
}

// Returns an empty reference when the factory import is absent; the event then goes out with a
// null argument.
qvl::Ref<qvl::IVariant> CDisparityMeasurer::MakeBool(bool value)
{
    qvl::Ref<qvl::IVariant> variant;
    qvl::Ref<qvl::IVariantFactory> factory = GetImport<qvl::IVariantFactory>("VariantFactory");
    if (factory)
        factory->CreateBool(value, variant.OutParam());
    return variant;
}

// Holds the task lock during the whole wait, so a second caller or a new start queues up behind
// it. The task itself must not get here while it is scheduled, as it would wait for its own end.
void CDisparityMeasurer::WaitForTask()
{
    std::lock_guard<std::mutex> guard(m_taskLock);
    if (m_taskScheduled) {
        m_tasks.wait();
        m_taskScheduled = false;
    }
}

int CDisparityMeasurer::OnImportsLoaded() { return InitializeInternal(); }

// Without the calibration library only a log entry is written, and measuring works all the same;
// without the variant factory there can be no parameters, so that is a failure. Running it again
// puts the default values back.
int CDisparityMeasurer::InitializeInternal()
{
    if (LoadCalibrationLibrary() != qvl::STATUS_OK) {
        qvl::Ref<qvl::ILogger> logger = GetImport<qvl::ILogger>("Logger");
        if (logger) {
            logger->Log("Main", 5, kDisparityMeasurerId, "CDisparityMeasurer::InitializeInternal", __FILE__, __LINE__,
                        "There is no EpipolarFit.dll inside folder!\nCalibration of the stereo geometry will not "
                        "available");
        }
    }
    qvl::Ref<qvl::IVariantFactory> factory = GetImport<qvl::IVariantFactory>("VariantFactory");
    QVL_RETURN_FAIL_IF_NULL(factory.Get());
    {
        std::lock_guard<std::mutex> guard(m_parameterLock);
        for (const SParameterDefault& entry : kDefaults) {
            qvl::Ref<qvl::IVariant> variant;
            if (entry.type == 2)
                factory->CreateInt(static_cast<int>(entry.value), variant.OutParam());
            else
                factory->CreateFloat(entry.value, variant.OutParam());
            m_parameters[entry.key] = variant;
        }
    }
    QVL_FORWARD_FAILURE(ResetResults());
    return qvl::STATUS_OK;
}

int CDisparityMeasurer::OnShutdown()
{
    WaitForTask();
    UnloadCalibrationLibrary();
    return qvl::STATUS_OK;
}

// Returns -9 when the library cannot be loaded and STATUS_FAIL when it loads but does not fit. In
// the second case m_library stays set while m_calibrator remains null, and it is the null
// calibrator that marks calibration as unavailable.
int CDisparityMeasurer::LoadCalibrationLibrary()
{
    UnloadCalibrationLibrary();
    const std::string folder = m_libraryFolder.empty() ? qvl::CNamedLibrary::ProgramFolder() : m_libraryFolder;
    auto library = std::make_unique<qvl::CNamedLibrary>(folder, kCalibrationLibrary);
    // Without a folder of its own the library is looked for as the platform
    // looks for libraries, beginning with the program's folder.
    if (!library->Load() && m_libraryFolder.empty()) {
        const std::string found = PlatformFolderOf(kCalibrationLibrary);
        if (!found.empty())
            library = std::make_unique<qvl::CNamedLibrary>(found, kCalibrationLibrary);
    }
    if (!library->Load())
        return -9;
    auto version = reinterpret_cast<GetEpipolarFitDllVersionFn>(library->Symbol("GetEpipolarFitDllVersion"));
    m_library = std::move(library);
    QVL_RETURN_FAIL_IF_NULL(version);
    int32_t major = 0, minor = 0;
    version(&major, &minor);
    // Version 1.1 passes, while 1.0 and 2.1 are refused.
    QVL_RETURN_FAIL_IF(major != 1);
    QVL_RETURN_FAIL_IF(minor <= 0);
    auto create = reinterpret_cast<CreateEpipolarFitManagerFn>(m_library->Symbol("CreateEpipolarFitManager"));
    QVL_RETURN_FAIL_IF_NULL(create);
    EpipolarFit::IEpipolarFitManager* manager = create();
    QVL_RETURN_FAIL_IF_NULL(manager);
    // The manager is held only while it makes the calibrator; the calibrator has its own
    // reference, dropped in UnloadCalibrationLibrary.
    manager->AddRef();
    EpipolarFit::IStereoGeometryCalibrator* calibrator = manager->CreateCalibrator();
    if (calibrator != nullptr) {
        calibrator->AddRef();
        m_calibrator = calibrator;
    }
    manager->Release();
    QVL_RETURN_FAIL_IF_NULL(m_calibrator);
    return qvl::STATUS_OK;
}

// Release runs code inside the library, so the calibrator must go before the library does. A
// second call finds both empty and does nothing.
void CDisparityMeasurer::UnloadCalibrationLibrary()
{
    if (m_calibrator != nullptr) {
        m_calibrator->Release();
        m_calibrator = nullptr;
    }
    m_library.reset();
}

// The type must match exactly, with no conversion between int and float. The caller gets its own
// reference, so the variant outlives a SetParameter that replaces it meanwhile. Success overwrites
// the error text, so callers set their own text after this call.
int CDisparityMeasurer::GetTypedParameter(const char* key, int type, qvl::Ref<qvl::IVariant>* out)
{
    std::lock_guard<std::mutex> guard(m_parameterLock);
    auto found = m_parameters.find(key);
    if (found == m_parameters.end()) {
        SetLastError("Parameter not found");
        return qvl::STATUS_FAIL;
    }
    if (found->second->GetType() != type) {
        SetLastError("Parameter type is wrong");
        return qvl::STATUS_FAIL;
    }
    *out = found->second;
    SetLastError(kNoError);
    return qvl::STATUS_OK;
}

int CDisparityMeasurer::GetIntParameter(const char* key, int* out)
{
    qvl::Ref<qvl::IVariant> variant;
    QVL_FORWARD_FAILURE(GetTypedParameter(key, 2, &variant));
    return variant->GetInt(out);
}

int CDisparityMeasurer::GetFloatParameter(const char* key, float* out)
{
    qvl::Ref<qvl::IVariant> variant;
    QVL_FORWARD_FAILURE(GetTypedParameter(key, 3, &variant));
    return variant->GetFloat(out);
}

// Only keys that InitializeInternal entered can be set, and only with a value of the same type, so
// later typed reads keep working.
int CDisparityMeasurer::SetParameter(const char* key, qvl::IVariant* value)
{
    QVL_RETURN_EPOINTER_IF_NULL(key);
    QVL_RETURN_EPOINTER_IF_NULL(value);
    // Declared outside the locked block, so that the old variant is released after the lock is
    // gone.
    qvl::Ref<qvl::IVariant> previous;
    {
        std::lock_guard<std::mutex> guard(m_parameterLock);
        SetLastError("Unsupported input parameter");
        auto found = m_parameters.find(key);
        QVL_RETURN_FAIL_IF(found == m_parameters.end());
        SetLastError("Incorrect type of input parameter");
        QVL_CHECK_PRECOND(found->second->GetType() == value->GetType());
        previous = found->second;
        found->second = qvl::Ref<qvl::IVariant>(value);
    }
    // Must run without the parameter lock: it may wait for the task, and the task reads its
    // parameters under that same lock.
    QVL_FORWARD_FAILURE(ResetResults());
    SetLastError(kNoError);
    return qvl::STATUS_OK;
}

int CDisparityMeasurer::GetParameter(const char* key, qvl::IVariant** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(key);
    QVL_RETURN_EPOINTER_IF_NULL(out);
    std::lock_guard<std::mutex> guard(m_parameterLock);
    SetLastError("Unsupported parameter");
    auto found = m_parameters.find(key);
    QVL_RETURN_FAIL_IF(found == m_parameters.end());
    SetLastError(kNoError);
    *out = qvl::Ref<qvl::IVariant>(found->second).Detach();
    return qvl::STATUS_OK;
}

int CDisparityMeasurer::SetBatchMode(bool mode)
{
    // The exchange reads and writes in one step, so the event goes out only for a real change.
    if (m_batchMode.exchange(mode) == mode)
        return qvl::STATUS_OK;
    qvl::Ref<qvl::IVariant> argument = MakeBool(mode);
    return FireBatchModeChanged(argument.Get());
}

int CDisparityMeasurer::GetBatchMode(bool* out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = m_batchMode.load();
    return qvl::STATUS_OK;
}

// Entry 0 of the pile is the left image and entry 1 the right. Both are copied before either is
// stored, so a failure on the second leaves the previous pair in place.
int CDisparityMeasurer::SetImages(vk::server::IFramePileBase* stack)
{
    QVL_RETURN_EPOINTER_IF_NULL(stack);
    QVL_CHECK_PRECOND(stack->GetCount() == 2);
    SetLastError("Unsupported format of input images");
    qvl::Ref<qvl::IImageBase> left, right;
    QVL_FORWARD_FAILURE(stack->GetImageBase(0, left.OutParam()));
    QVL_FORWARD_FAILURE(stack->GetImageBase(1, right.OutParam()));
    cv::Mat leftCopy, rightCopy;
    QVL_FORWARD_FAILURE(CopyImage(left.Get(), &leftCopy));
    QVL_FORWARD_FAILURE(CopyImage(right.Get(), &rightCopy));
    {
        std::lock_guard<std::recursive_mutex> guard(m_imageLock);
        m_left = leftCopy;
        m_right = rightCopy;
    }
    // Called after the image lock is released, because stopping waits for a task that may need
    // that lock to clone the images.
    QVL_FORWARD_FAILURE(ResetResults());
    SetLastError(kNoError);
    return qvl::STATUS_OK;
}

// Either output may be null. The block size is rounded down: 642 x 480 pixels in 5 x 5 cells give
// blocks of 128 x 96, and the last 2 pixel columns belong to no block.
int CDisparityMeasurer::GetGrid(vk::SGridSize* cells, vk::SGridSize* block)
{
    SetLastError("Base images are empty");
    cv::Size size;
    {
        std::lock_guard<std::recursive_mutex> guard(m_imageLock);
        QVL_CHECK_PRECOND(!m_left.empty());
        size = m_left.size();
    }
    int across = 0, down = 0;
    QVL_FORWARD_FAILURE(GetIntParameter("HorizontalCellResolution", &across));
    QVL_FORWARD_FAILURE(GetIntParameter("VerticalCellResolution", &down));
    // Below one block there is no block size to divide by.
    SetLastError("Incorrect cell resolution");
    QVL_CHECK_PRECOND(across >= 1 && down >= 1);
    if (cells)
        *cells = vk::SGridSize{across, down};
    if (block)
        *block = vk::SGridSize{size.width / across, size.height / down};
    SetLastError(kNoError);
    return qvl::STATUS_OK;
}

// Each call drops the cached grades. Batch mode silences the event even when forced; otherwise it
// goes out on a change, or always with force, which lets a failed measurement be reported although
// the results were not ready before it either.
int CDisparityMeasurer::SetResultsReady(bool ready, bool force)
{
    m_stateCache.clear();
    const bool previous = m_resultsReady.exchange(ready);
    if (m_batchMode.load())
        return qvl::STATUS_OK;
    if (!force && previous == ready)
        return qvl::STATUS_OK;
    qvl::Ref<qvl::IVariant> argument = MakeBool(ready);
    return FireMeasurementsFinished(argument.Get());
}

void CDisparityMeasurer::FinishMeasurement(bool ok)
{
    // Lowered before the event goes out: a listener that changes a parameter then finds nothing
    // running, and ResetResults does not wait for the very task that is calling it.
    m_running.store(false);
    m_stop.store(false);
    SetResultsReady(ok, true);
}

int CDisparityMeasurer::FireMeasurementsFinished(qvl::IVariant* argument)
{
    m_events.Fire(vk::IDisparityMeasurer::IID(), "MeasurementsFinished",
                  static_cast<qvl::IObject*>(static_cast<vk::IDisparityMeasurer*>(this)), argument);
    return qvl::STATUS_OK;
}

int CDisparityMeasurer::FireBatchModeChanged(qvl::IVariant* argument)
{
    m_events.Fire(vk::IDisparityMeasurer::IID(), "BatchModeChanged",
                  static_cast<qvl::IObject*>(static_cast<vk::IDisparityMeasurer*>(this)), argument);
    return qvl::STATUS_OK;
}

int CDisparityMeasurer::StartMeasurement()
{
    // Tests and claims the flag in one step, so of two simultaneous starts one fails here.
    QVL_CHECK_PRECOND(!m_running.exchange(true));
    // The previous task lowers m_running before it has sent its finished event, so it may still be
    // busy. This wait takes the task lock itself and has to come before the lock below.
    WaitForTask();
    // A stop request belongs to the measurement it was sent to: one that
    // arrived after that measurement ended must not end this one.
    m_stop.store(false);
    std::lock_guard<std::mutex> guard(m_taskLock);
    m_taskScheduled = true;
    // The status is dropped; the outcome shows in the flags, the event and the error text.
    m_tasks.run([this] { MeasureBlocks(); });
    return qvl::STATUS_OK;
}

// Returns once the task has noticed the request and ended, which can take as long as the matching
// of one block. With nothing running it succeeds at once.
int CDisparityMeasurer::StopMeasurement()
{
    if (m_running.load()) {
        m_stop.store(true);
        WaitForTask();
    }
    m_running.store(false);
    return qvl::STATUS_OK;
}

// A stopped measurement sends its own forced event, and the call below then sees no change and
// adds none. If finished results are withdrawn instead, that call sends the event with false.
int CDisparityMeasurer::ResetResults()
{
    if (m_running.load())
        QVL_FORWARD_FAILURE(StopMeasurement());
    return SetResultsReady(false, false);
}

int CDisparityMeasurer::GetLastError(qvl::IString** out)
{
    qvl::Ref<qvl::IStringFactory> strings = GetImport<qvl::IStringFactory>("StringFactory");
    QVL_RETURN_FAIL_IF_NULL(strings.Get());
    return strings->CreateString(LastError().c_str(), out);
}

}  // namespace Correlator
