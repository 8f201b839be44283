// Every contour with a translucent red outline and a fainter red fill.
#pragma once

#include <qvl/ObjectImpl.h>
#include <vk/IOutlineDataViewLayer.h>

class DefaultContourRenderFunction : public vk::I2dContourRenderFunction, public qvl::ObjectImpl {
public:
    DefaultContourRenderFunction();
    QVL_IMPLEMENT_OBJECT(DefaultContourRenderFunction)
    int QueryInterface(const char*, void**) override { return qvl::STATUS_NO_INTERFACE; }
    int GetPenAndBrush(vk::I2dContour* contour, vk::IPen** pen, vk::IBrush** brush) override;

private:
    qvl::Ref<vk::IPen> m_pen;
    qvl::Ref<vk::IBrush> m_brush;
};
