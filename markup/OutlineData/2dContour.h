// One contour: a shared point array whose changes it reports as its own,
// with user data, serialisation and cloning.
#pragma once

#include <qvl/helpers/UserDataContainer.h>
#include <vk/IContour2dData.h>

#include "UpdateListener.h"

class C2dContour : public vk::I2dContour1,
                   public qvl::IUserDataContainer,
                   public qvl::ISerializable,
                   public qvl::ICloneable,
                   public qvl::UserDataContainerImpl,
                   public qvl::ObjectImpl {
public:
    // The source that the check lines of this class name.
    static constexpr const char* kCheckSource = "C2dContour";
    // Starts with a new array without points.
    C2dContour();
    ~C2dContour();

    QVL_IMPLEMENT_OBJECT(C2dContour)
    QVL_IMPLEMENT_USER_DATA_CONTAINER()
    int QueryInterface(const char* id, void** out) override;

    int GetPoints(vk::I2dPointFArray** out) override;
    int SetPoints(vk::I2dPointFArray* points) override;
    QVL_IMPLEMENT_EVENT(vk::I2dContour, UpdatedEvent, "Updated")
    int GetBoundingRect(vk::RectF* out) override { return m_points->GetBoundingRect(out); }
    int Append(const vk::PointF* point) override { return m_points->Append(point); }
    int InsertNearestEdge(const vk::PointF* point) override { return m_points->InsertNearestEdge(point); }
    int SetAt(int index, const vk::PointF* point) override { return m_points->SetAt(index, point); }
    int RemoveAt(int index) override { return m_points->RemoveAt(index); }
    int FindNearestPoint(const vk::PointF* point, int* index) override
    {
        return m_points->FindNearestPoint(point, index);
    }
    int GetAt(int index, vk::PointF* out) override { return m_points->GetAt(index, out); }
    int Offset(const vk::PointF* delta) override;

    int GetFormatId(qvl::IString** out) override;
    int Serialize(qvl::ISerializer* serializer) override;
    int Deserialize(qvl::IDeserializer* source);
    int Clone(qvl::IObject** out) override;

protected:
    virtual void FireUpdated(qvl::IObject* argument);

private:
    void OnPointsUpdated(qvl::IObject* sender);

    qvl::Ref<vk::I2dPointFArray> m_points;
    // Subscribed to m_points' "Updated" while the contour holds them.
    UpdateListener<C2dContour> m_pointsListener{this, &C2dContour::OnPointsUpdated};
};
