// The analysis reports failures below its interfaces by one exception whose
// text names the source file, the line and the message; the Boolean interface
// operations catch it and return false, so nothing crosses a plug-in boundary.
#pragma once

#include <stdexcept>
#include <string>

namespace inclusionscan {

// Prints "EXCEPTION: FILE - <file>, LINE - <line>\nMESSAGE: <message>" to standard
// output and throws it as std::runtime_error. `file` may be a path; its name is used.
[[noreturn]] void ThrowScanError(const char* file, int line, const std::string& message);

}  // namespace inclusionscan

#define INCLUSIONSCAN_THROW(message) ::inclusionscan::ThrowScanError(__FILE__, __LINE__, (message))
// The same naming the source unit as the analysis's readers know it.
#define INCLUSIONSCAN_THROW_AT(file, message) ::inclusionscan::ThrowScanError((file), __LINE__, (message))
