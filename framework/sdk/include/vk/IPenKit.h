// How 2D markup is stroked and filled: colours, pens and brushes whose
// numbers follow Qt's pen and brush model (see PenKitQt.h for the
// conversion), made by the factories of the PenKit plug-in.
#pragma once

#include <qvl/interfaces/IObject.h>

namespace vk {

struct IColor : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.IColor/1.0")
    // alpha may be null.
    virtual int GetRGBA(int* red, int* green, int* blue, int* alpha) = 0;
    virtual int SetRGBA(int red, int green, int blue, int alpha) = 0;
    virtual int GetRed(int* out) = 0;
    virtual int SetRed(int value) = 0;
    virtual int GetGreen(int* out) = 0;
    virtual int SetGreen(int value) = 0;
    virtual int GetBlue(int* out) = 0;
    virtual int SetBlue(int value) = 0;
    virtual int GetAlpha(int* out) = 0;
    virtual int SetAlpha(int value) = 0;

protected:
    ~IColor() = default;
};

struct IColorFactory : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.IColorFactory/1.0")
    virtual int CreateColor(int red, int green, int blue, int alpha, IColor** out) = 0;

protected:
    ~IColorFactory() = default;
};

// Style 0 no line, 1 solid, 2 dashes, 3 dots, 4 dash dot, 5 dash dot dot;
// cap 0 flat, 1 square, 2 round, 3 flat; join 0 miter, 1 bevel, 2 round,
// 3 SVG miter; width in pixels, above 0.
struct IPen : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.IPen/1.0")
    virtual int GetColor(IColor** out) = 0;
    virtual int SetColor(IColor* color) = 0;
    virtual int GetStyle() = 0;
    virtual int SetStyle(int style) = 0;
    virtual int GetCapStyle() = 0;
    virtual int SetCapStyle(int style) = 0;
    virtual int GetJoinStyle() = 0;
    virtual int SetJoinStyle(int style) = 0;
    virtual int GetWidth() = 0;
    virtual int SetWidth(int width) = 0;

protected:
    ~IPen() = default;
};

// Style 0 to 17 in Qt's brush numbering (no brush, solid, patterns,
// gradients); textures are not offered.
struct IBrush : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.IBrush/1.0")
    virtual int GetColor(IColor** out) = 0;
    virtual int SetColor(IColor* color) = 0;
    virtual int GetStyle() = 0;
    virtual int SetStyle(int style) = 0;

protected:
    ~IBrush() = default;
};

}  // namespace vk
