// The coordinates of one contour in one contiguous block, with the access
// brackets through which readers and bulk writers reach them.
#pragma once

#include <qvl/helpers/Ref.h>
#include <vk/IContour2dData.h>

#include <vector>

class C2dPointFArray : public vk::I2dPointFArray1, public qvl::ISerializable, public qvl::ObjectImpl {
public:
    // The source that the check lines of this class name.
    static constexpr const char* kCheckSource = "C2dPointFArray";
    explicit C2dPointFArray(size_t count = 0) : m_points(count) {}

    QVL_IMPLEMENT_OBJECT(C2dPointFArray)
    int QueryInterface(const char* id, void** out) override;

    int BeginRead() override;
    int BeginWrite() override;
    int EndAccess() override;
    int GetWritePointer(vk::PointF** out) override;
    int GetReadPointer(const vk::PointF** out) override;
    int GetCount(int* out) override;
    QVL_IMPLEMENT_EVENT(vk::I2dPointFArray, UpdatedEvent, "Updated")
    int GetBoundingRect(vk::RectF* out) override;
    int Append(const vk::PointF* point) override;
    int InsertNearestEdge(const vk::PointF* point) override;
    int SetAt(int index, const vk::PointF* point) override;
    int RemoveAt(int index) override;
    int FindNearestPoint(const vk::PointF* point, int* index) override;
    int GetAt(int index, vk::PointF* out) override;
    int Offset(const vk::PointF* delta) override;

    int GetFormatId(qvl::IString** out) override;
    int Serialize(qvl::ISerializer* serializer) override;
    // Fills a new array from its JSON object.
    int Deserialize(qvl::IDeserializer* source);

    // The index at which InsertNearestEdge puts p into the closed polygon.
    static size_t NearestEdgeInsertion(const std::vector<vk::PointF>& polygon, const vk::PointF& p);

protected:
    virtual void FireUpdated(qvl::IObject* argument);

private:
    enum Access { kNone = 0, kReading = 1, kWriting = 2 };
    // Runs one edit inside its own write bracket and reports it twice, as
    // the closing bracket and once more.
    template <class Change>
    int Edit(Change change);
    bool InRange(int index) const { return static_cast<unsigned>(index) < m_points.size(); }

    std::vector<vk::PointF> m_points;
    int m_access = kNone;
};
