/*
 * Takes filter strings such as "Images (*.png *.jpg)" apart with regular expressions and puts new
 * ones together. The extension parser feeds both the filter list and the save-name suggestion, so
 * a change to it reaches both. No state is kept between calls.
 */
#include "FileDialogText.h"

#include "LoaderMetadata.h"

#include <algorithm>
#include <cctype>
#include <regex>

std::vector<std::string> CFileDialogText::ParseFormatExtensions(const std::string& formats)
{
    static const std::regex kGroup("\\((.*)\\)");
    static const std::regex kPattern("\\*\\.([^ ]+)");
    std::vector<std::string> result;
    size_t start = 0;
    for (;;) {
        // "Images (*.png *.jpg);;TIFF (*.tif)" is cut into two pieces and gives png, jpg, tif,
        // with case and duplicates kept.
        const size_t end = formats.find(";;", start);
        std::string piece = formats.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::smatch group;
        // The greedy group runs from the first "(" to the last ")"; a piece without them, such as
        // a bare "*.png *.jpg", is searched whole.
        if (std::regex_search(piece, group, kGroup))
            piece = group[1].str();
        for (std::sregex_iterator it(piece.begin(), piece.end(), kPattern), last; it != last; ++it)
            result.push_back((*it)[1].str());
        if (end == std::string::npos)
            break;
        start = end + 2;
    }
    return result;
}

std::vector<std::string> CFileDialogText::BuildFilterList(const std::vector<LoaderFormats>& loaders)
{
    std::vector<std::string> filters;
    std::string combined;
    for (const LoaderFormats& loader : loaders) {
        std::string patterns;
        for (const std::string& extension : ParseFormatExtensions(loader.second)) {
            const std::string pattern = "*." + extension;
            patterns += (patterns.empty() ? "" : " ") + pattern;
            combined += (combined.empty() ? "" : " ") + pattern;
        }
        filters.push_back(loader.first + " (" + patterns + ")");
    }
    // Goes in last, since its patterns are complete only after the loop; an extension two loaders
    // share is listed twice.
    filters.insert(filters.begin(), "All supported data (" + combined + ")");
    return filters;
}

std::string CFileDialogText::GetFileExtension(const std::string& path) { return intake::PathExtension(path); }

static std::string SuffixOf(const std::string& path)
{
    // Cutting the folders off first keeps "run.1/scan" from having the suffix "1/scan".
    const size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

bool CFileDialogText::HaveSameSuffix(const std::vector<std::string>& paths)
{
    // An empty list gives true without front() being reached.
    for (const std::string& path : paths) {
        if (SuffixOf(path) != SuffixOf(paths.front()))
            return false;
    }
    return true;
}

std::string CFileDialogText::SuggestSaveName(const std::string& name, const std::string& filter)
{
    const std::vector<std::string> extensions = ParseFormatExtensions(filter);
    // Only the filter's first extension counts: under "(*.jpg *.jpeg)", "a.jpeg" becomes "a.jpg".
    if (extensions.empty() || GetFileExtension(name) == extensions.front())
        return name;
    const size_t slash = name.find_last_of('/');
    const size_t dot = name.rfind('.');
    // A dot before the last slash belongs to a folder, so "run.1/scan" gains an extension and
    // loses nothing.
    const bool hasDot = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasDot ? name.substr(0, dot) : name) + "." + extensions.front();
}
