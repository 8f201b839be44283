#include <FileHeaders/FileShape.h>

#include <FileHeaders/FLMHeader.h>
#include <FileHeaders/MovieHeader.h>
#include <FileHeaders/PictureHeader.h>
#include <FileHeaders/RawHeader.h>

#include <PictureKit/PictureLimits.h>
#include <qvl/helpers/Ref.h>
#include <vk/ILoaders.h>
#include <vk/IPictureData.h>
#include <vk/IStereoImage.h>
#include <vk/IVideoData.h>

#include <tiffio.h>

#include <algorithm>
#include <charconv>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <malloc.h>
#include <pthread.h>
#include <sstream>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace fileheaders {

namespace {

namespace fs = std::filesystem;

bool Names(const char* list, const char* id)
{
    // Identifiers separated by ";", as the registry reads them.
    const std::string text = list != nullptr ? list : "";
    const std::string wanted = id;
    size_t from = 0;
    for (;;) {
        const size_t end = text.find(';', from);
        if (text.compare(from, end == std::string::npos ? std::string::npos : end - from, wanted) == 0)
            return true;
        if (end == std::string::npos)
            return false;
        from = end + 1;
    }
}

// ---- The TIFF library, reading the first directory as the image library
// does for its TIFF reader

struct TiffStream {
    ByteSource* source;
    toff_t at = 0;
};

tmsize_t ReadTiff(thandle_t handle, void* buffer, tmsize_t size)
{
    auto* stream = static_cast<TiffStream*>(handle);
    const uint64_t got = size > 0 ? stream->source->ReadAt(stream->at, buffer, uint64_t(size)) : 0;
    stream->at += got;
    return tmsize_t(got);
}

tmsize_t WriteNoTiff(thandle_t, void*, tmsize_t) { return 0; }

toff_t SeekTiff(thandle_t handle, toff_t offset, int whence)
{
    auto* stream = static_cast<TiffStream*>(handle);
    const toff_t base = whence == SEEK_CUR ? stream->at : whence == SEEK_END ? toff_t(stream->source->Size()) : 0;
    stream->at = base + offset;
    return stream->at;
}

int CloseNothing(thandle_t) { return 0; }

toff_t TiffSize(thandle_t handle) { return toff_t(static_cast<TiffStream*>(handle)->source->Size()); }

int MapNothing(thandle_t, void**, toff_t*) { return 0; }

void UnmapNothing(thandle_t, void*, toff_t) {}

// The library's complaints about this file stay with this reading; the
// program's own handlers are for the pictures it loads.
int Silent(TIFF*, void*, const char*, const char*, va_list) { return 1; }

HeaderRead ReadWithTiffLibrary(ByteSource& source, LoadedShape* out)
{
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (options == nullptr)
        return HeaderRead::NoSize;
    TIFFOpenOptionsSetErrorHandlerExtR(options, Silent, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, Silent, nullptr);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(FileSource::kMaxHeaderBytes));
    TiffStream stream{&source};
    TIFF* tiff = TIFFClientOpenExt("picture", "rm", &stream, ReadTiff, WriteNoTiff, SeekTiff, CloseNothing, TiffSize,
                                   MapNothing, UnmapNothing, options);
    TIFFOpenOptionsFree(options);
    if (tiff == nullptr)
        return Unsized(source);
    uint32_t width = 0, height = 0;
    uint16_t bits = 1;
    const bool sized =
        TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) == 1 && TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height) == 1;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFClose(tiff);
    out->width = width;
    out->height = height;
    // Deeper samples are read as 16 bits.
    out->deep = bits > 8;
    return sized && width > 0 && height > 0 ? HeaderRead::Sized : Unsized(source);
}

HeaderRead ReadWithImageLibrary(ByteSource& source, FREE_IMAGE_FORMAT format, LoadedShape* out)
{
    FreeImageIO io = ImageLibraryCalls();
    ImageLibraryStream stream{&source};
    FIBITMAP* header = FreeImage_LoadFromHandle(format, &io, &stream, FIF_LOAD_NOPIXELS);
    if (header == nullptr)
        return Unsized(source);
    out->width = FreeImage_GetWidth(header);
    out->height = FreeImage_GetHeight(header);
    out->deep = FreeImage_GetImageType(header) != FIT_BITMAP;
    FreeImage_Unload(header);
    return out->width > 0 && out->height > 0 ? HeaderRead::Sized : Unsized(source);
}

HeaderRead ReadPictureSize(ByteSource& source, HeaderRead read, const PictureSize& size, bool deep, LoadedShape* out)
{
    if (read != HeaderRead::Sized)
        return read;
    out->width = size.width;
    out->height = size.height;
    out->deep = deep;
    return size.width > 0 && size.height > 0 ? HeaderRead::Sized : Unsized(source);
}

