/*
 * Stores points in one vector and guards it with a single access state. Append, InsertNearestEdge,
 * SetAt and RemoveAt go through Edit, which opens a write bracket, changes the vector and closes
 * it, while the searching and measuring calls open a read bracket. A bracket cannot be opened
 * inside another, so these calls fail while a caller holds one. Closing a write bracket fires
 * "Updated", which owners such as a contour pass on.
 */
#include "2dPointFArray.h"

#include "OutlineDeserializers.h"

#include <qvl/utils/FloatNarrowing.h>

#include <cfloat>
#include <cmath>

using namespace qvl;
using vk::PointF;
using vk::RectF;

namespace {

float Distance(const PointF& a, const PointF& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

// Distance from p to the edge a-b: to its line when the foot of the
// perpendicular lies on the edge, else to the nearer end point.
float EdgeDistance(const PointF& a, const PointF& b, const PointF& p)
{
    // An edge shorter than 1e-7 is treated as a point, which also keeps the division below away
    // from zero.
    const float length = Distance(a, b);
    const float dA = Distance(p, a);
    const float dB = Distance(p, b);
    const float d =
        length < 1e-7f ? dA : std::fabs((a.y - b.y) * p.x + (b.x - a.x) * p.y + (a.x * b.y - b.x * a.y)) / length;
    // Rounding may put d a hair above dA or dB; the foot then is an end point.
    const float hA = std::sqrt(std::max(0.0f, dA * dA - d * d));
    const float hB = std::sqrt(std::max(0.0f, dB * dB - d * d));
    // hA and hB run from the foot to each end. On the edge they add up to its length; beyond it
    // the excess is twice the shorter one, and the test lies halfway to absorb rounding. For
    // (0,0)-(10,0) and p (13,4), d is 4, hA 13 and hB 3: 6 exceeds 3, so the end point's distance
    // 5 is returned, not 4.
    if (hA + hB - length > std::min(hA, hB))
        return std::min(dA, dB);
    return d;
}

}  // namespace

int C2dPointFArray::QueryInterface(const char* id, void** out)
{
    return QueryFromTable(
        id, out,
        {QueryPart<vk::I2dPointFArray1>(vk::I2dPointFArray::IID(), this),
         QueryPart<vk::I2dPointFArray1>(vk::I2dPointFArray1::IID(), this),
         QueryPart<ISerializable>(ISerializable::IID(), this), QueryPart<vk::I2dPointFArray1>(IObject::IID(), this),
         QueryPart<vk::I2dPointFArray1>(IObjectBase::IID(), this)});
}

void C2dPointFArray::FireUpdated(IObject* argument)
{
    m_events.Fire(vk::I2dPointFArray::IID(), "Updated", static_cast<vk::I2dPointFArray*>(this), argument);
}

int C2dPointFArray::BeginRead()
{
    // The state is no counter, so even two reads cannot overlap.
    QVL_CHECK_PRECOND_AT(m_access == kNone, C2dPointFArray::kCheckSource, __LINE__);
    m_access = kReading;
    return STATUS_OK;
}

int C2dPointFArray::BeginWrite()
{
    QVL_CHECK_PRECOND_AT(m_access == kNone, C2dPointFArray::kCheckSource, __LINE__);
    m_access = kWriting;
    return STATUS_OK;
}

int C2dPointFArray::EndAccess()
{
    QVL_CHECK_PRECOND_AT(m_access != kNone, C2dPointFArray::kCheckSource, __LINE__);
    const bool wrote = m_access == kWriting;
    // Cleared before the event, so that a listener can open its own bracket, for instance by
    // asking for the bounding rectangle.
    m_access = kNone;
    if (wrote)
        FireUpdated(nullptr);
    return STATUS_OK;
}

int C2dPointFArray::GetWritePointer(PointF** out)
{
    // Calls that resize the vector need a bracket of their own and are refused while this one is
    // open, so the pointer holds until EndAccess.
    QVL_CHECK_PRECOND_AT(m_access == kWriting && out != nullptr, C2dPointFArray::kCheckSource, __LINE__);
    *out = m_points.data();
    return STATUS_OK;
}

int C2dPointFArray::GetReadPointer(const PointF** out)
{
    // A writer may read too, so either kind of bracket will do.
    QVL_CHECK_PRECOND_AT(m_access != kNone && out != nullptr, C2dPointFArray::kCheckSource, __LINE__);
    *out = m_points.data();
    return STATUS_OK;
}

int C2dPointFArray::GetCount(int* out)
{
    QVL_CHECK_PRECOND_AT(out != nullptr, C2dPointFArray::kCheckSource, __LINE__);
    *out = static_cast<int>(m_points.size());
    return STATUS_OK;
}

int C2dPointFArray::GetBoundingRect(RectF* out)
{
    QVL_RETURN_FAIL_IF_NULL_AT(out, C2dPointFArray::kCheckSource, __LINE__);
    QVL_FORWARD_FAILURE_AT(BeginRead(), C2dPointFArray::kCheckSource, __LINE__);
    if (m_points.empty()) {
        // Closed before the failing return; otherwise the array would stay locked and later
        // brackets would be refused.
        EndAccess();
        QVL_RETURN_FAIL_IF_AT(true, C2dPointFArray::kCheckSource, __LINE__);
    }
    // Starting from the first point, not from zero, keeps the origin out of the result. A single
    // point gives a rectangle of width and height 0.
    float minX = m_points[0].x, maxX = minX, minY = m_points[0].y, maxY = minY;
    for (const PointF& p : m_points) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    EndAccess();
    *out = RectF{minX, minY, maxX - minX, maxY - minY};
    return STATUS_OK;
}

template <class Change>
int C2dPointFArray::Edit(Change change)
{
    // If a bracket is already open this returns before the change runs, and the points stay as
    // they were.
    QVL_FORWARD_FAILURE_AT(BeginWrite(), C2dPointFArray::kCheckSource, __LINE__);
    change();
    QVL_FORWARD_FAILURE_AT(EndAccess(), C2dPointFArray::kCheckSource, __LINE__);
    FireUpdated(nullptr);
    return STATUS_OK;
}

int C2dPointFArray::Append(const PointF* point)
{
    QVL_CHECK_PRECOND_AT(point != nullptr, C2dPointFArray::kCheckSource, __LINE__);
    // The value is copied first because the pointer may lead into this very vector, whose storage
    // can move as it grows.
    const PointF p = *point;
    return Edit([&] { m_points.push_back(p); });
}

// Edge i runs from point i to the next, and the last one closes back to point 0. In the square
// (0,0), (10,0), (10,10), (0,10), the point (5,1) is nearest to edge 0 and goes in at 1; (-1,5) is
// nearest to edge 3 and goes in at 4, the end.
size_t C2dPointFArray::NearestEdgeInsertion(const std::vector<PointF>& polygon, const PointF& p)
{
    const size_t n = polygon.size();
    float best = FLT_MAX;
    size_t bestEdge = 0;
    for (size_t i = 0; i < n; ++i) {
        const float d = EdgeDistance(polygon[i], polygon[(i + 1) % n], p);
        // Of equally near edges the first wins.
        if (d < best) {
            best = d;
            bestEdge = i;
        }
    }
    return bestEdge + 1;
}

int C2dPointFArray::InsertNearestEdge(const PointF* point)
{
    QVL_CHECK_PRECOND_AT(point != nullptr, C2dPointFArray::kCheckSource, __LINE__);
    // Fewer than three points enclose nothing, so order does not matter yet. This also keeps the
    // search from an empty polygon, for which it would return 1, past the end.
    if (m_points.size() < 3)
        return Append(point);
    const PointF p = *point;
    return Edit([&] { m_points.insert(m_points.begin() + NearestEdgeInsertion(m_points, p), p); });
}

int C2dPointFArray::SetAt(int index, const PointF* point)
{
    QVL_CHECK_PRECOND_AT(InRange(index) && point != nullptr, C2dPointFArray::kCheckSource, __LINE__);
    const PointF p = *point;
    return Edit([&] { m_points[index] = p; });
}

int C2dPointFArray::RemoveAt(int index)
{
    QVL_CHECK_PRECOND_AT(InRange(index), C2dPointFArray::kCheckSource, __LINE__);
    return Edit([&] { m_points.erase(m_points.begin() + index); });
}

int C2dPointFArray::FindNearestPoint(const PointF* point, int* index)
{
    // An empty array has no nearest point, so it is a failure and the index is left unwritten.
    QVL_CHECK_PRECOND_AT(!m_points.empty() && index != nullptr && point != nullptr, C2dPointFArray::kCheckSource,
                         __LINE__);
    QVL_FORWARD_FAILURE_AT(BeginRead(), C2dPointFArray::kCheckSource, __LINE__);
    float best = FLT_MAX;
    int found = 0;
    for (size_t i = 0; i < m_points.size(); ++i) {
        const float d = Distance(m_points[i], *point);
        if (d < best) {
            best = d;
            found = static_cast<int>(i);
        }
    }
    EndAccess();
    *index = found;
    return STATUS_OK;
}

int C2dPointFArray::GetAt(int index, PointF* out)
{
    QVL_CHECK_PRECOND_AT(InRange(index) && out != nullptr, C2dPointFArray::kCheckSource, __LINE__);
    // Code that holds a bracket must read through GetReadPointer, since this call would be
    // refused.
    QVL_FORWARD_FAILURE_AT(BeginRead(), C2dPointFArray::kCheckSource, __LINE__);
    *out = m_points[index];
    EndAccess();
    return STATUS_OK;
}

int C2dPointFArray::Offset(const PointF* delta)
{
    QVL_CHECK_PRECOND_AT(delta != nullptr, C2dPointFArray::kCheckSource, __LINE__);
    // With no points nothing moves, so no event is fired.
    if (m_points.empty())
        return STATUS_OK;
    for (PointF& p : m_points) {
        p.x += delta->x;
        p.y += delta->y;
    }
    // The loop bypasses Edit, so a shift is reported once, not twice.
    FireUpdated(nullptr);
    return STATUS_OK;
}

int C2dPointFArray::GetFormatId(IString** out)
{
    return C2dPointFArrayFactory::NewFormatId(vk::outline::kPointArrayFormat, out);
}

int C2dPointFArray::Serialize(ISerializer* serializer)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(serializer, C2dPointFArray::kCheckSource, __LINE__);
    // Coordinates are written flat, x before y: (1,2) and (3,4) become 1, 2, 3, 4. Deserialize
    // relies on that order.
    QVL_FORWARD_FAILURE_AT(serializer->BeginArray("points"), C2dPointFArray::kCheckSource, __LINE__);
    for (const PointF& p : m_points) {
        QVL_FORWARD_FAILURE_AT(serializer->WriteDoubleElement(p.x), C2dPointFArray::kCheckSource, __LINE__);
        QVL_FORWARD_FAILURE_AT(serializer->WriteDoubleElement(p.y), C2dPointFArray::kCheckSource, __LINE__);
    }
    QVL_FORWARD_FAILURE_AT(serializer->EndArray(), C2dPointFArray::kCheckSource, __LINE__);
    return STATUS_OK;
}

