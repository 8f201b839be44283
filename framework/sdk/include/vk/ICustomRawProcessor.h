// A custom RAW processor that a converter can hand its work to (a GPU
// processor of another vendor; none ships with the program), and the face
// through which a converter takes one.
#pragma once

#include <qvl/interfaces/IObject.h>

#include <cstdint>

namespace rawprocessors {

// The processor as the converters call it; they rely on no result.
struct IRaw16Processor1 : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.IRaw16Processor/1.1")
    virtual int SetGamma(double gamma) = 0;
    // The converter's internal colour-space code; 0 when it lets go of the
    // processor.
    virtual int SetTargetColorSpace(int code) = 0;

protected:
    ~IRaw16Processor1() = default;
};

// A processor that converts on its own, from the converter's curve.
struct IRaw16Processor4 : IRaw16Processor1 {
    QVL_INTERFACE_ID("com.velquor.vk.IRaw16Processor/1.4")
    // True when the curve acts on every sample (the RGB colour space).
    virtual int SetRgbTarget(bool rgb) = 0;
    // One table of kProcessorCurveSize entries per colour channel.
    virtual int SetCurves(const uint16_t* red, const uint16_t* green, const uint16_t* blue) = 0;

protected:
    ~IRaw16Processor4() = default;
};

constexpr int kProcessorCurveSize = 16384;

struct ICustomRawProcessorClient : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.server.ICustomRawProcessorClient/1.0")

protected:
    ~ICustomRawProcessorClient() = default;
};

// Fires "CustomRawProcessorChanged" (sender this face, argument the new
// processor or null) whenever a processor is attached or detached.
struct ICustomRawProcessorClient1 : ICustomRawProcessorClient {
    QVL_INTERFACE_ID("com.velquor.vk.server.ICustomRawProcessorClient/1.1")
    // The attached processor with a reference added, or null.
    virtual int GetCustomRawProcessor(qvl::IObject** out) = 0;
    // An object that is no RAW processor (or null) detaches the current one.
    virtual int SetCustomRawProcessor(qvl::IObject* processor) = 0;
    virtual void CustomRawProcessorChangedEvent(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;

protected:
    ~ICustomRawProcessorClient1() = default;
};

}  // namespace rawprocessors
