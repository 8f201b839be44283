/*
 * Holds two 4×4 matrices as flat arrays of 16 numbers and copies them in and out, so no caller
 * shares its memory. Each setter stores first and fires its event afterwards, so a listener that
 * reads the camera back gets the new matrix.
 */
#include "SimpleCamera.h"

#include <algorithm>

CSimpleCamera::CSimpleCamera(const double view[16], const double projection[16])
{
    // A null argument leaves its matrix all zeros, not an identity.
    std::fill(m_view, m_view + 16, 0.0);
    std::fill(m_projection, m_projection + 16, 0.0);
    if (view != nullptr)
        std::copy(view, view + 16, m_view);
    if (projection != nullptr)
        std::copy(projection, projection + 16, m_projection);
}

int CSimpleCamera::QueryInterface(const char* id, void** out)
{
    // ICamera is answered with the ICamera1 pointer, as are the general object ids.
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<vk::ICamera1>(vk::ICamera1::IID(), this),
                                qvl::QueryPart<vk::ICamera1>(vk::ICamera::IID(), this),
                                qvl::QueryPart<vk::ICamera1>(qvl::IObject::IID(), this),
                                qvl::QueryPart<vk::ICamera1>(qvl::IObjectBase::IID(), this)});
}

int CSimpleCamera::GetViewMatrix(double out[16])
{
    QVL_CHECK_PRECOND(out != nullptr);
    std::copy(m_view, m_view + 16, out);
    return qvl::STATUS_OK;
}

int CSimpleCamera::GetProjectionMatrix(double out[16])
{
    QVL_CHECK_PRECOND(out != nullptr);
    std::copy(m_projection, m_projection + 16, out);
    return qvl::STATUS_OK;
}

int CSimpleCamera::SetViewMatrix(const double matrix[16])
{
    QVL_CHECK_PRECOND(matrix != nullptr);
    std::copy(matrix, matrix + 16, m_view);
    // Fired on every successful call, even when the new matrix equals the old one.
    Fire("ViewTransformChanged");
    return qvl::STATUS_OK;
}

int CSimpleCamera::SetProjectionMatrix(const double matrix[16])
{
    QVL_CHECK_PRECOND(matrix != nullptr);
    std::copy(matrix, matrix + 16, m_projection);
    Fire("ProjectionTransformChanged");
    return qvl::STATUS_OK;
}

void CSimpleCamera::Fire(const char* event)
{
    // Events go out under ICamera's id, with this camera as the sender.
    m_events.Fire(vk::ICamera::IID(), event, static_cast<vk::ICamera1*>(this), nullptr);
}
