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
    std::vector<fs::path> a(from.begin(), from.end());
    std::vector<fs::path> b(to.begin(), to.end());
    size_t common = 0;
    while (common < a.size() && common < b.size() && a[common] == b[common])
        ++common;
    fs::path result;
    for (size_t i = common; i < a.size(); ++i) {
        if (a[i] != "." && !a[i].empty())
            result /= "..";
    }
    for (size_t i = common; i < b.size(); ++i)
        result /= b[i];
    return result.string();
}

namespace {

bool ResolvePath(const fs::path& folder, fs::path path, std::string* out)
{
    if (path.empty())
        return false;
    if (path.is_relative())
        path = folder / path;
    std::error_code error;
    const fs::path canonical = fs::canonical(path, error);
    if (error || !fs::is_regular_file(canonical, error))
        return false;
    *out = canonical.string();
    return true;
}

}  // namespace

bool CProjectPaths::Resolve(const fs::path& folder, const std::string& stored, std::string* out)
{
    if (ResolvePath(folder, FromStored(stored), out))
        return true;
    if (stored.find('\\') == std::string::npos)
        return false;
    std::string windows = stored;
    std::replace(windows.begin(), windows.end(), '\\', '/');
    return ResolvePath(folder, fs::path(windows), out);
}

std::string CProjectPaths::PlainFileName(const std::string& name)
{
    std::string plain;
    for (char c : name)
        plain += (c == '/' || c == '\\' || c == '\0') ? '_' : c;
    if (plain.empty() || plain == "." || plain == "..")
        plain = "data";
    return plain;
}
