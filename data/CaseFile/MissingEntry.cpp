/*
 * Stands in for a data item that was not loaded and writes its stored members back through
 * Write(). The IData operations answer just enough for it to pass as an item: it has its name, an
 * empty type and no controller, and it refuses renaming.
 */
#include "MissingEntry.h"

#include "CaseFileFactory.h"

using namespace qvl;

int CMissingEntry::QueryInterface(const char* id, void** out)
{
    return QueryFromTable(id, out,
                          {QueryPart<vk::IData>(vk::IData::IID(), this), QueryPart<vk::IData>(IObject::IID(), this),
                           QueryPart<vk::IData>(IObjectBase::IID(), this)});
}

int CMissingEntry::GetName(IString** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    return CCaseFileFactory::NewString(m_name, out);
}

int CMissingEntry::SetName(const char*) { return STATUS_FAIL; }

int CMissingEntry::GetType(IString** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    return CCaseFileFactory::NewString("", out);
}

int CMissingEntry::GetController(IObject** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = nullptr;
    return STATUS_OK;
}

int CMissingEntry::Write(ISerializer* serializer, int id) const
{
    QVL_CHECK_PRECOND(serializer != nullptr);
    QVL_FORWARD_FAILURE(serializer->WriteString("name", m_name.c_str()));
    QVL_FORWARD_FAILURE(serializer->WriteInt("id", id));
    QVL_FORWARD_FAILURE(serializer->WriteBool("multipleFiles", m_multiple));
    // The flag chooses the member: a single entry writes "path", even when no path was stored,
    // while a multiple one writes a "paths" array, which may be empty.
    if (!m_multiple)
        return serializer->WriteString("path", m_storedPaths.empty() ? "" : m_storedPaths.front().c_str());
    QVL_FORWARD_FAILURE(serializer->BeginArray("paths"));
    for (const std::string& path : m_storedPaths)
        QVL_FORWARD_FAILURE(serializer->WriteStringElement(path.c_str()));
    return serializer->EndArray();
}

CMissingEntry* CMissingEntry::From(vk::IData* item) { return dynamic_cast<CMissingEntry*>(item); }
