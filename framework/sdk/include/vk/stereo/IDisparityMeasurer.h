// The disparity measurer: block-by-block horizontal and vertical disparity of
// a stereo pair, graded per direction and turned into calibration parameters.
// Disparities are left position minus right position, in pixels.
#pragma once

#include <qvl/interfaces/IObject.h>
#include <qvl/interfaces/IString.h>
#include <qvl/interfaces/IVariant.h>
#include <vk/server/IFramePile.h>

#include <cstdint>

namespace vk {

// There are no defaults, so both fields must be filled before use. In braces the column comes
// first: {3, 1} is column 3, row 1.
struct SBlockPosition {
    int32_t column;
    int32_t row;
};

// GetGrid gives two of these, one for cells and one for block, so what the numbers count depends
// on the argument.
struct SGridSize {
    int32_t width;
    int32_t height;
};

struct IDisparityMeasurer : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.qvl.IDisparityMeasurer/1.0")
    virtual int SetParameter(const char* key, qvl::IVariant* value) = 0;
    virtual int GetParameter(const char* key, qvl::IVariant** out) = 0;
    virtual int SetBatchMode(bool mode) = 0;
    virtual int GetBatchMode(bool* out) = 0;
    // The base type lets in both IFramePile and IConstFramePile stacks, since both derive from it.
    virtual int SetImages(server::IFramePileBase* stack) = 0;
    virtual int GetGrid(SGridSize* cells, SGridSize* block) = 0;
    virtual int StartMeasurement() = 0;
    virtual int StopMeasurement() = 0;
    // By the sign rule above, a feature at x 105 on the left and 100 on the right has a horizontal
    // disparity of +5; at 100 and 105 it has -5.
    virtual int GetBlockDisparity(int direction, const SBlockPosition* position, float* out) = 0;
    virtual int IsBlockReliable(int direction, const SBlockPosition* position, bool* out) = 0;
    virtual int GetMaxDisparity(int direction, float* out) = 0;
    virtual int ResetResults() = 0;
    virtual int GetState(int direction, int* out) = 0;
    virtual int GetStateText(int direction, qvl::IString** out) = 0;
    virtual int GetLastError(qvl::IString** out) = 0;
    virtual int IsCalibrationAvailable(bool* out) = 0;
    // All six outputs are float pointers, so the compiler does not notice swapped arguments.
    virtual int GetCalibrationParameters(float* angle, float* shiftX, float* shiftY, float* centredShiftX,
                                         float* centredShiftY, float* meanError) = 0;
    virtual void SubscribeMeasurementsFinished(qvl::INotifiable3* subscriber, uintptr_t cookie, bool connect) = 0;
    virtual void SubscribeBatchModeChanged(qvl::INotifiable3* subscriber, uintptr_t cookie, bool connect) = 0;

protected:
    ~IDisparityMeasurer() = default;
};

}  // namespace vk
