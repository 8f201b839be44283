/*
 * Formats an error once, then prints, flushes and throws it, so the text is out even if nothing
 * catches.
 */
#include "MeshDiffError.h"

namespace meshdiff {

void ThrowError(std::FILE* stream, const char* file, int line, const std::string& message)
{
    std::string text = "EXCEPTION: FILE - ";
    text += file;
    text += ", LINE - " + std::to_string(line) + "\nMESSAGE: " + message;
    std::fprintf(stream, "%s\n", text.c_str());
    std::fflush(stream);
    throw std::runtime_error(text);
}

}  // namespace meshdiff
