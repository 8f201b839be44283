// The comparison's throwing check: where an error cannot travel as a result
// code, its text is written to a console stream and thrown.
#pragma once

#include <cstdio>
#include <stdexcept>
#include <string>

namespace meshdiff {

// Writes "EXCEPTION: FILE - <file>, LINE - <line>\nMESSAGE: <message>" and a
// line break to `stream`, then throws std::runtime_error with that text.
[[noreturn]] void ThrowError(std::FILE* stream, const char* file, int line, const std::string& message);

}  // namespace meshdiff

#define MESHDIFF_THROW_STDOUT(message) ::meshdiff::ThrowError(stdout, __FILE__, __LINE__, (message))
#define MESHDIFF_THROW_STDERR(message) ::meshdiff::ThrowError(stderr, __FILE__, __LINE__, (message))
// The same naming the source as its readers know it.
#define MESHDIFF_THROW_STDERR_AT(file, message) ::meshdiff::ThrowError(stderr, (file), __LINE__, (message))
