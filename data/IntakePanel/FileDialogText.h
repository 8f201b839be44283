// Texts of the File menu's file dialogs: name filters built from the loaders'
// manifest metadata, the extensions named in a filter, and save-name
// suggestions.
#pragma once

#include <string>
#include <utility>
#include <vector>

class CFileDialogText {
public:
    // (description, formats) of one loader, in the aggregator's order.
    using LoaderFormats = std::pair<std::string, std::string>;

    // Entry 0 is "All supported data (...)", entry i belongs to loader i - 1.
    static std::vector<std::string> BuildFilterList(const std::vector<LoaderFormats>& loaders);
    // The extensions of every "*.ext" pattern of a formats value or a filter.
    static std::vector<std::string> ParseFormatExtensions(const std::string& formats);
    // Lower-cased text after the last "." of the path; empty without one.
    static std::string GetFileExtension(const std::string& path);
    // True when every file has the first one's suffix (case-sensitive).
    static bool HaveSameSuffix(const std::vector<std::string>& paths);
    // The data's name with its extension replaced by the filter's first one.
    static std::string SuggestSaveName(const std::string& name, const std::string& filter);
};
