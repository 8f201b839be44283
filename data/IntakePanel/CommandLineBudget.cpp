#include "CommandLineBudget.h"

#include "FileDialogText.h"

#include <qvl/utils/FileSystem.h>

#include <algorithm>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

using fileheaders::Plus;

const uint64_t CCommandLineBudget::kUnknownBytes = fileheaders::UnknownBytes(fileheaders::Keeping::Shown);

uint64_t CCommandLineBudget::EstimateBytes(const std::string& path, fileheaders::LoaderKind kind)
{
    if (kind == fileheaders::LoaderKind::None)
        return 0;
    const int fd = FileSystem::OpenRegularFile(path);
    const uint64_t bytes =
        fileheaders::EstimateBytes(fd, CFileDialogText::GetFileExtension(path), kind, fileheaders::Keeping::Shown);
    if (fd >= 0)
        ::close(fd);
    return bytes;
}

size_t CCommandLineBudget::NamesWithin(const std::vector<std::string>& paths, uint64_t budget, const KindOf& kindOf,
                                       uint64_t* taken)
{
    uint64_t total = 0;
    size_t within = 0;
    // The registry is asked once an extension.
    std::map<std::string, fileheaders::LoaderKind> kinds;
    // Estimated one after the other, and no further than the first that does
    // not fit: a list of thousands costs no more than what it opens.
    for (const std::string& path : paths) {
        const std::string extension = CFileDialogText::GetFileExtension(path);
        uint64_t bytes = 0;
        if (extension == "qvlprj") {
            struct stat st;
            bytes = ::stat(path.c_str(), &st) == 0 && st.st_size > 0 ? uint64_t(st.st_size) : 0;
        } else {
            auto kind = kinds.find(extension);
            if (kind == kinds.end())
                kind = kinds.emplace(extension, kindOf(extension)).first;
            bytes = EstimateBytes(path, kind->second);
        }
        const uint64_t sum = Plus(total, bytes);
        if (within > 0 && sum > budget)
            break;
        total = sum;
        ++within;
    }
    if (taken != nullptr)
        *taken = total;
    return within;
}

std::string CCommandLineBudget::Size(uint64_t bytes) { return fileheaders::SizeText(bytes); }
