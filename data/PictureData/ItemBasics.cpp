#include "ItemBasics.h"

#include <qvl/interfaces/IImage.h>

#include <String.h>

namespace vk {

int CItemBasics::NewString(const std::string& text, qvl::IString** out) const
{
    if (qvl::Ref<qvl::IStringFactory> strings = m_strings())
        return strings->CreateString(text.c_str(), out);
    // Only an item made where its factory is not wired, or one that outlives
    // the factory's imports, gets here: it still names itself.
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = qvl::String::Create(text.c_str());
    return *out != nullptr ? qvl::STATUS_OK : qvl::STATUS_OUT_OF_MEMORY;
}

int CItemBasics::GetName(qvl::IString** out) const { return NewString(m_name, out); }

int CItemBasics::SetName(const char* name)
{
    QVL_RETURN_EPOINTER_IF_NULL(name);
    m_name = name;
    return qvl::STATUS_OK;
}

int CItemBasics::GetType(const char* type, qvl::IString** out) const { return NewString(type, out); }

int CItemBasics::GetController(qvl::IObject** out) const
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = nullptr;
    return qvl::STATUS_OK;
}

int CItemBasics::HasFileName(bool* out) const
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = m_hasFileName;
    return qvl::STATUS_OK;
}

int CItemBasics::GetFileName(qvl::IString** out) const { return NewString(m_fileName, out); }

int CItemBasics::SetFileName(const char* path)
{
    QVL_RETURN_EPOINTER_IF_NULL(path);
    m_fileName = path;
    m_hasFileName = true;
    return qvl::STATUS_OK;
}

int CItemBasics::GetMetadata(qvl::ISimpleMap** out) const
{
    if (out == nullptr)
        return qvl::STATUS_NULL_POINTER;
    *out = qvl::Ref<qvl::ISimpleMap>(m_metadata).Detach();
    return qvl::STATUS_OK;
}

int CItemBasics::SetMetadata(qvl::ISimpleMap* map)
{
    QVL_RETURN_EPOINTER_IF_NULL(map);
    m_metadata = map;
    return qvl::STATUS_OK;
}

int HandOut(qvl::IConstImage* image, qvl::IConstImage** out)
{
    if (out == nullptr)
        return qvl::STATUS_NULL_POINTER;
    *out = qvl::Ref<qvl::IConstImage>(image).Detach();
    return qvl::STATUS_OK;
}

}  // namespace vk