// A whole file's text, empty where it cannot be read; for the kernel's
// small files, whose sizes it does not tell.
std::string FileText(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The number that a text of /proc tells under `key`; 0 when it does not.
uint64_t Figure(const std::string& text, const char* key)
{
    std::istringstream in(text);
    std::string line;
    const size_t length = std::strlen(key);
    while (std::getline(in, line))
        if (line.compare(0, length, key) == 0)
            return std::strtoull(line.c_str() + length, nullptr, 10);
    return 0;
}
// What it tells in kB, in bytes.
uint64_t KiBLine(const std::string& text, const char* key) { return Times(Figure(text, key), 1024); }
uint64_t ProcBytes(const char* file, const char* key) { return KiBLine(FileText(file), key); }

// The whole number that the text is, but for the line's end.
bool Whole(const std::string& text, uint64_t* value)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (end > begin && end[-1] == '\n')
        --end;
    const auto [stop, error] = std::from_chars(begin, end, *value);
    return begin != end && error == std::errc() && stop == end;
}

// The value of `key` in a memory.stat text ("KEY VALUE" lines); 0 when it
// has none.
uint64_t StatBytes(const std::string& stat, const char* key)
{
    std::istringstream lines(stat);
    std::string name;
    uint64_t value = 0;
    while (lines >> name >> value)
        if (name == key)
            return value;
    return 0;
}

