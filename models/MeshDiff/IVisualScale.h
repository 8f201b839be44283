// The interfaces of the comparison's colour scale, shared inside the plug-in
// by the processor, the instrument, the overlay and the plug-in object.
#pragma once

#include "ColorTable.h"
#include "MeasureScale.h"

#include <qvl/interfaces/IObject.h>

#include <cstddef>

namespace stereoout {
// Declarations are enough here, as both types are passed only by pointer. The using line below
// makes the vk name the same type as this one, so the overlay can pass its renderer straight to
// Draw.
struct IBasic2DRenderer;
}
namespace vk {
struct IContext;
using stereoout::IBasic2DRenderer;
}  // namespace vk

namespace meshdiff {

struct IVisualScale : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.IVisualScale/1.0")
    virtual int GetAlignment(int* out) = 0;
    virtual int GetMin(double* out) = 0;
    virtual int GetMax(double* out) = 0;
    virtual int Draw(vk::IBasic2DRenderer* renderer, vk::IContext* context) = 0;
    virtual int SetData(const double* values, size_t count, AbstactState* state) = 0;
    virtual int GetState(AbstactState** out) = 0;
    // The overlay's keys pass 0 for L, 1 for R, 2 for T and 3 for B.
    virtual int SetAlignment(int alignment) = 0;
    virtual int SetMin(double x) = 0;
    virtual int SetMax(double x) = 0;
    // Takes a canvas point of two floats; the overlay reads 0 as a hit and anything else as a
    // miss.
    virtual int HitTestLimit(const float* point) = 0;
    virtual int Reset() = 0;
    virtual int BeginLimitDrag(const float* point) = 0;
    // Both are canvas points, and pressPoint stays the start of the drag through all its steps.
    virtual int DragLimit(const float* pressPoint, const float* point) = 0;
    virtual int Update() = 0;
    // The overlay calls this at the end of a drag whose last DragLimit returned 0, and before
    // Update.
    virtual int FitScale() = 0;
    virtual void MetricsUpdatedEvent(qvl::INotifiable3* listener, uintptr_t cookie, bool connect) = 0;
    virtual void LimitsUpdatedEvent(qvl::INotifiable3* listener, uintptr_t cookie, bool connect) = 0;

protected:
    // Protected and not virtual, so an object cannot be deleted through an interface pointer.
    ~IVisualScale() = default;
};

struct IColorVisualScale : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.IColorVisualScale/1.0")
    virtual int ReservedOperation() = 0;
    virtual int SetColorScheme(int scheme) = 0;
    virtual int GetSensitivity(double* out) = 0;
    virtual int SetSensitivity(double sensitivity) = 0;
    virtual int GetColor(double value, RGBA* out) = 0;
    // One colour per value given to the last successful SetData; room for
    // GetValueCount() records.
    virtual int GetColors(RGBA* out) = 0;
    virtual int GetLabelColor(RGBA* out) = 0;
    virtual void ColourSchemeChangedEvent(qvl::INotifiable3* listener, uintptr_t cookie, bool connect) = 0;
    // How many values GetColors writes.
    virtual size_t GetValueCount() = 0;

protected:
    ~IColorVisualScale() = default;
};

// The overlay reaches this by querying the IVisualScale object, and fails the key press when the
// scale does not offer it.
struct IHistogramScale : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.IHistogramScale/1.0")
    virtual int GetMode(int* out) = 0;
    virtual int SetMode(int mode) = 0;

protected:
    ~IHistogramScale() = default;
};

// Each name is that of its event method without the ending "Event".
constexpr const char* kMetricsUpdated = "MetricsUpdated";
constexpr const char* kLimitsUpdated = "LimitsUpdated";
constexpr const char* kColourSchemeChanged = "ColourSchemeChanged";

}  // namespace meshdiff
