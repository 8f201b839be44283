// The component manager's own console log: info, warning and error lines
// with their prefixes, colours and the optional callback.
#pragma once

#include <functional>
#include <sstream>
#include <string>

namespace libmanager {

enum class LogKind { Info = 0, Warning = 1, Error = 2 };

// Writes one whole line: the prefix, the text and an end of line.
void WriteLogLine(LogKind kind, const std::string& text);
void SetLogCallbackImpl(std::function<void(int, const std::string&)> callback);

// A path below the executable's folder shown relative to it.
std::string MakePathRelativeToApp(const std::string& path);

inline void LogInfo(const std::string& text) { WriteLogLine(LogKind::Info, text); }
inline void LogWarning(const std::string& text) { WriteLogLine(LogKind::Warning, text); }
inline void LogError(const std::string& text) { WriteLogLine(LogKind::Error, text); }

inline std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace libmanager
