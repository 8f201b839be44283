// Polygon clipping through Clipper. A ClipPolygon holds rings of doubles with a hole
// flag each; results come back with outer rings counter-clockwise and their holes
// clockwise (y up), each outer ring followed by its holes, so a signed sum of their
// areas is the area of the result.
#pragma once

#include "Contour.h"

#include <vector>

struct ClipPolygon {
    std::vector<std::vector<VECTOR2>> contours;
    std::vector<bool> holes;  // one flag per contour
};

// Operation codes: 0 difference, 1 intersection, 2 exclusive or, 3 union.
enum ClipOperation { kClipDifference = 0, kClipIntersection = 1, kClipXor = 2, kClipUnion = 3 };

// Rings are filled by the even-odd rule. False for an unknown operation code and for a
// coordinate that is not finite.
bool ClipPolygons(int operation, const ClipPolygon& subject, const ClipPolygon& clip, ClipPolygon& result);

// Each piece clipped against the window, the pieces of the results in order. When
// holes is given it receives one flag per contour of out; a hole of a result is
// returned as a hole (clockwise) and never as a filled piece.
bool IntersectContoursWithContour(const CContour2d& window, const std::vector<CContour2d>& pieces,
                                  std::vector<CContour2d>& out, std::vector<bool>* holes = nullptr);
