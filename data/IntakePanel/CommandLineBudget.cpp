#include "CommandLineBudget.h"

#include "FileDialogText.h"

#include <qvl/utils/FileSystem.h>

#include <algorithm>
#include <cerrno>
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

CCommandLineBudget::Choice CCommandLineBudget::Choose(const std::vector<std::string>& paths, uint64_t budget,
                                                      const KindOf& kindOf)
{
    Choice choice;
    choice.names.resize(paths.size());
    // The registry is asked once an extension.
    std::map<std::string, fileheaders::LoaderKind> kinds;
    size_t opened = 0;
    size_t refused = 0;
    // Looked at one after the other, and no further than the bounds: a list
    // of thousands costs no more than what it opens.
    for (size_t i = 0; i < paths.size() && opened < kMostNames && refused < kMostNames; ++i) {
        const std::string& path = paths[i];
        Name& name = choice.names[i];
        const std::string extension = CFileDialogText::GetFileExtension(path);
        if (extension == "qvlprj") {
            struct stat st;
            name.bytes = ::stat(path.c_str(), &st) == 0 && st.st_size > 0 ? uint64_t(st.st_size) : 0;
        } else {
            auto kind = kinds.find(extension);
            if (kind == kinds.end())
                kind = kinds.emplace(extension, kindOf(extension)).first;
            if (kind->second == fileheaders::LoaderKind::None) {
                name.fate = Fate::NoLoader;
                continue;
            }
            // Told here, with its reason, rather than by a loader that fails
            // on it in words of its own.
            if (::access(path.c_str(), R_OK) != 0) {
                name.fate = Fate::Unreadable;
                name.error = errno;
                ++refused;
                continue;
            }
            name.bytes = EstimateBytes(path, kind->second);
        }
        const uint64_t sum = Plus(choice.taken, name.bytes);
        if (sum > budget) {
            name.fate = Fate::PassedOver;
            ++refused;
            continue;
        }
        choice.taken = sum;
        name.fate = Fate::Opens;
        ++opened;
    }
    return choice;
}

std::string CCommandLineBudget::Told(const std::vector<std::string>& paths, const Choice& choice, uint64_t budget)
{
    const auto count = [&choice](Fate fate) {
        return size_t(std::count_if(choice.names.begin(), choice.names.end(),
                                    [fate](const Name& name) { return name.fate == fate; }));
    };
    const size_t opened = count(Fate::Opens);
    const size_t passed = count(Fate::PassedOver);
    const size_t left = count(Fate::Left);
    if (passed == 0 && left == 0)
        return std::string();
    const auto quoted = [&paths](size_t i) { return "\"" + paths[i] + "\""; };
    std::string text =
        "The files named on the command line open while they fit the memory this machine can give "
        "them now (about " +
        Size(budget) + ") and " + std::to_string(kMostNames) + " tabs: ";
    const std::string names = std::to_string(paths.size()) + (paths.size() == 1 ? " name" : " names");
    if (opened == 0)
        text += "none of the " + names + " is opened";
    else
        text += std::to_string(opened) + " of the " + names + " (about " + Size(choice.taken) +
                (opened == 1 ? ") is" : ") are") + " opened";
    if (passed > 0) {
        text += passed == 1 ? "; " : "; " + std::to_string(passed) + " were passed over: ";
        bool first = true;
        for (size_t i = 0; i < choice.names.size(); ++i) {
            if (choice.names[i].fate != Fate::PassedOver)
                continue;
            text += (first ? "" : ", ") + quoted(i) + " (about " + Size(choice.names[i].bytes) + ")";
            first = false;
        }
        if (passed == 1)
            text += " was passed over";
    }
    if (left > 0) {
        const size_t from = size_t(std::find_if(choice.names.begin(), choice.names.end(),
                                                [](const Name& name) { return name.fate == Fate::Left; }) -
                                   choice.names.begin());
        text += passed > 0 ? "; and " : ", and ";
        text +=
            left == 1 ? quoted(from) + " was left" : std::to_string(left) + " were left, from " + quoted(from) + " on";
    }
    return text + ".";
}

std::string CCommandLineBudget::Size(uint64_t bytes) { return fileheaders::SizeText(bytes); }
