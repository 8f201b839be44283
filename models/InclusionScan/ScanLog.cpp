#include "ScanLog.h"

#include <iostream>

namespace inclusionscan {

// One write per line, so that lines of engines on other threads never interleave with it.
void PrintScanLine(const std::string& line) { std::cout << line + "\n" << std::flush; }

}  // namespace inclusionscan
