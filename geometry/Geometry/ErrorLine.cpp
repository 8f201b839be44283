/*
 * Prints a failure to stdout, flushed so a later crash cannot lose it.
 */
#include "ErrorLine.h"

#include <cstdio>

void GeometryErrorLine(const char* unit, int line)
{
    std::printf("ERROR: FILE - %s, LINE - %d\n", unit, line);
    std::fflush(stdout);
}
