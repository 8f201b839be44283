// The value objects that the Correlator hands to the sharpness panel through
// its plain exports, and the sharpness tracker. Objects come with reference
// count 0: the caller takes the first reference.
#pragma once

#include <qvl/interfaces/IObject.h>

#include <cstddef>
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

// How sharp a stereo pair is and where: "FOURIER_BLOCK_BASED" grades blocks
// by their spectra and matches points over the sharp ones; "EDGE_BASED"
// measures edge widths and the disparity at edge points.
struct ISharpnessMeasurePlug : qvl::IObjectBase {
    QVL_INTERFACE_ID("com.velquor.general.qvl.samples.ISharpnessMeasurePlug/1.0")
    virtual uint64_t GetReservedValue() = 0;
    virtual void SetDisparityRange(int range) = 0;
    virtual void SetNetSize(int width, int height) = 0;
    virtual int GetDisparityRange() = 0;
    virtual int GetBlockRowCount() = 0;
    virtual int GetBlockColumnCount() = 0;
    virtual int IsBlockSharp(int column, int row, bool* sharp) = 0;
    virtual int IsPointSharp(int x, int y, bool* sharp, bool sourcePixels) = 0;
    virtual void SetFourierThreshold(float threshold) = 0;
    virtual int GetMeasureTime() = 0;
    // Segments (x1, y1, x2, y2) and disparity pairs in source pixels; the
    // arrays stay valid until the next call.
    virtual float* GetAreaContours(float** segments, int* count, float** disparities) = 0;
    virtual int ReservedMeasure() = 0;

protected:
    ~ISharpnessMeasurePlug() = default;
};

struct ISharpnessMeasurePlug1 : ISharpnessMeasurePlug {
    QVL_INTERFACE_ID("com.velquor.general.qvl.samples.ISharpnessMeasurePlug/1.1")
    virtual IPoints* GetMeasuredPoints(IPoints** out) = 0;
    virtual IPoints* GetBorderPoints(IPoints** out) = 0;
    // Images of rows x cols pixels of an OpenCV type, rows step bytes apart;
    // the pixels are copied.
    virtual void SetImages(const unsigned char* leftData, int leftChannels, int leftCols, int leftRows, size_t leftStep,
                           int leftType, const unsigned char* rightData, int rightChannels, int rightCols,
                           int rightRows, size_t rightStep, int rightType) = 0;
    virtual int Measure() = 0;
    virtual int SetMonoMethod(const char* name) = 0;
    virtual int SetStereoMethod(const char* name) = 0;
    virtual int SetCannyThreshold1(float value) = 0;
    virtual int SetCannyThreshold2(float value) = 0;
    virtual int SetNetStep(int step) = 0;
    virtual int UseSourcePatches() = 0;
    virtual int UseGradientPatches() = 0;
    // Writes the last measurement's images and method names into a new
    // folder below "cases" in the log folder.
    virtual int SaveCase() = 0;

protected:
    ~ISharpnessMeasurePlug1() = default;
};

}  // namespace SharpnessMeasure

extern "C" {
SharpnessMeasure::ISharpnessMeasurePlug* CreateSharpnessMeasurePlug();
SharpnessMeasure::IPoints* CreatePoints();
SharpnessMeasure::IPointsSharpness* CreatePointsSharpness();
SharpnessMeasure::ISharpnessTracker1* GetSharpnessTracker();
}
