#include "ProjectPaths.h"

#include <algorithm>
#include <vector>

namespace fs = std::filesystem;

fs::path CProjectPaths::FromStored(const std::string& stored)
{
    std::string text = stored;
    std::replace(text.begin(), text.end(), '\\', '/');
    return fs::path(text);
}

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

bool CProjectPaths::Resolve(const fs::path& folder, const std::string& stored, std::string* out)
{
    fs::path path = FromStored(stored);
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

std::string CProjectPaths::PlainFileName(const std::string& name)
{
    std::string plain;
    for (char c : name)
        plain += (c == '/' || c == '\\' || c == '\0') ? '_' : c;
    if (plain.empty() || plain == "." || plain == "..")
        plain = "data";
    return plain;
}
