#include <qvl/PlugDLL.h>
#include <qvl/Result.h>

#include <iostream>

namespace qvl {

PlugDLL& PlugDLL::GetInstance()
{
    static PlugDLL table;
    return table;
}

PlugDLL::PlugDLL() { std::cout << "PlugDLL created" << std::endl; }

PlugDLL::~PlugDLL()
{
    std::cout << "PlugDLL deleted" << std::endl;
    m_exports.clear();  // the singletons own the objects
}

int PlugDLL::AddExport(const char* id, IObject* object)
{
    m_exports[id != nullptr ? id : ""] = object;
    return STATUS_OK;
}

int PlugDLL::FindExport(const char* id, IObject** out)
{
    if (out == nullptr)
        return STATUS_FAIL;
    *out = nullptr;
    if (id == nullptr)
        return STATUS_FAIL;
    auto it = m_exports.find(id);
    // An entry left empty by a failed construction is as good as absent.
    if (it == m_exports.end() || it->second == nullptr)
        return STATUS_FAIL;
    *out = it->second;
    (*out)->AddRef();
    return STATUS_OK;
}

void PlugDLL::ReportFailedRegistration(const char* id)
{
    std::cout << "PlugDLL: construction of the export " << (id != nullptr ? id : "") << " failed" << std::endl;
}

}  // namespace qvl
