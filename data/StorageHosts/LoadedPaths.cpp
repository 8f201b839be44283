#include "LoadedPaths.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

std::string CLoadedPaths::Canonical(const std::string& path)
{
    std::string text = path;
    std::replace(text.begin(), text.end(), '\\', '/');
    std::error_code error;
    const fs::path absolute = fs::absolute(fs::path(text), error);
    if (error)
        return text;
    const fs::path canonical = fs::weakly_canonical(absolute, error);
    return error ? absolute.lexically_normal().string() : canonical.string();
}

bool CLoadedPaths::Same(const char* a, const char* b)
{
    if (a == nullptr || b == nullptr)
        return false;
    std::string left = a, right = b;
    std::replace(left.begin(), left.end(), '\\', '/');
    std::replace(right.begin(), right.end(), '\\', '/');
    if (left == right)
        return true;
    if (left.empty() || right.empty())
        return false;
    return Canonical(left) == Canonical(right);
}
