/*
 * Reads JPEG bytes through two libraries loaded at run time and puts the transform from their
 * extra-data block into a metadata map, decoding the pixels as well when asked. The constructor
 * binds both libraries once and keeps the outcome in m_ready, which the metadata and picture reads
 * check before they use the two factory pointers. A read makes a codec over the whole file's bytes
 * and a container for the block, then hands both to ReadExData. A picture without a transform
 * still reads successfully, with no entries added.
 */
#include "PelluxTagProbeWrapper.h"

#include "TransformsMap.h"

#include <qvl/Result.h>
#include <qvl/utils/FileSystem.h>

#include <utility>

namespace PictureKit {

namespace {
constexpr const char* kFile = "Src/PelluxTagProbeWrapper";
constexpr const char* kExDataLibraryName = "libSideDataCodec.so";
constexpr uint32_t kTransformId = 65537;

// Releases one reference at scope end, so the early returns inside the macros leak nothing. It
// takes no reference itself: the code that stores an object calls AddRef. Never copy one, since
// both copies would release.
template <class T>
struct Held {
    T* object = nullptr;
    ~Held()
    {
        if (object != nullptr)
            object->Release();
    }
};
}  // namespace

PelluxTagProbeWrapper::PelluxTagProbeWrapper(const std::string& libraryFolder)
    : m_jpgLibrary(libraryFolder, kJpgSerializerLibraryName), m_exDataLibrary(libraryFolder, kExDataLibraryName)
{
    m_ready = Bind() == 0;
}

PelluxTagProbeWrapper::~PelluxTagProbeWrapper() = default;

// Stores the two factory pointers only after every check has passed, so a failure at any step
// leaves both null.
int PelluxTagProbeWrapper::Bind()
{
    // Every JPEG read fails without them.
    for (CNamedLibrary* library : {&m_jpgLibrary, &m_exDataLibrary})
        if (!library->Load())
            return -1;
    // Both libraries come from outside this plug-in: use them only in the
    // versions whose objects this code was written against.
    auto jpgVersion = reinterpret_cast<GetJpgSerializerVersionFn>(m_jpgLibrary.Symbol(kGetJpgSerializerVersionName));
    QVL_RETURN_FAIL_IF_AT(jpgVersion == nullptr, kFile, 41);
    int major = 0, minor = 0;
    jpgVersion(&major, &minor);
    // Only the major version must match; any minor is accepted.
    QVL_RETURN_FAIL_IF_AT(major != kJpgSerializerMajorVersion, kFile, 45);
    auto makeExData = reinterpret_cast<MakeExDataSerializerFn>(m_exDataLibrary.Symbol(kMakeExDataSerializerName));
    QVL_RETURN_FAIL_IF_AT(makeExData == nullptr, kFile, 47);
    {
        // This library tells its version through an object, so one is made just to ask and is
        // released when the block ends.
        Held<IExDataSerializer> probe;
        probe.object = makeExData();
        QVL_RETURN_FAIL_IF_AT(probe.object == nullptr, kFile, 51);
        probe.object->AddRef();
        QVL_RETURN_FAIL_IF_AT(probe.object->GetVersion() != kExDataSerializerVersion, kFile, 53);
    }
    auto makeJpg = reinterpret_cast<MakeJpgSerializerFn>(m_jpgLibrary.Symbol(kMakeJpgSerializerName));
    QVL_RETURN_FAIL_IF_AT(makeJpg == nullptr, kFile, 56);
    m_makeExData = makeExData;
    m_makeJpg = makeJpg;
    return 0;
}

std::string PelluxTagProbeWrapper::ReadFile(const char* fileName)
{
    std::string content;
    // Empty content is the one sign of failure, so callers refuse an empty file in the same way as
    // an unreadable one.
    if (fileName == nullptr || !FileSystem::ReadRegularFile(fileName, content, size_t(kMaxPictureFileBytes)))
        content.clear();
    return content;
}

// On success the caller owns the reference taken here and must release it; when the factory gives
// null, *out stays as it was. Callers bound size by kMaxPictureFileBytes before it is narrowed to
// 32 bits.
int PelluxTagProbeWrapper::LoadJpeg(const void* bytes, size_t size, IJpgSerializer** out)
{
    IJpgSerializer* codec = m_makeJpg();
    QVL_RETURN_EPOINTER_IF_NULL_AT(codec, kFile, 87);
    codec->AddRef();
    codec->LoadFromMemory(bytes, uint32_t(size));
    *out = codec;
    return 0;
}

void PelluxTagProbeWrapper::ReadExData(IJpgSerializer* codec, IExDataSerializer* container, qvl::ISimpleMap* metadata)
{
    const void* block = nullptr;
    uint32_t size = 0;
    // The order matters: Parse runs only on a block that GetExData has delivered. Either failure
    // leaves the metadata untouched and is not reported.
    if (!codec->GetExData(&block, &size) || !container->Parse(block, size))
        return;
    SpaceTransform t;
    if (!container->GetBlock64(kTransformId, &t))
        return;
    TransformsToMap(metadata, "VK/1.0\\Image\\Basis", t);
    double matrix[16];
    TransformMatrix(t, matrix);
    MatrixToMap(matrix, "VK/1.0\\Image\\Transform", metadata);
    metadata->SetDouble("CommonSettings/1.0\\Image\\MicronsInPixels", MicronsInPixels(t));
}

int PelluxTagProbeWrapper::ReadMetadata(const char* fileName, qvl::ISimpleMap* metadata, const std::string&)
{
    if (!m_ready || metadata == nullptr)
        return -1;
    // Declared before the codec and the container, so the bytes outlive both, as locals are
    // destroyed in reverse order.
    const std::string bytes = ReadFile(fileName);
    QVL_RETURN_FAIL_IF_FALSE_AT(!bytes.empty(), kFile, 121);
    Held<IJpgSerializer> codec;
    QVL_RETURN_FAIL_IF_FAILED_AT(LoadJpeg(bytes.data(), bytes.size(), &codec.object), kFile, 123);
    Held<IExDataSerializer> container;
    container.object = m_makeExData();
    QVL_RETURN_EPOINTER_IF_NULL_AT(container.object, kFile, 126);
    container.object->AddRef();
    ReadExData(codec.object, container.object, metadata);
    return 0;
}

int PelluxTagProbeWrapper::ReadAllJPG(const char* fileName, qvl::ISimpleMap* metadata, const std::string&, int* width,
                                      int* height, int* bytesPerPixel, cv::Mat& image)
{
    // Checked here as well as in ReadAllJPGFromBytes, so that no file is read for a call that
    // cannot succeed.
    if (!m_ready || metadata == nullptr || width == nullptr || height == nullptr || bytesPerPixel == nullptr)
        return -1;
    const std::string bytes = ReadFile(fileName);
    QVL_RETURN_FAIL_IF_FALSE_AT(!bytes.empty(), kFile, 139);
    return ReadAllJPGFromBytes(bytes, metadata, width, height, bytesPerPixel, image);
}

int PelluxTagProbeWrapper::ReadAllJPGFromBytes(const std::string& bytes, qvl::ISimpleMap* metadata, int* width,
                                               int* height, int* bytesPerPixel, cv::Mat& image)
{
    if (!m_ready || metadata == nullptr || width == nullptr || height == nullptr || bytesPerPixel == nullptr)
        return -1;
    // The bytes may come straight from a caller, without the size limit that ReadFile applies.
    QVL_RETURN_FAIL_IF_FALSE_AT(!bytes.empty() && bytes.size() <= kMaxPictureFileBytes, kFile, 139);
    Held<IJpgSerializer> codec;
    QVL_RETURN_FAIL_IF_FAILED_AT(LoadJpeg(bytes.data(), bytes.size(), &codec.object), kFile, 141);
    Held<IExDataSerializer> container;
    container.object = m_makeExData();
    QVL_RETURN_FAIL_IF_NULL_AT(container.object, kFile, 144);
    container.object->AddRef();
    // Runs before the pixel steps, so a later failure can still leave entries in the metadata.
    ReadExData(codec.object, container.object, metadata);
    QVL_RETURN_FAIL_IF_FALSE_AT(codec.object->GetImageInfo(width, height, bytesPerPixel), kFile, 147);
    // The matrix holds one or three bytes a pixel; a codec that writes more
    // would overrun it.
    QVL_RETURN_FAIL_IF_FALSE_AT(*bytesPerPixel == 1 || *bytesPerPixel == 3, kFile, 149);
    // GetPixels receives only an address, so the matrix must already have the reported size. Rows
    // come first: 640 wide, 480 high and 3 bytes a pixel gives 480 rows of 640 pixels, 921600
    // bytes.
    image.create(*height, *width, *bytesPerPixel == 1 ? CV_8UC1 : CV_8UC3);
    QVL_RETURN_FAIL_IF_FALSE_AT(codec.object->GetPixels(image.data), kFile, 150);
    return 0;
}

}  // namespace PictureKit
