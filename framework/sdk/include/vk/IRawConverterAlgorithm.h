// The RAW converters: they turn 16-bit camera images and image stacks into
// 8-bit display images through a tone curve, and describe themselves in the
// metadata of what they produce.
#pragma once

#include <vk/server/IFramePile.h>

#include <qvl/interfaces/IImage.h>

#include <cstdint>

namespace vk {

// A converter of the RAW tone mapping plug-in; fires "ParamsUpdated" on the
// calling thread whenever one of its parameters changes.
struct IRawConverterAlgorithm : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.IRawConverterAlgorithm/1.0")
    virtual int Convert(qvl::IConstImage* raw, qvl::IConstImage** display) = 0;
    // Index i of the output is the conversion of index i of the input; the
    // input is read through its count and its images by index only.
    virtual int ConvertStack(server::IFramePileBase* input, server::IConstFramePile1** output) = 0;
    virtual void ParamsUpdatedEvent(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;

protected:
    ~IRawConverterAlgorithm() = default;
};

struct IRawConverterAlgorithm1 : IRawConverterAlgorithm {
    QVL_INTERFACE_ID("com.velquor.vk.IRawConverterAlgorithm/1.1")
    // The significant bits of the 16-bit input samples.
    virtual int SetBits(int bits) = 0;
    virtual int GetBits(int* out) = 0;

protected:
    ~IRawConverterAlgorithm1() = default;
};

struct IRawConverterAlgorithm2 : IRawConverterAlgorithm1 {
    QVL_INTERFACE_ID("com.velquor.vk.IRawConverterAlgorithm/1.2")
    // A null factory takes the images from the plug-in's image pool.
    virtual int ConvertEx(qvl::IImageFactory* factory, qvl::IConstImage* raw, qvl::IConstImage** display) = 0;
    virtual int ConvertStackEx(qvl::IImageFactory* factory, server::IFramePileBase* input,
                               server::IConstFramePile1** output) = 0;
    virtual bool IsCpuConversion() = 0;

protected:
    ~IRawConverterAlgorithm2() = default;
};

// The public colour-space codes: the plane of the image that the table acts on.
enum RawColorSpace : int {
    RAW_COLORSPACE_RGB = 0,    // every sample
    RAW_COLORSPACE_LAB = 1,    // L* of CIE L*u*v*
    RAW_COLORSPACE_HSV = 2,    // V
    RAW_COLORSPACE_HSL = 3,    // L of HLS
    RAW_COLORSPACE_YCBCR = 4,  // Y of PhotoYCC
    RAW_COLORSPACE_LUV = 5,    // L* of CIE L*u*v*
};

struct IColorPlaneBasedConverterAlgorithm : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.IColorPlaneBasedConverterAlgorithm/1.0")
    // A code outside RawColorSpace is refused with STATUS_PRECONDITION.
    virtual int SetTargetColorSpace(int code) = 0;
    virtual int GetTargetColorSpace(int* out) = 0;

protected:
    ~IColorPlaneBasedConverterAlgorithm() = default;
};

// The table of a converter: input levels (ascending) and output values,
// applied with linear interpolation between neighbouring entries.
struct ILutConverterAlgorithm : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.ILutConverterAlgorithm/1.0")
    // The addresses stay valid until the caller's next call of either
    // operation; GetLutSize gives the entries of the table last handed out.
    virtual int GetLutLevels(const int32_t** out) = 0;
    virtual int GetLutValues(const int32_t** out) = 0;
    virtual int SetLutSize(int count) = 0;
    virtual int GetLutSize(int* out) = 0;

protected:
    ~ILutConverterAlgorithm() = default;
};

struct IGammaRawConverterAlgorithm : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.IGammaRawConverterAlgorithm/1.0")
    virtual int SetGamma(double gamma) = 0;
    virtual int GetGamma(double* out) = 0;
    // In whole percent of the input range.
    virtual int SetBlackPoint(int percent) = 0;
    virtual int GetBlackPoint(int* out) = 0;

protected:
    ~IGammaRawConverterAlgorithm() = default;
};

struct IGammaRawConverterAlgorithm1 : IGammaRawConverterAlgorithm {
    QVL_INTERFACE_ID("com.velquor.vk.IGammaRawConverterAlgorithm/1.1")
    virtual int SetWhitePoint(double fraction) = 0;
    virtual int GetWhitePoint(double* out) = 0;
    virtual int SetBlackPointFraction(double fraction) = 0;
    virtual int GetBlackPointFraction(double* out) = 0;

protected:
    ~IGammaRawConverterAlgorithm1() = default;
};

struct IAutoContrastConverterAlgorithm : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.IAutoContrastConverterAlgorithm/1.0")
    virtual int SetAutoContrast(bool on) = 0;
    virtual int GetAutoContrast(bool* out) = 0;

protected:
    ~IAutoContrastConverterAlgorithm() = default;
};

// Contrast-limited adaptive histogram equalisation: the clip limit and the
// tile size. No converter of this program implements it; a converter that
// does gets the panel's "Limit" and "Size" rows.
struct ICLAHEConverterAlgorithm : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.ICLAHEConverterAlgorithm/1.0")
    virtual int SetLimit(int limit) = 0;
    virtual int GetLimit(int* out) = 0;
    virtual int SetSize(int size) = 0;
    virtual int GetSize(int* out) = 0;

protected:
    ~ICLAHEConverterAlgorithm() = default;
};

struct IGammaContrastRAWConverterAlgorithm : IGammaRawConverterAlgorithm {
    QVL_INTERFACE_ID("com.velquor.vk.IGammaContrastRAWConverterAlgorithm/1.0")
    virtual int SetContrast(double contrast) = 0;
    virtual int GetContrast(double* out) = 0;

protected:
    ~IGammaContrastRAWConverterAlgorithm() = default;
};

struct IGammaCurvesRAWConverterAlgorithm : IGammaRawConverterAlgorithm {
    QVL_INTERFACE_ID("com.velquor.vk.IGammaCurvesRAWConverterAlgorithm/1.0")
    virtual int SetHighlights(double shift) = 0;
    virtual int GetHighlights(double* out) = 0;
    virtual int SetMidtones(double shift) = 0;
    virtual int GetMidtones(double* out) = 0;
    virtual int SetShadows(double shift) = 0;
    virtual int GetShadows(double* out) = 0;

protected:
    ~IGammaCurvesRAWConverterAlgorithm() = default;
};

}  // namespace vk
