// Timing lines of the scan's engines. Like every line of the analysis they go
// to standard output, one line each; the analysis writes nothing to the logger.
#pragma once

#include <string>

namespace inclusionscan {

void LogDebug(const char* function, const char* file, int line, const std::string& message);

}  // namespace inclusionscan

#define INCLUSIONSCAN_LOG_DEBUG(message) ::inclusionscan::LogDebug(__func__, __FILE__, __LINE__, message)
