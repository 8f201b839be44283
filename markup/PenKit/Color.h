// A colour of four channels, stored as given: the painter takes them as
// 8-bit values.
#pragma once

#include <qvl/ObjectImpl.h>
#include <vk/IPenKit.h>

// Keeps four independent integers, read and written together or one channel at a time through two
// shared helpers. No setter checks or clamps its value, so 300 or -1 reads back unchanged.
class CColor : public vk::IColor, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CColor)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(
            id, out,
            {qvl::QueryPart<vk::IColor>(vk::IColor::IID(), this), qvl::QueryPart<vk::IColor>(qvl::IObject::IID(), this),
             qvl::QueryPart<vk::IColor>(qvl::IObjectBase::IID(), this)});
    }

    int GetRGBA(int* red, int* green, int* blue, int* alpha) override
    {
        // The three colour pointers are checked before the first write, so a null among them
        // leaves no half-filled result. Alpha alone may be null, for callers that need only the
        // colour.
        QVL_CHECK_PRECOND(red != nullptr && green != nullptr && blue != nullptr);
        *red = m_red;
        *green = m_green;
        *blue = m_blue;
        if (alpha != nullptr)
            *alpha = m_alpha;
        return qvl::STATUS_OK;
    }
    int SetRGBA(int red, int green, int blue, int alpha) override
    {
        m_red = red;
        m_green = green;
        m_blue = blue;
        m_alpha = alpha;
        return qvl::STATUS_OK;
    }
    int GetRed(int* out) override { return Get(m_red, out); }
    int SetRed(int value) override { return Set(m_red, value); }
    int GetGreen(int* out) override { return Get(m_green, out); }
    int SetGreen(int value) override { return Set(m_green, value); }
    int GetBlue(int* out) override { return Get(m_blue, out); }
    int SetBlue(int value) override { return Set(m_blue, value); }
    int GetAlpha(int* out) override { return Get(m_alpha, out); }
    int SetAlpha(int value) override { return Set(m_alpha, value); }

private:
    static int Get(int value, int* out)
    {
        QVL_CHECK_PRECOND(out != nullptr);
        *out = value;
        return qvl::STATUS_OK;
    }
    // Takes the field by reference so that the assignment reaches the member itself; a plain int
    // would change a copy.
    static int Set(int& field, int value)
    {
        field = value;
        return qvl::STATUS_OK;
    }

    int m_red = 0;
    int m_green = 0;
    int m_blue = 0;
    // Full on the 8-bit scale, so a colour nobody has set is opaque black, not invisible.
    int m_alpha = 255;
};
