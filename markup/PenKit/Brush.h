// A brush: a shared colour and a fill style in Qt's brush numbering.
#pragma once

#include "Color.h"

#include <qvl/helpers/Ref.h>

// Keeps a checked style number and a reference to a colour object, not a copy of it, so later
// changes made through that object show in the brush.
class CBrush : public vk::IBrush, public qvl::ObjectImpl {
public:
    CBrush() : m_color(new CColor()) {}

    QVL_IMPLEMENT_OBJECT(CBrush)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(
            id, out,
            {qvl::QueryPart<vk::IBrush>(vk::IBrush::IID(), this), qvl::QueryPart<vk::IBrush>(qvl::IObject::IID(), this),
             qvl::QueryPart<vk::IBrush>(qvl::IObjectBase::IID(), this)});
    }

    int GetColor(vk::IColor** out) override
    {
        // The temporary takes its own reference and Detach passes it to the caller, so m_color
        // keeps the brush's.
        if (out == nullptr)
            return qvl::STATUS_NULL_POINTER;
        *out = qvl::Ref<vk::IColor>(m_color).Detach();
        return qvl::STATUS_OK;
    }
    int SetColor(vk::IColor* color) override
    {
        m_color = color;
        return qvl::STATUS_OK;
    }
    int GetStyle() override { return m_style; }
    // Textures (18 and above) are not offered.
    int SetStyle(int style) override
    {
        // The cast turns a negative style into a huge number, -1 into 4294967295, so one
        // comparison bounds both ends.
        QVL_CHECK_PRECOND(static_cast<unsigned>(style) <= 17);
        m_style = style;
        return qvl::STATUS_OK;
    }

private:
    qvl::Ref<vk::IColor> m_color;
    // 1 is Qt's solid pattern; 0 would fill nothing.
    int m_style = 1;
};
