/*
 * Turns data file paths into the text a project stores and back into absolute paths. Relative()
 * works on the path text alone, whereas Resolve() and KindOf() ask the file system and report
 * errors through their results.
 */
#include "ProjectPaths.h"

#include <algorithm>
#include <vector>

namespace fs = std::filesystem;

fs::path CProjectPaths::FromStored(const std::string& stored) { return fs::path(stored); }

std::string CProjectPaths::Relative(const fs::path& folder, const fs::path& file)
{
    const fs::path from = fs::absolute(folder);
    const fs::path to = fs::absolute(file);
    if (from.root_name() != to.root_name())
        return to.string();
    // For folder /p/proj and file /p/raw/a.jpg the common parts are "/" and "p"; "proj" becomes
    // ".." and the result is ../raw/a.jpg.
    std::vector<fs::path> a(from.begin(), from.end());
    std::vector<fs::path> b(to.begin(), to.end());
    size_t common = 0;
    while (common < a.size() && common < b.size() && a[common] == b[common])
        ++common;
    fs::path result;
    for (size_t i = common; i < a.size(); ++i) {
        // A trailing separator on the folder gives an empty last part, which is no level to climb.
        if (a[i] != "." && !a[i].empty())
            result /= "..";
    }
    for (size_t i = common; i < b.size(); ++i)
        result /= b[i];
    return result.string();
}

namespace {

CProjectPaths::Found ResolvePath(const fs::path& folder, fs::path path, std::string* out)
{
    if (path.empty())
        return CProjectPaths::Found::Missing;
    if (path.is_relative())
        path = folder / path;
    std::error_code error;
    // canonical() fails for a path that does not exist, in which case the output text is left as
    // it was.
    const fs::path canonical = fs::canonical(path, error);
    if (error)
        return CProjectPaths::Found::Missing;
    *out = canonical.string();
    const fs::file_status status = fs::status(canonical, error);
    if (error || !fs::exists(status))
        return CProjectPaths::Found::Missing;
    return fs::is_regular_file(status) ? CProjectPaths::Found::File : CProjectPaths::Found::Other;
}

}  // namespace

CProjectPaths::Found CProjectPaths::Resolve(const fs::path& folder, const std::string& stored, std::string* out)
{
    const Found found = ResolvePath(folder, FromStored(stored), out);
    // A backslash is a legal character in a POSIX file name, so the text is tried unchanged first.
    // Only if that finds nothing does "raw\b.jpg" become "raw/b.jpg".
    if (found != Found::Missing || stored.find('\\') == std::string::npos)
        return found;
    std::string windows = stored;
    std::replace(windows.begin(), windows.end(), '\\', '/');
    return ResolvePath(folder, fs::path(windows), out);
}

std::string CProjectPaths::KindOf(const std::string& path)
{
    std::error_code error;
    switch (fs::status(path, error).type()) {
    case fs::file_type::directory:
        return "a folder";
    case fs::file_type::fifo:
        return "a FIFO";
    case fs::file_type::socket:
        return "a socket";
    case fs::file_type::character:
    case fs::file_type::block:
        return "a device";
    default:
        return std::string();
    }
}

std::string CProjectPaths::PlainFileName(const std::string& name)
{
    std::string plain;
    // For example, "a/b" becomes "a_b" and "../x" becomes ".._x", while ".." alone has nothing to
    // replace and falls to the check below.
    for (char c : name)
        plain += (c == '/' || c == '\\' || c == '\0') ? '_' : c;
    if (plain.empty() || plain == "." || plain == "..")
        plain = "data";
    return plain;
}
