// The measured points, point lists and (x, y, value) lists handed out
// through the plain exports. Storage only: no locks beyond the count.
#pragma once

#include <qvl/ObjectImpl.h>
#include <vk/stereo/ISharpnessPoints.h>

#include <vector>

namespace SharpnessMeasure {

// One measured point. The getters return float, but x and y are whole pixels, so a fraction passed
// in when the point was added is gone.
class CPoint : public IPoint {
public:
    QVL_IMPLEMENT_REFCOUNT(CPoint)
    int QueryInterface(const char* id, void** out) override;

    float GetX() override { return static_cast<float>(x); }
    float GetY() override { return static_cast<float>(y); }
    int32_t GetDisparity() override { return disparity; }
    float GetSharpness() override { return sharpness; }
    float GetValueA() override { return valueA; }
    float GetValueB() override { return valueB; }
    bool IsMarked() override { return marked; }

    int32_t x = 0;
    int32_t y = 0;
    int32_t disparity = 0;
    // The two values stay at -1 for a point added with its disparity alone.
    float valueA = -1.0f;
    float valueB = -1.0f;
    // Set by the adding methods that take a disparity, since 0 is itself a possible disparity.
    bool hasDisparity = false;
    float sharpness = 0.0f;
    bool marked = false;

private:
    // Private, so that outside code can neither delete a point nor put one on the stack; its life
    // follows the count.
    ~CPoint() = default;
};

class CPoints : public IPoints {
public:
    QVL_IMPLEMENT_REFCOUNT(CPoints)
    int QueryInterface(const char* id, void** out) override;

    int32_t GetCount() override { return static_cast<int32_t>(m_points.size()); }
    int GetPoint(int32_t index, IPoint** out) override;
    void AddDisparityPoint(float x, float y, int32_t disparity) override;
    void AddFullPoint(float x, float y, float valueA, float valueB, int32_t disparity, float sharpness) override;
    void AddValuePoint(float x, float y, float valueA, float valueB) override;
    void AddMarkedPoint(float x, float y, float valueA, float valueB, int32_t disparity, float sharpness) override;
    void Clear() override;

private:
    // Gives back the list's references; a point fetched through GetPoint survives the list while
    // its holder keeps it.
    ~CPoints() { Clear(); }
    CPoint* Append(float x, float y);

    // Holds one counted reference for each entry, so entries must be added through Append and
    // removed through Clear.
    std::vector<CPoint*> m_points;
};

// Two independent lists of values. Their lengths may differ, so an index valid in one need not be
// valid in the other.
class CPointsSharpness : public IPointsSharpness {
public:
    struct SItem {
        int32_t x;
        int32_t y;
        float value;
    };

    QVL_IMPLEMENT_REFCOUNT(CPointsSharpness)
    int QueryInterface(const char* id, void** out) override;

    int GetItem(uint32_t index, float* x, float* y, float* value) override;
    int GetSecondItem(uint32_t index, float* x, float* y, float* value) override;
    uint32_t GetCount() override { return static_cast<uint32_t>(m_first.size()); }
    uint32_t GetSecondCount() override { return static_cast<uint32_t>(m_second.size()); }
    void AddItem(float x, float y, float value) override;
    void AddSecondItem(float x, float y, float value) override;
    void Clear() override;

private:
    ~CPointsSharpness() = default;

    std::vector<SItem> m_first;
    std::vector<SItem> m_second;
};

// New empty lists with reference count 0 (null when out of memory).
IPoints* NewPoints();
IPointsSharpness* NewPointsSharpness();

}  // namespace SharpnessMeasure
