// Whether two file names name the same file: relative names taken from the
// current folder, "." and ".." and symbolic links resolved. Letter case
// counts, and only "/" separates folders ("a\b.mp4" is one file name).
#pragma once

#include <string>

class CLoadedPaths {
public:
    static bool Same(const char* a, const char* b);
    static std::string Canonical(const std::string& path);
};
