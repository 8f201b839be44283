// The one diagnostic line of the library: "ERROR: FILE - <unit>, LINE - <n>",
// flushed at once. Units are named as in the source tree ("Contour.cpp",
// "impl/CubeSimplifier.cpp"); the numbers are fixed per failure, so that a chain of
// lines reads the same in every build.
#pragma once

void GeometryErrorLine(const char* unit, int line);
