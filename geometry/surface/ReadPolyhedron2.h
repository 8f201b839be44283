// Reader of the binary polyhedron file (little-endian, no header):
//   int32 E, int32 F, int32 V; V x (3 doubles); E x (face1, face2, vert1, vert2: uint16);
//   F x (int32 k; k x uint16 vertex index; 4 doubles plane).
#pragma once

#include "Polyhedron2.h"

#include <cstdio>

// Reads a whole polyhedron from an open binary file into poly. Every count, index and
// read is checked: on a truncated or malformed file poly is left empty and the result
// is false.
bool ReadPolyhedron2(std::FILE* file, POLYHEDRON2& poly);
