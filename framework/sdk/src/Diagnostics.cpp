#include <qvl/Result.h>

#include <iostream>
#include <string>

namespace qvl {
namespace internal {

void WriteCheckLine(const char* macro, const char* file, int line)
{
    // The whole line goes out in one write, so that the lines of threads
    // checking at the same time never run into each other; it is flushed at
    // once, as the callers expect.
    std::string text = macro != nullptr ? macro : "";
    text += ": [";
    text += file != nullptr ? file : "";
    text += ':';
    text += std::to_string(line);
    text += "]\n";
    std::cout << text << std::flush;
}

}  // namespace internal
}  // namespace qvl
