// The simplified IG cube: a body reduced to the ideal box of six planes, four fitted
// to its facets on the box's sides and two caps across the box's third axis.
#pragma once

#include "ModelingContext.h"
#include "OrientedBoundingBox.h"

#include <vector>

// From the IG-cube box of the context and its layer 0.
bool BuildSimplifiedIGCube(IModelingContext* context, POLYHEDRON& out);
bool BuildSimplifiedCube(const POLYHEDRON& body, OrientedBoundingBox& box, POLYHEDRON& out);
// The convex solid inside every plane (normals outward), cut from the cube of
// half-size 100; the face on the first plane comes first.
bool PolyhedronFromPlanes(const std::vector<PLANE>& planes, POLYHEDRON& out);
