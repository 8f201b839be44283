// The record that carries one rendered layer of one pass from a data view's
// render core to its stereo output.
#pragma once

#include <qvl/interfaces/IImage.h>

#include <cstdint>

namespace stereoout {

// x, y, width, height in the canvas units of the stereo output.
struct RectF {
    float x;
    float y;
    float width;
    float height;
};

struct ILayerRenderingData : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.ILayerRenderingData/1.0")
    // A qvl::IImage or qvl::IConstImage; null is stored as "no picture".
    virtual int SetImage(qvl::IImageBase* image) = 0;
    virtual int GetImage(qvl::IImageBase** out) = 0;
    virtual int SetOpacity(uint8_t opacity) = 0;
    virtual int GetOpacity(uint8_t* out) = 0;
    virtual int SetImageRect(const RectF* rect) = 0;
    virtual int GetImageRect(RectF* out) = 0;
    // The part of the canvas the layer covers; reads as the image rectangle
    // until set.
    virtual int SetClipRect(const RectF* rect) = 0;
    virtual int GetClipRect(RectF* out) = 0;

protected:
    ~ILayerRenderingData() = default;
};

struct ILayerRenderingData1 : ILayerRenderingData {
    QVL_INTERFACE_ID("com.velquor.vk.ILayerRenderingData/1.1")
    // Degrees about the canvas z axis.
    virtual int SetRotation(float degrees) = 0;
    virtual int GetRotation(float* out) = 0;

protected:
    ~ILayerRenderingData1() = default;
};

constexpr const char* kLayerRenderingDataFactoryContract = "com.velquor.vk.LayerRenderingDataFactoryContract/1.0";
constexpr const char* kLayerRenderingDataFactoryId = "com.velquor.vk.LayerRenderingDataFactory/1.0";

}  // namespace stereoout
