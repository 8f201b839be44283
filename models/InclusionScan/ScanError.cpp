/*
 * Builds the text once, then prints and throws it, so console and exception agree; a file name
 * without a slash is used whole.
 */
#include "ScanError.h"

#include <cstring>
#include <iostream>
#include <sstream>

namespace inclusionscan {

void ThrowScanError(const char* file, int line, const std::string& message)
{
    const char* slash = std::strrchr(file, '/');
    std::ostringstream text;
    text << "EXCEPTION: FILE - " << (slash != nullptr ? slash + 1 : file) << ", LINE - " << line
         << "\nMESSAGE: " << message;
    std::cout << text.str() << std::endl;
    throw std::runtime_error(text.str());
}

}  // namespace inclusionscan