int C2dPointFArray::Deserialize(IDeserializer* source)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(source, C2dPointFArray::kCheckSource, __LINE__);
    QVL_FORWARD_FAILURE_AT(BeginWrite(), C2dPointFArray::kCheckSource, __LINE__);
    // Ends the write bracket on every return below, failures included, so the array is never left
    // locked; "Updated" fires in either case.
    struct Close {
        C2dPointFArray* self;
        ~Close() { self->EndAccess(); }
    } close{this};
    int count = 0;
    QVL_FORWARD_FAILURE_AT(source->BeginArray("points", &count), C2dPointFArray::kCheckSource, __LINE__);
    // The count is that of a parsed array, never more than the text holds.
    QVL_CHECK_PRECOND_AT(count >= 0, C2dPointFArray::kCheckSource, __LINE__);
    // The count is of numbers, not points: 6 numbers make 3 points.
    m_points.assign(static_cast<size_t>(count) / 2, PointF{0.0f, 0.0f});
    for (PointF& p : m_points) {
        double x = 0.0, y = 0.0;
        QVL_FORWARD_FAILURE_AT(source->ReadDoubleElement(&x), C2dPointFArray::kCheckSource, __LINE__);
        QVL_FORWARD_FAILURE_AT(source->ReadDoubleElement(&y), C2dPointFArray::kCheckSource, __LINE__);
        // A coordinate that no float holds would come out infinite, and a
        // markup holding it could be neither drawn nor saved again.
        QVL_RETURN_FAIL_IF_AT(!utils::NarrowToFloat(x, &p.x) || !utils::NarrowToFloat(y, &p.y),
                              C2dPointFArray::kCheckSource, __LINE__);
    }
    QVL_FORWARD_FAILURE_AT(source->EndArray(), C2dPointFArray::kCheckSource, __LINE__);
    return STATUS_OK;
}
