// Debug lines of the scan's engines (the timing of their stages). They go to
// the system logger that the plug-in's factories import; where no factory has
// been made, as in a program that links the engines directly, they are dropped.
#pragma once

#include <string>

namespace inclusionscan {

void LogDebug(const char* function, const char* file, int line, const std::string& message);

}  // namespace inclusionscan

#define INCLUSIONSCAN_LOG_DEBUG(message) ::inclusionscan::LogDebug(__func__, __FILE__, __LINE__, message)
