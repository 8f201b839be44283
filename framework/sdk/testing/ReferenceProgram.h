// What the tests that check bytes against an independent program share:
// running the program on given input, and writing bytes as its arguments.
#pragma once

#include "ScratchFolder.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace sdktest {

// The standard output of a shell command run with input as its standard
// input, which waits in a scratch folder of its own; throws failure when the
// command does not end with status 0.
inline std::string RunWithInput(const std::string& command, const std::string& input, const std::string& failure)
{
    const qvltest::ScratchFolder scratch("qvl-test-input");
    const std::string inputPath = (scratch / "input").string();
    FILE* file = std::fopen(inputPath.c_str(), "wb");
    if (file == nullptr)
        throw std::runtime_error("cannot write " + inputPath);
    fwrite(input.data(), 1, input.size(), file);
    fclose(file);
    FILE* pipe = popen((command + " < '" + inputPath + "'").c_str(), "r");
    std::string output;
    char buffer[4096];
    size_t n;
    while (pipe != nullptr && (n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    const int status = pipe != nullptr ? pclose(pipe) : -1;
    if (status != 0)
        throw std::runtime_error(failure);
    return output;
}

// Upper-case hexadecimal, as the reference programs print it.
inline std::string Hex(const std::string& bytes)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    for (unsigned char c : bytes) {
        hex += kDigits[c >> 4];
        hex += kDigits[c & 15];
    }
    return hex;
}

}  // namespace sdktest
