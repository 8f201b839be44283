// The value objects that the Correlator hands to the sharpness panel through
// its plain exports, and the sharpness tracker. Objects come with reference
// count 0: the caller takes the first reference.
#pragma once

#include <qvl/interfaces/IObject.h>

#include <cstdint>

namespace SharpnessMeasure {

struct IPoint : qvl::IObjectBase {
    QVL_INTERFACE_ID("com.velquor.general.qvl.samples.IPoint/1.0")
    virtual float GetX() = 0;
    virtual float GetY() = 0;
    virtual int32_t GetDisparity() = 0;
    virtual float GetSharpness() = 0;
    virtual float GetValueA() = 0;
    virtual float GetValueB() = 0;
    virtual bool IsMarked() = 0;

protected:
    ~IPoint() = default;
};

struct IPoints : qvl::IObjectBase {
    QVL_INTERFACE_ID("com.velquor.general.qvl.samples.IPoints/1.0")
    virtual int32_t GetCount() = 0;
    virtual int GetPoint(int32_t index, IPoint** out) = 0;
    virtual void AddDisparityPoint(float x, float y, int32_t disparity) = 0;
    virtual void AddFullPoint(float x, float y, float valueA, float valueB, int32_t disparity, float sharpness) = 0;
    virtual void AddValuePoint(float x, float y, float valueA, float valueB) = 0;
    virtual void AddMarkedPoint(float x, float y, float valueA, float valueB, int32_t disparity, float sharpness) = 0;
    virtual void Clear() = 0;

protected:
    ~IPoints() = default;
};

struct IPointsSharpness : qvl::IObjectBase {
    virtual int GetItem(uint32_t index, float* x, float* y, float* value) = 0;
    virtual int GetSecondItem(uint32_t index, float* x, float* y, float* value) = 0;
    virtual uint32_t GetCount() = 0;
    virtual uint32_t GetSecondCount() = 0;
    virtual void AddItem(float x, float y, float value) = 0;
    virtual void AddSecondItem(float x, float y, float value) = 0;
    virtual void Clear() = 0;

protected:
    ~IPointsSharpness() = default;
};

struct ISharpnessTracker : qvl::IObjectBase {
    QVL_INTERFACE_ID("com.velquor.general.qvl.samples.ISharpnessTracker/1.0")
    // The caller keeps its reference to points; the tracker holds one only
    // while it reads them.
    virtual void AddMeasurement(IPointsSharpness* points, int32_t disparityLimit, float laplacianA,
                                float laplacianB) = 0;
    virtual const char* GetMessage() = 0;
    virtual float GetResult() = 0;
    virtual void Reset() = 0;

protected:
    ~ISharpnessTracker() = default;
};

struct ISharpnessTracker1 : ISharpnessTracker {
    QVL_INTERFACE_ID("com.velquor.general.qvl.samples.ISharpnessTracker/1.1")

protected:
    ~ISharpnessTracker1() = default;
};

}  // namespace SharpnessMeasure

extern "C" {
SharpnessMeasure::IPoints* CreatePoints();
SharpnessMeasure::IPointsSharpness* CreatePointsSharpness();
SharpnessMeasure::ISharpnessTracker* GetSharpnessTracker();
}
