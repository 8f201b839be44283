/*
 * Opens a shared library from a stored path, looks up its exports, and formats printf-style text
 * into strings. Formatting walks the arguments twice: over a copy, to bound the length and size a
 * buffer, then for real into that buffer. Load splits the path into folder and file, and words its
 * exception with the same formatter. Symbols can be looked up only once a Load has succeeded;
 * until then every lookup gives null.
 */
#include "PvxLibrary.h"

#include <qvl/utils/NamedLibrary.h>
#include <qvl/utils/StringUtils.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace pvx {

namespace {

// An upper bound of the formatted length, directive by directive.
size_t EstimateLength(const char* format, va_list arguments)
{
    // Arguments must be taken in the order and with the promoted types that vsnprintf will use;
    // one wrong va_arg shifts every later one.
    size_t total = 0;
    for (const char* p = format; *p != '\0'; ++p) {
        if (*p != '%') {
            ++total;
            continue;
        }
        ++p;
        if (*p == '%') {
            ++total;
            continue;
        }
        size_t count = 0;
        // The test for the terminator is needed because strchr also finds '\0' in its set and
        // would run past the format.
        for (; *p != '\0' && std::strchr(" +-0#", *p) != nullptr; ++p) {
            if (*p == '#')
                count += 2;
        }
        int width = 0;
        if (*p == '*') {
            width = std::abs(va_arg(arguments, int));
            ++p;
        } else {
            width = static_cast<int>(std::strtol(p, const_cast<char**>(&p), 10));
        }
        // -1 stands for no precision; a negative one passed through '*' is treated the same way,
        // as printf does.
        int precision = -1;
        if (*p == '.') {
            ++p;
            if (*p == '*') {
                precision = va_arg(arguments, int);
                ++p;
            } else {
                precision = static_cast<int>(std::strtol(p, const_cast<char**>(&p), 10));
            }
        }
        // Length modifiers.
        bool isLong = false, isLongLong = false, isLongDouble = false, isShort = false, isSize = false;
        for (; *p != '\0' && std::strchr("hlLqjzt", *p) != nullptr; ++p) {
            if (*p == 'l')
                (isLong ? isLongLong : isLong) = true;
            else if (*p == 'L' || *p == 'q')
                isLongDouble = isLongLong = true;
            else if (*p == 'h')
                isShort = true;
            else
                isSize = true;
        }
        (void)isShort;
        const int sum = width + std::max(precision, 0);
        switch (*p) {
        case 'c':
            va_arg(arguments, int);
            count += 2;
            break;
        case 's': {
            const char* text = va_arg(arguments, const char*);
            // Six characters are the length of "(null)".
            size_t length = text == nullptr ? 6 : std::max<size_t>(std::strlen(text), 1);
            if (text != nullptr && precision >= 0)
                length = std::min(length, static_cast<size_t>(precision));
            count += length;
            break;
        }
        case 'd':
        case 'i':
        case 'o':
        case 'u':
        case 'x':
        case 'X':
        case 'p':
            if (*p == 'p')
                va_arg(arguments, void*);
            else if (isLongLong)
                va_arg(arguments, long long);
            else if (isLong || isSize)
                va_arg(arguments, long);
            else
                va_arg(arguments, int);
            count += static_cast<size_t>(std::max(32, sum));
            break;
        case 'e':
        case 'E':
        case 'g':
        case 'G':
        case 'a':
        case 'A':
            if (isLongDouble)
                va_arg(arguments, long double);
            else
                va_arg(arguments, double);
            count += static_cast<size_t>(std::max(128, sum));
            break;
        case 'f':
        case 'F': {
            const double value =
                isLongDouble ? static_cast<double>(va_arg(arguments, long double)) : va_arg(arguments, double);
            // Measured rather than bounded, since 1e300 alone has 301 digits before the point. Six
            // extra decimals give slack: "%*.*f" with 10, 2 and 3.14159 is measured as 3.14159000.
            const int digits = (precision < 0 ? 6 : precision) + 6;
            count += static_cast<size_t>(std::snprintf(nullptr, 0, "%*.*f", width, digits, value));
            break;
        }
        default:
            // An unknown conversion prints as it stands.
            count += 2;
            break;
        }
        total += std::max(count, static_cast<size_t>(width));
        // A format ending inside a directive stops here; the loop's increment would step over the
        // terminator.
        if (*p == '\0')
            break;
    }
    return total;
}

// The folder and the file of a path; a bare name is looked for next to the
// program, never through the system's search.
std::pair<std::string, std::string> SplitPath(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return {qvl::CNamedLibrary::ProgramFolder(), path};
    // "/opt/a/libx.so" gives "/opt/a" and "libx.so"; a trailing slash gives an empty file name,
    // which Load refuses.
    return {path.substr(0, slash), path.substr(slash + 1)};
}

}  // namespace

DLL::DLL(const std::string& name) : fileName(name) {}

// Defined here because the header only forward-declares CNamedLibrary, and deleting it needs the
// complete type.
DLL::~DLL() { module.reset(); }

void DLL::Load()
{
    const auto [folder, file] = SplitPath(fileName);
    auto library = std::make_unique<qvl::CNamedLibrary>(folder, file);
    if (file.empty() || !library->Load()) {
        std::string message;
        FormatString(message, "Can't  find DLL '%s'. \nTry reinstalling the application", fileName.c_str());
        throw Exception(message);
    }
    // Reached only on success, so a failed Load keeps whatever module was held before.
    module = std::move(library);
}

void* DLL::GetFunction(const char* name) const { return module ? module->Symbol(name) : nullptr; }

void FormatString(std::string& text, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    va_list estimating;
    va_copy(estimating, arguments);
    const size_t estimate = EstimateLength(format, estimating);
    va_end(estimating);
    std::vector<char> buffer(estimate + 1);
    // Numbers are written the C way, whatever the user's locale.
    const qvl::utils::CLocaleScope numbers;
    const int length = std::vsnprintf(buffer.data(), buffer.size(), format, arguments);
    va_end(arguments);
    // Negative is a formatting error; longer than the estimate means the output was cut. The text
    // is touched only after this check, so it may itself be one of the arguments.
    if (length < 0 || static_cast<size_t>(length) > estimate)
        return;
    text.assign(buffer.data(), static_cast<size_t>(length));
}

}  // namespace pvx
