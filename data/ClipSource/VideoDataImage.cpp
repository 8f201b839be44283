/*
 * Presents a set of picture files as a video with one frame per file. OpenFiles gathers and sorts
 * the paths, and CheckFile holds each file to the size, depth and channel count of the first.
 * Pixels are read from disk on request, while metadata comes from one reader for the whole set,
 * made when a frame's metadata is first needed. The set's own metadata sits in m_metadata, which
 * is read and replaced under m_metadataMutex.
 */
#include "VideoDataImage.h"

#include "ClipSourceLog.h"
#include "FileFinder.h"
#include "NaturalCompare.h"

#include <PictureKit/IPictureKit.h>
#include <PictureKit/PictureLimits.h>

#include <qvl/Result.h>
#include <qvl/utils/FileSystem.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>

namespace clipsource {

namespace {

std::string NameOf(const std::string& path) { return FileSystem::GetFileName(path); }

}  // namespace

CVideoDataImage::~CVideoDataImage()
{
    m_metadataReader.Reset();
    m_metadata.Reset();
}

// Returns an empty string for a file that fits, otherwise the message for the user. The first file
// fills in the size, depth and channels that later files are compared with, so files must be
// checked in list order.
std::string CVideoDataImage::CheckFile(const std::string& path, bool first)
{
    const std::string name = NameOf(path);
    // The header probes open the file as it comes: a pipe named like a
    // picture would block them for ever.
    const int handle = FileSystem::OpenRegularFile(path);
    if (handle < 0)
        return "File '" + name + "' is no regular file that can be read.";
    // The handle served only to prove that the file opens; the probes below go by path again.
    close(handle);
    // The first file has none before it to differ from: what is wrong is
    // that it is no picture of the set's type that can be read.
    if (!CheckFormat(path))
        return first ? "File '" + name + "' " + FormatRefusal() + "."
                     : "File '" + name + "' has different format in contrast to files before it.";
    int w = 0, h = 0, b = 0, c = 0;
    if (!GetImageInfo(path, &w, &h, &b, &c))
        return "Cannot get resolution of image '" + name + "'";
    // Has to precede the casts to uint64_t below, where a negative side would become a huge
    // number.
    if (w <= 0 || h <= 0)
        return "Cannot get resolution of image '" + name + "'";
    // Multiplied in 64 bits: 70000 by 70000 is 4.9 billion, more than a 32-bit int can hold.
    if (uint64_t(w) * uint64_t(h) > PictureKit::kMaxPicturePixels)
        return "Image '" + name + "' has more pixels than the limit of " +
               std::to_string(PictureKit::kMaxPicturePixels) + ".";
    // Deeper samples take more bytes, and a 16-bit frame is kept beside the
    // 8-bit frame shown of it.
    const uint64_t sampleBytes = c > 0 && b > 8 * c ? uint64_t(b) / uint64_t(c) / 8 : 1;
    if (PictureKit::PictureRoadBytes(uint64_t(w), uint64_t(h), uint64_t(b), sampleBytes) >
        PictureKit::kMaxPictureRoadBytes)
        return "Image '" + name + "' would take more memory to read and show than the limit of " +
               std::to_string(PictureKit::kMaxPictureRoadBytes >> 20) + " MiB.";
    if (first) {
        m_width = w;
        m_height = h;
        m_bitsPerPixel = b;
        m_channels = c;
        return std::string();
    }
    if (w != m_width || h != m_height)
        return "Image '" + name + "' has different resolution in contrast to files before it.";
    if (b != m_bitsPerPixel || c != m_channels)
        return "Image '" + name + "' has different channels number in contrast to files before it.";
    return std::string();
}

// Returns -1 with errorText set at the first file that does not fit. m_files then holds just the
// files accepted before it, and the name and the cache mode are not set.
int CVideoDataImage::OpenFiles(const std::vector<std::string>& paths, std::string& errorText)
{
    m_files.clear();
    const auto natural = [](const std::string& a, const std::string& b) { return NaturalCompare(a, b) < 0; };
    std::vector<std::string> list = paths;
    if (paths.size() == 1) {
        // Every file of the format in the opened file's folder is a frame.
        pvx::FileFinder finder;
        finder.Find(GetFileMask(), FileSystem::GetDirectory(paths[0]), 1);
        list = finder.GetFiles();
    }
    // Natural order decides the frame numbers, so a file 2 comes before a file 10. After a folder
    // search, frame 0 is therefore the first file in that order and not necessarily the one
    // opened.
    std::sort(list.begin(), list.end(), natural);
    for (const std::string& path : list) {
        // m_files is still empty for the first path alone, because each accepted file is added
        // before the next is checked.
        errorText = CheckFile(path, m_files.empty());
        if (!errorText.empty())
            return -1;
        m_files.push_back(path);
    }
    if (!paths.empty()) {
        const int count = GetFrameCount();
        const std::string name =
            NameOf(paths[0]) + " (" + std::to_string(count) + (count > 1 ? " images" : " image") + ")";
        SetName(name.c_str());
    }
    SetCacheMode(1);
    if (!m_files.empty()) {
        qvl::Ref<qvl::IConstImage> image;
        qvl::Ref<qvl::ISimpleMap> map;
        // Also reads frame 0's metadata, which then stands for the whole set. If there is none,
        // map is null and m_metadata is not replaced here.
        const int read = getColorData(0, image.OutParam(), map.OutParam());
        // A frame 0 that does not read leaves the metadata unset; the set
        // itself stays.
        if (read < 0)
            QVL_CHECK_LINE_("QVL_FORWARD_FAILURE", __FILE__, __LINE__);
        else if (map)
            SetMetadata(map.Get());
    }
    return 0;
}

int CVideoDataImage::GetFrameCount() { return static_cast<int>(m_files.size()); }

int CVideoDataImage::GetFrameSize(int* width, int* height)
{
    if (width != nullptr)
        *width = m_width;
    if (height != nullptr)
        *height = m_height;
    return 1;
}

int CVideoDataImage::getColorDataInternal(unsigned index, qvl::IConstImage** out)
{
    // The cast to unsigned suits the index type, and an empty set refuses every index, 0 included.
    QVL_RETURN_FAIL_IF(index >= static_cast<unsigned>(GetFrameCount()));
    const std::string& path = m_files[index];
    qvl::Ref<PictureKit::IPictureKit2> utils = vk::CVideoDataLoader::GetImport<PictureKit::IPictureKit2>("ImageUtils");
    qvl::Ref<qvl::IImageFactory> images = vk::CVideoDataLoader::Images();
    QVL_RETURN_EPOINTER_IF_NULL(utils.Get());
    QVL_RETURN_EPOINTER_IF_NULL(images.Get());
    qvl::Ref<qvl::IImage> image;
    // The file's own metadata is read with its pixels and left unread: a
    // frame's metadata comes from the set's metadata reader.
    qvl::Ref<qvl::ISimpleMap> unread;
    const int read =
        utils->ReadImageWithFactory(path.c_str(), images.Get(), image.OutParam(), unread.OutParam(), qvl::IF_RGBA, 1);
    QVL_FORWARD_FAILURE(read);
    QVL_RETURN_FAIL_IF_NULL(image.Get());
    return images->ToConstImage(image.Get(), out);
}

int CVideoDataImage::getRawDataInternal(unsigned index, qvl::IConstImage** out)
{
    // A picture file has one form of its pixels, so raw and colour read alike. The frame path
    // decides on conversion by the depth of the image, not by this choice.
    return getColorDataInternal(index, out);
}

// Having no metadata is not an error: a set without a reader, or with one that does not open, is
// logged and returns 0. Only missing factories and failures to build the file list come back as
// failures, so callers must check m_metadataReader themselves.
int CVideoDataImage::CreateMetadataReader(const std::vector<std::string>& files)
{
    qvl::Ref<vk::IMetadataFactory2> factory = vk::CVideoDataLoader::GetImport<vk::IMetadataFactory2>("MetadataFactory");
    QVL_RETURN_EPOINTER_IF_NULL(factory.Get());
    qvl::Ref<qvl::ICollectionFactory> collections = vk::CVideoDataLoader::Collections();
    qvl::Ref<qvl::IStringFactory> strings = vk::CVideoDataLoader::Strings();
    QVL_RETURN_EPOINTER_IF_NULL(collections.Get());
    QVL_RETURN_EPOINTER_IF_NULL(strings.Get());
    qvl::Ref<qvl::ICollection> list;
    QVL_FORWARD_FAILURE(collections->CreateCollection(list.OutParam()));
    QVL_RETURN_EPOINTER_IF_NULL(list.Get());
    for (const std::string& file : files) {
        qvl::Ref<qvl::IString> text;
        QVL_FORWARD_FAILURE(strings->CreateString(file.c_str(), text.OutParam()));
        list->Add(text.Get());
    }
    qvl::Ref<vk::IMetadataReader1> object;
    if (factory->CreateReaderForFileSet(list.Get(), object.OutParam()) < 0) {
        CLIPSOURCE_LOG(qvl::LOG_WARN, "CVideoDataImage::CreateMetadataReader")
            << "No metadata found for movie. Tried in fileset";
        return 0;
    }
    m_metadataReader = object;
    if (!m_metadataReader)
        return 0;
    if (m_metadataReader->Open() < 0) {
        CLIPSOURCE_LOG(qvl::LOG_WARN, "CVideoDataImage::CreateMetadataReader") << "Can't open metadata from fileset";
        // Dropped so that a non-null m_metadataReader always means one that has been opened.
        m_metadataReader.Reset();
        return 0;
    }
    qvl::Ref<qvl::ISimpleMap> movie;
    if (m_metadataReader->GetMovieMetadata(movie.OutParam()) < 0) {
        CLIPSOURCE_LOG(qvl::LOG_WARN, "CVideoDataImage::CreateMetadataReader")
            << "Can't read movie metadata from fileset";
        // Movie metadata that cannot be read clears m_metadata below, but the reader is kept,
        // since single frames may still have theirs.
        movie.Reset();
    }
    std::lock_guard<std::mutex> guard(m_metadataMutex);
    m_metadata = movie;
    return 0;
}

int CVideoDataImage::GetFrameMetadataInternal(unsigned index, qvl::ISimpleMap** out)
{
    if (!m_metadataReader)
        QVL_FORWARD_FAILURE(CreateMetadataReader(m_files));
    // Needed even after CreateMetadataReader succeeds, because it also returns 0 when it found no
    // reader.
    QVL_CHECK_PRECOND(m_metadataReader.Get() != nullptr);
    QVL_CHECK_PRECOND(index < static_cast<unsigned>(GetFrameCount()));
    // The reader holds a current frame, so setting the index and fetching the map belong together;
    // another call in between would yield the wrong frame's metadata.
    QVL_FORWARD_FAILURE(m_metadataReader->SetFrameIndex(static_cast<int>(index)));
    qvl::Ref<qvl::ISimpleMap> map;
    QVL_FORWARD_FAILURE(m_metadataReader->GetFrameMetadata(map.OutParam()));
    QVL_RETURN_EPOINTER_IF_NULL(map.Get());
    if (out == nullptr)
        return qvl::STATUS_NULL_POINTER;
    *out = map.Detach();
    return 0;
}

int CVideoDataImage::GetMetadata(qvl::ISimpleMap** out)
{
    std::lock_guard<std::mutex> guard(m_metadataMutex);
    QVL_RETURN_EPOINTER_IF_NULL(m_metadata.Get());
    if (out == nullptr)
        return qvl::STATUS_NULL_POINTER;
    *out = qvl::Ref<qvl::ISimpleMap>(m_metadata).Detach();
    return 0;
}

int CVideoDataImage::SetMetadata(qvl::ISimpleMap* map)
{
    QVL_RETURN_EPOINTER_IF_NULL(map);
    {
        std::lock_guard<std::mutex> guard(m_metadataMutex);
        m_metadata = qvl::Ref<qvl::ISimpleMap>(map);
    }
    // Fired after the lock is released: a listener that calls GetMetadata in response takes the
    // same mutex, which a thread cannot lock twice.
    FireMetadataUpdated(nullptr);
    return 0;
}

int CVideoDataImage::IsRaw(bool* out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    // Rules out division by zero and fails as long as no file has set the depth and channels.
    QVL_CHECK_PRECOND(m_bitsPerPixel != 0 && m_channels != 0);
    *out = m_bitsPerPixel / m_channels > 8;
    return 0;
}

int CVideoDataImage::IsMultiFile(bool* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = m_files.size() > 1;
    return 0;
}

// Lists the paths in frame order, so the position of a name is its frame index. out is set only
// once the list is complete.
int CVideoDataImage::GetFileNames(qvl::ICollection** out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    qvl::Ref<qvl::ICollectionFactory> collections = vk::CVideoDataLoader::Collections();
    qvl::Ref<qvl::IStringFactory> strings = vk::CVideoDataLoader::Strings();
    QVL_RETURN_EPOINTER_IF_NULL(collections.Get());
    QVL_RETURN_EPOINTER_IF_NULL(strings.Get());
    qvl::Ref<qvl::ICollection> list;
    collections->CreateCollection(list.OutParam());
    QVL_RETURN_EPOINTER_IF_NULL(list.Get());
    for (const std::string& file : m_files) {
        qvl::Ref<qvl::IString> text;
        QVL_FORWARD_FAILURE(strings->CreateString(file.c_str(), text.OutParam()));
        list->Add(text.Get());
    }
    *out = list.Detach();
    return 0;
}

}  // namespace clipsource
