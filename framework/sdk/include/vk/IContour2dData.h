// 2D markup: point arrays, contours, contour containers and the markup data
// item that files them by frame and view, with the factory that makes them.
#pragma once

#include <qvl/interfaces/ICollection.h>
#include <qvl/interfaces/IPlugin.h>
#include <vk/IData.h>
#include <vk/client/IContext.h>

namespace vk {

// Points and rectangles are PointF and RectF of the view contexts: image
// coordinates here, (x, y) of a rectangle its corner with the smallest
// coordinates.

// Coordinates of one contour. Readers and writers bracket their access with
// BeginRead/BeginWrite and EndAccess; a bracket is a flag, not a lock.
struct I2dPointFArray : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.com.I2dPointFArray/1.0")
    virtual int BeginRead() = 0;
    virtual int BeginWrite() = 0;
    // Closing a write bracket fires "Updated".
    virtual int EndAccess() = 0;
    virtual int GetWritePointer(PointF** out) = 0;
    virtual int GetReadPointer(const PointF** out) = 0;
    virtual int GetCount(int* out) = 0;
    virtual void UpdatedEvent(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;
    virtual int GetBoundingRect(RectF* out) = 0;
    virtual int Append(const PointF* point) = 0;
    // Into the nearest edge of the closed polygon; appends below 3 points.
    virtual int InsertNearestEdge(const PointF* point) = 0;
    virtual int SetAt(int index, const PointF* point) = 0;
    virtual int RemoveAt(int index) = 0;
    virtual int FindNearestPoint(const PointF* point, int* index) = 0;
    virtual int GetAt(int index, PointF* out) = 0;

protected:
    ~I2dPointFArray() = default;
};

struct I2dPointFArray1 : I2dPointFArray {
    QVL_INTERFACE_ID("com.velquor.com.I2dPointFArray/1.1")
    // Moves every point; fires "Updated" once when there is a point.
    virtual int Offset(const PointF* delta) = 0;

protected:
    ~I2dPointFArray1() = default;
};

// One contour: its point array, shared rather than copied, whose changes it
// reports as its own "Updated".
struct I2dContour : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.com.I2dContour/1.0")
    virtual int GetPoints(I2dPointFArray** out) = 0;
    virtual int SetPoints(I2dPointFArray* points) = 0;
    virtual void UpdatedEvent(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;
    virtual int GetBoundingRect(RectF* out) = 0;
    virtual int Append(const PointF* point) = 0;
    virtual int InsertNearestEdge(const PointF* point) = 0;
    virtual int SetAt(int index, const PointF* point) = 0;
    virtual int RemoveAt(int index) = 0;
    virtual int FindNearestPoint(const PointF* point, int* index) = 0;
    virtual int GetAt(int index, PointF* out) = 0;

protected:
    ~I2dContour() = default;
};

struct I2dContour1 : I2dContour {
    QVL_INTERFACE_ID("com.velquor.com.I2dContour/1.1")
    virtual int Offset(const PointF* delta) = 0;

protected:
    ~I2dContour1() = default;
};

// An ordered list of contours that reports every change of a contour it
// holds as "ContourUpdated". It is a generic collection whose items are the
// contours themselves; an item that is no contour is refused.
struct I2dContourContainer : qvl::ICollection {
    QVL_INTERFACE_ID("com.velquor.com.I2dContourContainer/1.0")
    virtual void ContourInsertedEvent(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;
    virtual void ContourRemovedEvent(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;
    virtual void ContourUpdatedEvent(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;
    virtual int GetBoundingRect(RectF* out) = 0;

    // Typed wrapper: empty for a missing item.
    qvl::Ref<I2dContour> GetContour(int index) { return GetItemRef<I2dContour>(index); }

protected:
    ~I2dContourContainer() = default;
};

struct I2dContourContainer1 : I2dContourContainer {
    QVL_INTERFACE_ID("com.velquor.com.I2dContourContainer/1.1")
    // Moves every contour; one "Moved" and no "ContourUpdated".
    virtual int Offset(const PointF* delta) = 0;
    virtual void MovedEvent(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;

protected:
    ~I2dContourContainer1() = default;
};

// Walks the containers of a markup in key order (frame, then view).
struct I2dContourContainerIterator : qvl::IObjectBase {
    QVL_INTERFACE_ID("com.velquor.com.I2dContourContainerIterator/1.0")
    virtual int GetKey(int* frame, int* view) = 0;
    virtual int GetContainer(I2dContourContainer** out) = 0;
    virtual int Next() = 0;
    virtual int IsEnd(bool* out) = 0;

protected:
    ~I2dContourContainerIterator() = default;
};

// The markup data item: containers filed under {frame, view}.
struct IContour2dData : IFileData1 {
    QVL_INTERFACE_ID("com.velquor.com.IContour2dData/1.0")
    virtual int SetContainer(int frame, int view, I2dContourContainer* container) = 0;
    // 102 and the container, or 101 and null.
    virtual int GetContainer(int frame, int view, I2dContourContainer** out) = 0;
    virtual int CreateIterator(I2dContourContainerIterator** out) = 0;
    virtual void ContourContainerAddedEvent(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;
    virtual void ContourContainerDeletedEvent(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;
    virtual void ContourContainerUpdatedEvent(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;

protected:
    ~IContour2dData() = default;
};

// The markup object factory. It has no identifier of its own: importers ask
// the export for qvl::IQVLPlugin and use the answer as this interface.
struct IOutlineDataFactory : qvl::IQVLPlugin {
    virtual int CreateData(IContour2dData** out) = 0;
    virtual int CreatePointArray(int count, I2dPointFArray** out) = 0;
    virtual int CreateContainer(I2dContourContainer** out) = 0;
    virtual int CreateContour(I2dContour** out) = 0;

protected:
    ~IOutlineDataFactory() = default;
};

// The format identifiers ("serid") that the markup objects write.
namespace outline {
constexpr const char* kDataFormat = "com.velquor.vk.COutlineDataFormat/1.1";
constexpr const char* kContainerFormat = "com.velquor.C2dContourContainerFormat/1.0";
constexpr const char* kContourFormat = "com.velquor.C2dContourFormat/1.0";
constexpr const char* kPointArrayFormat = "com.velquor.C2dPointFArrayFormat/1.0";
}  // namespace outline

}  // namespace vk
