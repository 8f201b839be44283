// A pen or brush of the PenKit interfaces as a QPen or QBrush, for the
// plug-ins that paint markup.
#pragma once

#include <qvl/helpers/Ref.h>
#include <vk/IPenKit.h>

#include <QBrush>
#include <QColor>
#include <QPen>

namespace vk {

inline QColor ToQColor(IColor* color)
{
    int r = 0, g = 0, b = 0, a = 255;
    if (color != nullptr)
        color->GetRGBA(&r, &g, &b, &a);
    return QColor(r, g, b, a);
}

inline QPen ToQPen(IPen* pen)
{
    static const Qt::PenCapStyle kCaps[] = {Qt::FlatCap, Qt::SquareCap, Qt::RoundCap, Qt::FlatCap};
    static const Qt::PenJoinStyle kJoins[] = {Qt::MiterJoin, Qt::BevelJoin, Qt::RoundJoin, Qt::SvgMiterJoin};
    QPen result(static_cast<Qt::PenStyle>(pen->GetStyle()));
    qvl::Ref<IColor> color;
    pen->GetColor(color.OutParam());
    result.setColor(ToQColor(color.Get()));
    result.setJoinStyle(kJoins[static_cast<unsigned>(pen->GetJoinStyle()) % 4]);
    result.setCapStyle(kCaps[static_cast<unsigned>(pen->GetCapStyle()) % 4]);
    result.setWidth(pen->GetWidth());
    return result;
}

inline QBrush ToQBrush(IBrush* brush)
{
    qvl::Ref<IColor> color;
    brush->GetColor(color.OutParam());
    return QBrush(ToQColor(color.Get()), static_cast<Qt::BrushStyle>(brush->GetStyle()));
}

}  // namespace vk
