// A polygon filled under the odd-even rule by scan conversion, into a picture
// of its own: a pixel is filled when its centre lies inside. The cost is the
// edges' rows and the filled pixels, however often the edges cross, where a
// triangulation of a polygon that crosses itself grows with the square of its
// crossings.
#pragma once

#include <QBrush>
#include <QImage>
#include <QPolygonF>

// The part `area` of the polygon (closed from its last point to its first)
// filled with the brush: a premultiplied picture of the area's size whose
// pixel (0, 0) is the area's corner, transparent where the polygon does not
// cover it. The brush's pattern is laid from the point (0, 0), as a painter
// lays it. Edges whose points are no numbers are left out.
QImage FillOddEven(const QPolygonF& polygon, const QBrush& brush, const QRect& area);
