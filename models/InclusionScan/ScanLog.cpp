#include "ScanLog.h"

#include <iostream>

namespace inclusionscan {

void LogDebug(const char*, const char*, int, const std::string& message) { std::cout << message + "\n" << std::flush; }

}  // namespace inclusionscan
