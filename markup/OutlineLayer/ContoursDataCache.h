// The canvas polygons of a contour layer's contours, by frame, view and
// contour, so that a repaint of an unchanged frame converts no points and the
// hit test finds what was drawn. Three counted levels: the cache, the cache
// of one (frame, view), and one cached contour.
#pragma once

#include <qvl/helpers/Ref.h>
#include <qvl/ObjectImpl.h>
#include <vk/IContour2dData.h>

#include <QPolygonF>

#include <map>
#include <utility>

// One cached contour: its polygon in canvas coordinates of the base layer,
// one point per point of the contour.
class CContourCachedData final : public qvl::IObjectBase, public qvl::ObjectImpl {
public:
    CContourCachedData() = default;
    explicit CContourCachedData(QPolygonF polygon) : m_polygon(std::move(polygon)) {}
    QVL_IMPLEMENT_REFCOUNT(CContourCachedData)
    int QueryInterface(const char* id, void** out) override;

    const QPolygonF& GetPolygon() const { return m_polygon; }
    void SetPolygon(const QPolygonF& polygon) { m_polygon = polygon; }

private:
    QPolygonF m_polygon;
};

// The cached contours of one (frame, view), keyed by the contour object; each
// entry holds a reference to its contour and to its cached data.
class CContourContainerCachedData final : public qvl::IObjectBase, public qvl::ObjectImpl {
public:
    struct Entry {
        qvl::Ref<vk::I2dContour> contour;
        qvl::Ref<CContourCachedData> data;
    };
    using Entries = std::map<vk::I2dContour*, Entry>;

    QVL_IMPLEMENT_REFCOUNT(CContourContainerCachedData)
    int QueryInterface(const char* id, void** out) override;

    // The contour's entry, or null.
    qvl::Ref<CContourCachedData> GetContourData(vk::I2dContour* contour) const;
    // Stores the entry under the contour, replacing an earlier one; -7 when
    // either is null.
    int SetContourData(vk::I2dContour* contour, CContourCachedData* data);
    // Drops every entry whose contour is not among the container's items;
    // -4 for a null container.
    int RetainContours(vk::I2dContourContainer* container);

    // The entries in key order.
    Entries::const_iterator begin() const { return m_entries.begin(); }
    Entries::const_iterator end() const { return m_entries.end(); }
    size_t size() const { return m_entries.size(); }

private:
    Entries m_entries;
};

// The cache of one contour layer: frame -> view -> container cache.
class CContoursDataCache final : public qvl::IObjectBase, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_REFCOUNT(CContoursDataCache)
    int QueryInterface(const char* id, void** out) override;

    // The container cache of (frame, view), or null.
    qvl::Ref<CContourContainerCachedData> GetContainerData(int frame, int view) const;
    // The contour's entry within (frame, view), or null.
    qvl::Ref<CContourCachedData> GetContourData(int frame, int view, vk::I2dContour* contour) const;
    // Stores the container cache under (frame, view), replacing an earlier one.
    int SetContainerData(int frame, int view, CContourContainerCachedData* data);
    // Stores the contour's entry in the container cache of (frame, view),
    // which is created empty first when missing.
    int SetContourData(int frame, int view, vk::I2dContour* contour, CContourCachedData* data);

private:
    std::map<int, std::map<int, qvl::Ref<CContourContainerCachedData>>> m_frames;
};
