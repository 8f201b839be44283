#include "LoadedPaths.h"

#include <cstring>

bool CLoadedPaths::Same(const char* a, const char* b)
{
    if (a == nullptr || b == nullptr)
        return false;
    return std::strcmp(a, b) == 0;
}
