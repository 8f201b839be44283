#include <qvl/Result.h>

#include <iostream>

namespace qvl {
namespace internal {

void WriteCheckLine(const char* macro, const char* file, int line)
{
    // One insertion sequence per line; std::endl flushes as the callers expect.
    std::cout << macro << ": [" << (file != nullptr ? file : "") << ":" << line << "]" << std::endl;
}

}  // namespace internal
}  // namespace qvl
