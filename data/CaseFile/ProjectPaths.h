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
    // What a stored path names.
    enum class Found {
        File,     // a regular file
        Missing,  // nothing
        Other,    // a folder, a FIFO, a socket or a device
    };
    // The stored path made absolute against the folder, with "." and ".."
    // and links resolved, into `out` for what it names. A stored path that
    // names nothing as it stands and holds "\" is tried once more with "\"
    // as the separator, as a project written on Windows stores it.
    static Found Resolve(const std::filesystem::path& folder, const std::string& stored, std::string* out);
    // What stands at the path, which is no regular file, as a message names
    // it: "a folder", "a FIFO", "a socket", "a device"; empty for anything
    // else.
    static std::string KindOf(const std::string& path);
    // An item name as a plain file name inside the project folder: no
    // separators, never "." or "..", never empty.
    static std::string PlainFileName(const std::string& name);
};
