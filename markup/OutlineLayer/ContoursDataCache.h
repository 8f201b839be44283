// The canvas polygons of a contour layer's contours, by frame, view and
// contour, so that a repaint of an unchanged frame converts no points and the
// hit test finds what was drawn.
#pragma once

#include <qvl/helpers/Ref.h>
#include <vk/IContour2dData.h>

#include <QPolygonF>

#include <map>
#include <utility>
#include <vector>

class CContoursDataCache {
public:
    // The cached polygon of the contour at (frame, view); false on a miss.
    bool GetContourData(int frame, int view, vk::I2dContour* contour, QPolygonF* out) const;
    // Stores the polygon, holding the contour; -7 for a null contour.
    int SetContourData(int frame, int view, vk::I2dContour* contour, const QPolygonF& polygon);
    // Drops the entries of (frame, view) whose contour the container no
    // longer holds; -4 for a null container.
    int RetainContours(int frame, int view, vk::I2dContourContainer* container);
    // The contours of (frame, view) whose polygon holds the canvas point
    // under the odd-even rule, in the cache's order.
    std::vector<qvl::Ref<vk::I2dContour>> ContoursAt(int frame, int view, const QPointF& point) const;
    void Clear() { m_frames.clear(); }

private:
    struct Entry {
        qvl::Ref<vk::I2dContour> contour;
        QPolygonF polygon;
    };
    using Contours = std::map<vk::I2dContour*, Entry>;
    std::map<std::pair<int, int>, Contours> m_frames;
};
