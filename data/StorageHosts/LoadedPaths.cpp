#include "LoadedPaths.h"

#include <filesystem>

namespace fs = std::filesystem;

std::string CLoadedPaths::Canonical(const std::string& path)
{
    std::error_code error;
    const fs::path absolute = fs::absolute(fs::path(path), error);
    if (error)
        return path;
    const fs::path canonical = fs::weakly_canonical(absolute, error);
    return error ? absolute.lexically_normal().string() : canonical.string();
}

bool CLoadedPaths::Same(const char* a, const char* b)
{
    if (a == nullptr || b == nullptr)
        return false;
    // Only "/" separates folders: "a\b.mp4" is a file of that name, not
    // "b.mp4" in a folder "a".
    const std::string left = a, right = b;
    if (left == right)
        return true;
    if (left.empty() || right.empty())
        return false;
    return Canonical(left) == Canonical(right);
}
