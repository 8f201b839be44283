/*
 * Finds the text a file carries and falls back on its name. The extension picks the reader: EXIF
 * user comment for JPEG, the comment tag for MP4, the profile description for ICC files. The
 * readers return an empty string both for a failure and for a missing text, so either case ends at
 * the name without its extension. Extensions are compared exactly, so a file ending in ".JPG" is
 * not opened at all.
 */
#include "MetadataSource.h"

#include <qvl/utils/FileSystem.h>
#include <qvl/utils/TextEncoding.h>

#include <lcms2.h>
#include <libexif/exif-data.h>
#include <libexif/exif-loader.h>
#include <taglib/fileref.h>
#include <taglib/tag.h>

#include <unistd.h>

#include <vector>

namespace TagProbe {

namespace {

// The EXIF block stands at the start of a JPEG file: what the loader needs
// lies well within the first megabytes, however large the picture is.
constexpr size_t kJpegHeadBytes = 8u << 20;
constexpr size_t kCommentBufferBytes = 32767;

// Returns at most maxBytes from the start of the file. An error in mid-file is not reported: the
// bytes read up to then are returned.
std::string ReadHead(const std::string& path, size_t maxBytes)
{
    const int fd = FileSystem::OpenRegularFile(path);
    if (fd < 0)
        return std::string();
    std::string bytes;
    std::vector<char> buffer(65536);
    while (bytes.size() < maxBytes) {
        // The smaller of the two sizes keeps the last read from going past the limit.
        const ssize_t got = ::read(fd, buffer.data(), std::min(buffer.size(), maxBytes - bytes.size()));
        // An interrupted call has read nothing and is simply repeated; otherwise a signal would
        // cut the text short.
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        bytes.append(buffer.data(), static_cast<size_t>(got));
    }
    ::close(fd);
    return bytes;
}

// The last component of the path and its parts around its last dot, the dot
// going with the extension: a file named ".jpg" has the extension ".jpg"
// and nothing before it.
std::string LastComponent(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ExtensionOf(const std::string& name)
{
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

// "a.b.jpg" gives "a.b". Without a dot the search yields npos, and substr then returns the whole
// name.
std::string StemOf(const std::string& name) { return name.substr(0, name.find_last_of('.')); }

bool IsRegularFile(const std::string& path)
{
    const int fd = FileSystem::OpenRegularFile(path);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

}  // namespace

std::string ReadExifUserComment(const std::string& path)
{
    const std::string bytes = ReadHead(path, kJpegHeadBytes);
    if (bytes.empty())
        return std::string();
    ExifLoader* loader = exif_loader_new();
    if (loader == nullptr)
        return std::string();
    // The loader's parameter is not const, hence the cast. The size fits an unsigned because
    // ReadHead stops at 8 MiB.
    exif_loader_write(loader, reinterpret_cast<unsigned char*>(const_cast<char*>(bytes.data())),
                      static_cast<unsigned>(bytes.size()));
    ExifData* data = exif_loader_get_data(loader);
    std::string text;
    if (data != nullptr) {
        // The first directory with a user comment wins, so one in the main image directory hides
        // one in the EXIF directory.
        static const ExifIfd kOrder[] = {EXIF_IFD_0, EXIF_IFD_1, EXIF_IFD_EXIF, EXIF_IFD_GPS,
                                         EXIF_IFD_INTEROPERABILITY};
        ExifEntry* entry = nullptr;
        for (ExifIfd ifd : kOrder) {
            entry = exif_content_get_entry(data->ifd[ifd], EXIF_TAG_USER_COMMENT);
            if (entry != nullptr)
                break;
        }
        if (entry != nullptr) {
            // A longer comment is cut to this size. The text is copied out up to its first null
            // byte before the data that owns the entry is released.
            std::vector<char> buffer(kCommentBufferBytes, '\0');
            exif_entry_get_value(entry, buffer.data(), static_cast<unsigned>(buffer.size()));
            text = buffer.data();
        }
        // The loader and the caller each hold a reference to the data, so both are released, here
        // and below.
        exif_data_unref(data);
    }
    exif_loader_unref(loader);
    return text;
}

std::string ReadMp4Comment(const std::string& path)
{
    // TagLib opens whatever it is given, a FIFO as well.
    if (!IsRegularFile(path))
        return std::string();
    TagLib::FileRef file(path.c_str(), true, TagLib::AudioProperties::Average);
    if (file.isNull() || file.tag() == nullptr)
        return std::string();
    // The argument asks for Latin-1 instead of UTF-8. Base64 text is plain ASCII and comes out the
    // same either way.
    return file.tag()->comment().to8Bit(false);
}

std::string ReadIccDescription(const std::string& path)
{
    if (!IsRegularFile(path))
        return std::string();
    cmsHPROFILE profile = cmsOpenProfileFromFile(path.c_str(), "r");
    if (profile == nullptr)
        return std::string();
    std::string text;
    // Without a buffer the call returns the size needed; the second call fills one of that size.
    // The extra zero byte ends the text in any case.
    const cmsUInt32Number length = cmsGetProfileInfoASCII(profile, cmsInfoDescription, "en", "US", nullptr, 0);
    if (length > 0) {
        std::vector<char> buffer(length + 1, '\0');
        cmsGetProfileInfoASCII(profile, cmsInfoDescription, "en", "US", buffer.data(), length);
        text = buffer.data();
    }
    cmsCloseProfile(profile);
    return text;
}

void ReadMetadataSource(const std::string& path, MetadataSource& result)
{
    // Clears what an earlier file may have left in the caller's object, since not all fields are
    // written on each path below.
    result = MetadataSource();
    const std::string name = LastComponent(path);
    const std::string extension = ExtensionOf(name);
    std::string text;
    if (extension == ".jpg" || extension == ".jpeg")
        text = ReadExifUserComment(path);
    else if (extension == ".mp4")
        text = ReadMp4Comment(path);
    else if (extension == ".icm")
        text = ReadIccDescription(path);
    if (!text.empty()) {
        result.hasText = true;
        // A plain document begins with "<", outside the base64 alphabet, and
        // decodes to nothing: it stays as it is.
        const std::string decoded = Base64Decode(text);
        result.text = decoded.empty() ? text : decoded;
        return;
    }
    // Reached when no text was found. hasText stays as the reset left it, so a caller can tell a
    // name from a text that was read.
    result.text = StemOf(name);
}

}  // namespace TagProbe
