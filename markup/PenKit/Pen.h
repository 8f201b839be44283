// A pen: a shared colour, line, cap and join styles and a width, in the
// numbering of Qt's pen model.
#pragma once

#include "Color.h"

#include <qvl/helpers/Ref.h>

// Keeps a pen's five properties behind getters and setters. The number setters check their range
// before they store, so a refused value leaves the old one in place. The colour is held by
// reference, so pens that were given one colour object all see a later change to it.
class CPen : public vk::IPen, public qvl::ObjectImpl {
public:
    CPen() : m_color(new CColor()) {}

    QVL_IMPLEMENT_OBJECT(CPen)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(
            id, out,
            {qvl::QueryPart<vk::IPen>(vk::IPen::IID(), this), qvl::QueryPart<vk::IPen>(qvl::IObject::IID(), this),
             qvl::QueryPart<vk::IPen>(qvl::IObjectBase::IID(), this)});
    }

    // The temporary Ref takes a reference that Detach hands to the caller, who must release it;
    // the pen keeps its own.
    int GetColor(vk::IColor** out) override
    {
        if (out == nullptr)
            return qvl::STATUS_NULL_POINTER;
        *out = qvl::Ref<vk::IColor>(m_color).Detach();
        return qvl::STATUS_OK;
    }
    int SetColor(vk::IColor* color) override
    {
        // Null is accepted, and GetColor then succeeds with a null colour.
        m_color = color;
        return qvl::STATUS_OK;
    }
    int GetStyle() override { return m_style; }
    int SetStyle(int style) override
    {
        // The cast tests both bounds at once: -1 becomes a huge unsigned number and fails as 6
        // does.
        QVL_CHECK_PRECOND(static_cast<unsigned>(style) <= 5);
        m_style = style;
        return qvl::STATUS_OK;
    }
    int GetCapStyle() override { return m_cap; }
    int SetCapStyle(int style) override
    {
        QVL_CHECK_PRECOND(static_cast<unsigned>(style) <= 3);
        m_cap = style;
        return qvl::STATUS_OK;
    }
    int GetJoinStyle() override { return m_join; }
    int SetJoinStyle(int style) override
    {
        QVL_CHECK_PRECOND(static_cast<unsigned>(style) <= 3);
        m_join = style;
        return qvl::STATUS_OK;
    }
    int GetWidth() override { return m_width; }
    int SetWidth(int width) override
    {
        QVL_CHECK_PRECOND(width > 0);
        m_width = width;
        return qvl::STATUS_OK;
    }

private:
    qvl::Ref<vk::IColor> m_color;
    int m_style = 1;
    int m_cap = 0;
    int m_join = 0;
    int m_width = 1;
};