// A mountinfo path, with its octal escapes of spaces, tabs, new lines and
// backslashes turned back.
std::string Unescaped(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size()) {
            unsigned code = 0;
            const auto [stop, error] = std::from_chars(text.data() + i + 1, text.data() + i + 4, code, 8);
            if (error == std::errc() && stop == text.data() + i + 4 && code < 256) {
                out += char(code);
                i += 3;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// A folder's path without "." or ".." and without a closing "/".
fs::path Normal(const std::string& folder)
{
    fs::path path = fs::path(folder).lexically_normal();
    return !path.has_filename() && path.has_relative_path() ? path.parent_path() : path;
}

// What a limit leaves free.
uint64_t Room(const MemoryLimit& limit) { return limit.limit > limit.used ? limit.limit - limit.used : 0; }

}  // namespace

LoaderKind LoaderKindOf(vk::IIntakeHubInternal* hub, const std::string& extension, bool multi)
{
    if (hub == nullptr)
        return LoaderKind::None;
    qvl::Ref<qvl::IExportProxy> proxy;
    hub->GetLoaderProxyByExtension(extension.c_str(), "", multi, proxy.OutParam());
    if (!proxy)
        return LoaderKind::None;
    const char* interfaces = proxy->GetMetadataValue("interfaces");
    if (Names(interfaces, vk::IVideoData::IID()))
        return LoaderKind::Video;
    if (Names(interfaces, vk::IPictureData::IID()) || Names(interfaces, vk::IStereoImage::IID()))
        return LoaderKind::Picture;
    return LoaderKind::Other;
}

int VideoSourceOf(const std::string& extension)
{
    static const char* const kNames[] = {"mov", "mp4", "avi", "flm", "jpg", "bmp", "png", "jps", "pns"};
    for (int i = 0; i < 9; ++i)
        if (extension == kNames[i])
            return i + 1;
    return vk::VIDEO_SOURCE_UNKNOWN;
}

HeaderRead ReadPictureShape(ByteSource& source, const std::string& extension, LoadedShape* out)
{
    const FREE_IMAGE_FORMAT format = PictureFormat(source, "picture." + extension);
    if (format == FIF_UNKNOWN || !FreeImage_FIFSupportsNoPixels(format))
        return Unsized(source);
    if (format == FIF_JPEG) {
        // The JPEG road decodes 8-bit samples whatever the frame holds; the
        // loader checks the frame that this reading finds, and refuses the
        // picture where it finds none.
        PictureSize size;
        return ReadPictureSize(source, ReadJpegFrame(source, &size), size, false, out);
    }
    if (format == FIF_RAW) {
        // The raw reader decodes 16-bit samples, of the picture that LibRaw
        // gives: stretched and turned as the header says, which the header's
        // own size does not tell.
        RawShape raw;
        const HeaderRead read = ReadRawShape(source, &raw);
        if (read == HeaderRead::Sized) {
            out->width = raw.width;
            out->height = raw.height;
            out->deep = true;
        }
        return read;
    }
    // The TIFF library reads the first directory within a bound of its own;
    // where it gives no size, the loader's own header read may still find
    // one (a directory of larger arrays), and that read decides. The loader
    // reads no thumbnail, and neither does its header read here.
    if (format == FIF_TIFF) {
        const HeaderRead read = ReadWithTiffLibrary(source, out);
        if (read != HeaderRead::NoSize)
            return read;
        TiffWithoutThumbnails hidden(source);
        return ReadWithImageLibrary(hidden, format, out);
    }
    // A PNG's image header is found as the PNG library finds it, which
    // passes over private chunks before it, and refuses what it refuses.
    return ReadWithImageLibrary(source, format, out);
}

HeaderRead ReadMovieShape(ByteSource& source, const std::string& extension, LoadedShape* out)
{
    MovieShape movie;
    const HeaderRead read = ReadMovie(source, extension, &movie);
    if (read != HeaderRead::Sized)
        return read;
    out->width = movie.width;
    out->height = movie.height;
    out->deep = false;
    out->video = true;
    out->frames = movie.frames;
    out->fps = movie.fps;
    out->readsAhead = true;
    return read;
}

HeaderRead ReadFrameFileShape(int fd, LoadedShape* out)
{
    // The header reader reads its few bytes from where the file stands.
    flmreadwrite::FLMHeader header;
    if (::lseek(fd, 0, SEEK_SET) != 0 || !header.Read(fd))
        return HeaderRead::NoSize;
    out->width = uint64_t(header.width);
    out->height = uint64_t(header.height);
    out->deep = false;
    out->video = true;
    out->frames = uint64_t(header.frameCount);
    out->fps = 0;
    out->readsAhead = false;
    return HeaderRead::Sized;
}

FileShape ReadFileShape(int fd, const std::string& extension, LoaderKind kind)
{
    FileShape file;
    if (fd < 0)
        return file;
    // A picture's size may lie behind padding that its loader passes over
    // byte by byte (a JPEG's bytes before a marker): its header is read as
    // far as the picture loaders read a file at all. A movie's reader finds
    // what it needs in the header's first megabytes.
    FileSource movieSource(fd);
    FileSource pictureSource(fd, PictureKit::kMaxPictureFileBytes);
    file.fileBytes = pictureSource.Size();
    switch (kind) {
    case LoaderKind::Picture:
        // The picture loaders read no file beyond their limit: they refuse
        // it unread, so its bytes need no reading here either.
        if (file.fileBytes <= PictureKit::kMaxPictureFileBytes)
            file.read = ReadPictureShape(pictureSource, extension, &file.shape);
        break;
    case LoaderKind::Video: {
        const int video = VideoSourceOf(extension);
        if (video >= vk::VIDEO_SOURCE_MOV && video <= vk::VIDEO_SOURCE_AVI) {
            file.read = ReadMovieShape(movieSource, extension, &file.shape);
        } else if (video == vk::VIDEO_SOURCE_FLM) {
            file.read = ReadFrameFileShape(fd, &file.shape);
        } else if (video != vk::VIDEO_SOURCE_UNKNOWN) {
            // A picture of its own: a video of one frame.
            file.read = ReadPictureShape(pictureSource, extension, &file.shape);
            file.shape.video = true;
            file.shape.frames = 1;
        }
        break;
    }
    default:
        break;
    }
    return file;
}

uint64_t MemoryShare(uint64_t total, uint64_t available, uint64_t held)
{
    // Three quarters of the physical memory for the program as a whole, the
    // rest for the system, the desktop and the copies a file takes while it
    // loads; and a quarter of what is free now left for the programs beside.
    const uint64_t ofTotal = total / 4 * 3;
    const uint64_t beside = ofTotal > held ? ofTotal - held : 0;
    return std::min(beside, available / 4 * 3);
}

uint64_t MemoryShare(const MemoryFigures& figures)
{
    uint64_t share = MemoryShare(figures.total, figures.available, figures.held);
    for (const MemoryLimit& group : figures.groups)
        share = std::min(share, MemoryShare(group.limit, Room(group), figures.held));
    // The address space the program has mapped is what it holds under that
    // limit.
    MemoryLimit space = figures.addressSpace;
    space.used = Plus(space.used, figures.threadsToCome);
    if (space.limit != UINT64_MAX)
        share = std::min(share, MemoryShare(space.limit, Room(space), space.used));
    return std::min(share, figures.bound);
}

uint64_t MemoryShare() { return MemoryShare(MemoryFiguresNow()); }

MemoryFigures MemoryFiguresNow()
{
    MemoryFigures figures;
    figures.total = ProcBytes("/proc/meminfo", "MemTotal:");
    figures.available = AvailableBytes();
    // What the heap keeps free goes back to the system first: a block freed
    // stays resident until then, and the next one takes its pages without
    // the program's resident memory growing by what it holds.
    ::malloc_trim(0);
    const std::string status = FileText("/proc/self/status");
    figures.held = KiBLine(status, "VmRSS:");
    figures.own = Plus(KiBLine(status, "RssAnon:"), KiBLine(status, "RssShmem:"));
    std::string top;
    const std::string folder = CgroupFolder(FileText("/proc/self/mountinfo"), FileText("/proc/self/cgroup"), &top);
    if (!folder.empty())
        figures.groups = CgroupLimits(top, folder);
    rlimit space{};
    if (::getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY) {
        figures.addressSpace.limit = uint64_t(space.rlim_cur);
        figures.addressSpace.used = KiBLine(status, "VmSize:");
        pthread_attr_t attributes;
        size_t stack = 0;
        if (::pthread_getattr_default_np(&attributes) == 0) {
            ::pthread_attr_getstacksize(&attributes, &stack);
            ::pthread_attr_destroy(&attributes);
        }
        figures.threadsToCome =
            ThreadsToComeBytes(Figure(status, "Threads:"), std::thread::hardware_concurrency(), stack);
    }
    figures.bound = MemoryBound(std::getenv("FACETDESK_MEMORY_BUDGET"));
    return figures;
}

namespace {
// The address space of a heap that glibc gives a thread of its own.
constexpr uint64_t kThreadHeapBytes = 64ull << 20;
}  // namespace

void KeepThreadHeapsWithinTheAddressSpace()
{
    rlimit space{};
    if (::getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY)
        ::mallopt(M_ARENA_MAX, kThreadHeapsUnderALimit);
}

uint64_t ThreadsToComeBytes(uint64_t running, uint64_t processors, uint64_t stackBytes)
{
    const uint64_t threads = Plus(Times(kThreadsPerProcessor, std::max<uint64_t>(processors, 1)), kOwnThreads);
    const uint64_t toCome = threads > running ? threads - running : 0;
    return toCome == 0 ? 0 : Plus(Times(toCome, stackBytes), Times(kThreadHeapsUnderALimit, kThreadHeapBytes));
}

std::string CgroupFolder(const std::string& mountinfo, const std::string& cgroups, std::string* top)
{
    // The unified hierarchy's line is "0::PATH".
    std::string path;
    std::istringstream groups(cgroups);
    for (std::string line; path.empty() && std::getline(groups, line);)
        if (line.compare(0, 3, "0::") == 0)
            path = line.substr(3);
    if (path.empty() || path[0] != '/')
        return std::string();
    // "ID PARENT DEVICE ROOT MOUNTPOINT OPTIONS [FIELDS...] - TYPE SOURCE ...":
    // the mount shows the cgroup ROOT at MOUNTPOINT.
    std::istringstream mounts(mountinfo);
    for (std::string line; std::getline(mounts, line);) {
        std::istringstream fields(line);
        std::vector<std::string> words;
        for (std::string word; fields >> word;)
            words.push_back(word);
        const auto dash = std::find(words.begin(), words.end(), "-");
        if (words.size() < 5 || dash == words.end() || dash + 1 == words.end() || *(dash + 1) != "cgroup2")
            continue;
        const std::string root = Unescaped(words[3]);
        const std::string mountpoint = Unescaped(words[4]);
        *top = mountpoint;
        if (root == "/")
            return path == "/" ? mountpoint : mountpoint + path;
        if (path == root)
            return mountpoint;
        if (path.compare(0, root.size() + 1, root + "/") == 0)
            return mountpoint + path.substr(root.size());
        // A cgroup the mount does not show: only the limits the mount shows.
        return mountpoint;
    }
    return std::string();
}

std::vector<MemoryLimit> CgroupLimits(const std::string& top, const std::string& folder)
{
    std::vector<MemoryLimit> limits;
    const fs::path last = Normal(top);
    fs::path at = Normal(folder);
    // From the program's cgroup up; the hierarchy's root sets no limit.
    for (;;) {
        const std::string max = FileText((at / "memory.max").string());
        uint64_t limit = 0;
        if (Whole(max, &limit)) {
            MemoryLimit group;
            group.limit = limit;
            uint64_t current = 0;
            Whole(FileText((at / "memory.current").string()), &current);
            const uint64_t inactive = StatBytes(FileText((at / "memory.stat").string()), "inactive_file");
            group.used = current > inactive ? current - inactive : 0;
            limits.push_back(group);
        }
        // No further than the hierarchy's top, nor out of it.
        if (at == last || at.parent_path() == at || at.string().compare(0, last.string().size(), last.string()) != 0)
            break;
        at = at.parent_path();
    }
    return limits;
}

uint64_t AvailableBytes() { return ProcBytes("/proc/meminfo", "MemAvailable:"); }

uint64_t MemoryBound(const char* text)
{
    // Bytes, in C's digits; anything else sets no bound.
    if (text == nullptr || *text == '\0')
        return UINT64_MAX;
    const char* end = text + std::strlen(text);
    uint64_t bytes = 0;
    const auto [stop, error] = std::from_chars(text, end, bytes);
    return error == std::errc() && stop == end ? bytes : UINT64_MAX;
}

}  // namespace fileheaders
