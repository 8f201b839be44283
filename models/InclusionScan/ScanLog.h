// Progress lines of the scan's engines (the timing of their stages). Like every
// line of the analysis they go to standard output, one whole line at a time;
// the analysis has no logger.
#pragma once

#include <string>

namespace inclusionscan {

void PrintScanLine(const std::string& line);

}  // namespace inclusionscan
