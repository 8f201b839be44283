// Paths of data files as a project file stores them: relative to the
// project folder where they can be.
#pragma once

#include <filesystem>
#include <string>

class CProjectPaths {
public:
    // The stored text as a path: only "/" separates folders, so "a\b.jpg"
    // is one file name.
    static std::filesystem::path FromStored(const std::string& stored);
    // The file relative to the folder (both made absolute first); the
    // absolute file path when their roots differ.
    static std::string Relative(const std::filesystem::path& folder, const std::filesystem::path& file);
    // The stored path made absolute against the folder, with "." and ".."
    // and links resolved; false when the file does not exist. A stored path
    // that names no file as it stands and holds "\" is tried once more with
    // "\" as the separator, as a project written on Windows stores it.
    static bool Resolve(const std::filesystem::path& folder, const std::string& stored, std::string* out);
    // An item name as a plain file name inside the project folder: no
    // separators, never "." or "..", never empty.
    static std::string PlainFileName(const std::string& name);
};
