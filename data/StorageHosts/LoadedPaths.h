// Whether two file names name the same loaded file: they are compared byte
// for byte, letter case included; nothing is resolved or normalised. Only
// "/" separates folders, so "a\b.mp4" is one file name.
#pragma once

class CLoadedPaths {
public:
    static bool Same(const char* a, const char* b);
};
