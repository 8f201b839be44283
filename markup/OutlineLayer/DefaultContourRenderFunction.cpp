/*
 * Makes one pen and one brush from the imported factories at construction and hands out the same
 * two objects for whichever contour is asked about.
 */
#include "DefaultContourRenderFunction.h"

#include "OutlineDataViewLayerFactory.h"

using namespace qvl;

namespace {

template <class I>
Ref<I> Made(const char* property)
{
    Ref<IFactory> factory = COutlineDataViewLayerFactory::GetImport<IFactory>(property);
    Ref<IObject> object;
    if (factory)
        factory->CreateObject(object.OutParam());
    return QueryRef<I>(object.Get());
}

Ref<vk::IColor> Red(int alpha)
{
    Ref<vk::IColorFactory> colors = COutlineDataViewLayerFactory::GetImport<vk::IColorFactory>("ColorFactory");
    Ref<vk::IColor> color;
    if (colors)
        colors->CreateColor(255, 0, 0, alpha, color.OutParam());
    return color;
}

}  // namespace

DefaultContourRenderFunction::DefaultContourRenderFunction()
    : m_pen(Made<vk::IPen>("PenFactory")), m_brush(Made<vk::IBrush>("BrushFactory"))
{
    // Either may be null when its factory gave nothing; GetPenAndBrush still returns STATUS_OK
    // then.
    if (m_pen)
        m_pen->SetColor(Red(180).Get());
    if (m_brush)
        m_brush->SetColor(Red(50).Get());
}

int DefaultContourRenderFunction::GetPenAndBrush(vk::I2dContour*, vk::IPen** pen, vk::IBrush** brush)
{
    // The temporary copy takes a reference of its own, which Detach passes to the caller; the
    // member keeps its reference.
    if (pen != nullptr)
        *pen = Ref<vk::IPen>(m_pen).Detach();
    if (brush != nullptr)
        *brush = Ref<vk::IBrush>(m_brush).Detach();
    return STATUS_OK;
}
