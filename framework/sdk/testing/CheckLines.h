// The check lines that a block prints on standard output, by macro name, in
// the order printed: for tests of which checks a failure tells.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace qvltest {

template <class Call>
std::vector<std::string> CheckLinesOf(Call call)
{
    std::fflush(stdout);
    testing::internal::CaptureStdout();
    call();
    std::fflush(stdout);
    std::istringstream output(testing::internal::GetCapturedStdout());
    std::vector<std::string> macros;
    for (std::string line; std::getline(output, line);)
        if (line.rfind("QVL_", 0) == 0)
            macros.push_back(line.substr(0, line.find(':')));
    return macros;
}

}  // namespace qvltest
