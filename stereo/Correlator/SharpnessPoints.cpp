/*
 * Keeps reference-counted points and plain (x, y, value) lists in memory. A point list owns one
 * reference to each of its points: Append takes it, Clear gives it back, and GetPoint adds another
 * for the caller. The value lists store copies, so nothing in them needs releasing. Coordinates
 * arrive as floats and are stored as whole numbers, cut toward zero. New objects start with a
 * count of 0, so the receiver must take a reference first.
 */
#include "SharpnessPoints.h"

#include <cstring>
#include <new>

namespace SharpnessMeasure {
namespace {

// Exact identifiers only: the object's own or IObjectBase's.
int AnswerQuery(const char* id, void** out, const char* ownId, qvl::IObjectBase* self)
{
    // On either refusal out is left untouched, so the caller must go by the return code.
    if (out == nullptr || id == nullptr)
        return -3;
    if (std::strcmp(id, ownId) != 0 && std::strcmp(id, qvl::IObjectBase::IID()) != 0)
        return -3;
    // This reference belongs to the caller, who must release it.
    self->AddRef();
    *out = self;
    return 0;
}

int ReadItem(const std::vector<CPointsSharpness::SItem>& items, uint32_t index, float* x, float* y, float* value)
{
    // Past the end the outputs are still written, as zeros, and the result is -1.
    const bool inside = index < items.size();
    const CPointsSharpness::SItem item = inside ? items[index] : CPointsSharpness::SItem{0, 0, 0.0f};
    if (x)
        *x = static_cast<float>(item.x);
    if (y)
        *y = static_cast<float>(item.y);
    if (value)
        *value = item.value;
    return inside ? 0 : -1;
}

}  // namespace

int CPoint::QueryInterface(const char* id, void** out) { return AnswerQuery(id, out, IPoint::IID(), this); }

int CPoints::QueryInterface(const char* id, void** out) { return AnswerQuery(id, out, IPoints::IID(), this); }

int CPointsSharpness::QueryInterface(const char* id, void** out) { return AnswerQuery(id, out, IPoints::IID(), this); }

int CPoints::GetPoint(int32_t index, IPoint** out)
{
    // The cast turns -1 into 4294967295, so one comparison refuses negative and too large indices.
    if (static_cast<uint32_t>(index) >= m_points.size())
        return -1;
    // With a valid index, a null out merely asks whether the point exists; no reference is taken.
    if (out == nullptr)
        return 0;
    m_points[static_cast<size_t>(index)]->AddRef();
    *out = m_points[static_cast<size_t>(index)];
    return 0;
}

CPoint* CPoints::Append(float x, float y)
{
    CPoint* point = new CPoint();
    // The list's own reference, given back in Clear; the returned pointer is borrowed.
    point->AddRef();
    // 12.9 becomes 12 and -0.5 becomes 0.
    point->x = static_cast<int32_t>(x);
    point->y = static_cast<int32_t>(y);
    m_points.push_back(point);
    return point;
}

void CPoints::AddDisparityPoint(float x, float y, int32_t disparity)
{
    CPoint* point = Append(x, y);
    point->disparity = disparity;
    point->sharpness = -1.0f;
    point->hasDisparity = true;
}

void CPoints::AddFullPoint(float x, float y, float valueA, float valueB, int32_t disparity, float sharpness)
{
    CPoint* point = Append(x, y);
    point->valueA = valueA;
    point->valueB = valueB;
    point->disparity = disparity;
    point->sharpness = sharpness;
    point->hasDisparity = true;
}

void CPoints::AddValuePoint(float x, float y, float valueA, float valueB)
{
    // Leaves hasDisparity false, which tells this point from one measured at disparity 0.
    CPoint* point = Append(x, y);
    point->valueA = valueA;
    point->valueB = valueB;
}

void CPoints::AddMarkedPoint(float x, float y, float valueA, float valueB, int32_t disparity, float sharpness)
{
    AddFullPoint(x, y, valueA, valueB, disparity, sharpness);
    m_points.back()->marked = true;
}

void CPoints::Clear()
{
    std::vector<CPoint*> points;
    // The member is already empty when the points are released; points held elsewhere live on.
    points.swap(m_points);
    for (CPoint* point : points)
        point->Release();
}

int CPointsSharpness::GetItem(uint32_t index, float* x, float* y, float* value)
{
    return ReadItem(m_first, index, x, y, value);
}

int CPointsSharpness::GetSecondItem(uint32_t index, float* x, float* y, float* value)
{
    return ReadItem(m_second, index, x, y, value);
}

void CPointsSharpness::AddItem(float x, float y, float value)
{
    m_first.push_back({static_cast<int32_t>(x), static_cast<int32_t>(y), value});
}

void CPointsSharpness::AddSecondItem(float x, float y, float value)
{
    m_second.push_back({static_cast<int32_t>(x), static_cast<int32_t>(y), value});
}

void CPointsSharpness::Clear()
{
    m_first.clear();
    m_second.clear();
}

IPoints* NewPoints() { return new (std::nothrow) CPoints(); }

IPointsSharpness* NewPointsSharpness() { return new (std::nothrow) CPointsSharpness(); }

}  // namespace SharpnessMeasure
