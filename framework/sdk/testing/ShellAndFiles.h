// What tests need of the machine around them: the environment that CTest
// sets, whole files, and commands run through the shell with all they print.
#pragma once

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

namespace qvltest {

// A variable of the environment, or "" where it is not set.
inline std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// A file's bytes as they are; "" for a file that cannot be read.
inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Whether anything, a file or a folder, stands at the path.
inline bool Exists(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

struct CommandResult {
    int status = -1;    // as pclose returns it; -1 when the shell could not start
    int exitCode = -1;  // the command's exit code, or -1 when it did not exit
    std::string output;
};

// Runs a command through /bin/sh and reads its standard output to the end;
// a command that wants its errors too adds 2>&1 itself.
inline CommandResult RunCommand(const std::string& command)
{
    CommandResult result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return result;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.output.append(buffer, n);
    result.status = ::pclose(pipe);
    result.exitCode = WIFEXITED(result.status) ? WEXITSTATUS(result.status) : -1;
    return result;
}

// The same for a test that wants only what the command printed, and its
// status from pclose where it asks for it.
inline std::string Shell(const std::string& command, int* status = nullptr)
{
    CommandResult result = RunCommand(command);
    if (status != nullptr)
        *status = result.status;
    return std::move(result.output);
}

}  // namespace qvltest
