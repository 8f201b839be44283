#include "LocalStorageDataServer.h"

#include "LocalStorageDataServerFactory.h"

#include <qvl/utils/TextEncoding.h>

using namespace qvl;

CLocalStorageDataServer3::CLocalStorageDataServer3()
{
    Ref<config::IConfigFactory> factory =
        CLocalStorageDataServerFactory3::GetImport<config::IConfigFactory>("ConfigFactory");
    QVL_ASSERT_AND_RETURN_IF_NULL(factory);
    Ref<config::IConfig1> settings;
    QVL_ASSERT_AND_RETURN_IF_FAILED(factory->GetAppConfig(settings.OutParam()));
    QVL_ASSERT_AND_RETURN_IF_NULL(settings);
    m_settings = settings;
    ReadRootFolders();
}

CLocalStorageDataServer3::~CLocalStorageDataServer3()
{
    if (m_settings)
        WriteRootFolders();
    m_settings.Reset();
    m_rootFolders.clear();
}

int CLocalStorageDataServer3::QueryInterface(const char* id, void** out)
{
    return QueryFromTable(id, out,
                          {QueryPart<vk::ILocalStorageDataServer2>(vk::ILocalStorageDataServer2::IID(), this),
                           QueryPart<vk::ILocalStorageDataServer2>(vk::IDataServer::IID(), this),
                           QueryPart<vk::ILocalStorageDataServer2>(IObject::IID(), this),
                           QueryPart<vk::ILocalStorageDataServer2>(IObjectBase::IID(), this),
                           QueryPart<vk::ILocalStorageDataServer3>(vk::ILocalStorageDataServer3::IID(), this)});
}

Ref<IString> CLocalStorageDataServer3::NewString(const std::string& text)
{
    Ref<IStringFactory> strings = CLocalStorageDataServerFactory3::GetImport<IStringFactory>("String");
    Ref<IString> result;
    if (strings)
        strings->CreateString(text.c_str(), result.OutParam());
    return result;
}

void CLocalStorageDataServer3::ReadRootFolders()
{
    Ref<IString> value;
    if (m_settings->GetString(kRootFolderKey, value.OutParam(), 0) < 0 || !value)
        return;
    const std::string text = value->GetString() != nullptr ? value->GetString() : "";
    if (text.empty())
        return;
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(',', start);
        const std::string piece = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        // A string that cannot be made still takes its place as an empty folder.
        Ref<IString> folder = NewString(Base64Decode(piece));
        m_rootFolders.push_back(folder ? folder : NewString(""));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
}

void CLocalStorageDataServer3::WriteRootFolders()
{
    std::string text;
    for (size_t i = 0; i < m_rootFolders.size(); ++i) {
        if (i > 0)
            text += ',';
        IString* folder = m_rootFolders[i].Get();
        if (folder != nullptr && folder->GetString() != nullptr)
            text += Base64Encode(std::string(folder->GetString(), static_cast<size_t>(folder->GetLength())));
    }
    m_settings->SetString(kRootFolderKey, text.c_str());
    m_settings->SaveConfig();
}

int CLocalStorageDataServer3::GetName(IString** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    Ref<IStringFactory> strings = CLocalStorageDataServerFactory3::GetImport<IStringFactory>("String");
    QVL_RETURN_FAIL_IF_NULL(strings);
    return strings->CreateString(m_name.c_str(), out);
}

int CLocalStorageDataServer3::GetFlags(uint64_t* out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = 0;
    return STATUS_OK;
}

int CLocalStorageDataServer3::GetData(int32_t index, vk::IData** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    QVL_RETURN_FAIL_IF(index < 0 || index >= static_cast<int32_t>(m_data.size()));
    *out = m_data[static_cast<size_t>(index)].Get();
    if (*out != nullptr)
        (*out)->AddRef();
    return STATUS_OK;
}

int32_t CLocalStorageDataServer3::GetDataCount() { return static_cast<int32_t>(m_data.size()); }

int CLocalStorageDataServer3::ReservedOperation() { return STATUS_NOT_SUPPORTED; }

int CLocalStorageDataServer3::GetRootFolder(IString** out)
{
    if (out == nullptr)
        return STATUS_NULL_POINTER;
    if (m_rootFolders.empty())
        return STATUS_FAIL;
    *out = m_rootFolders.front().Get();
    if (*out != nullptr)
        (*out)->AddRef();
    return STATUS_OK;
}

int CLocalStorageDataServer3::SetRootFolder(const char* path)
{
    if (m_rootFolders.empty())
        return AddRootFolder(path);
    // Checked first, so that a refused path leaves the first folder in place.
    QVL_CHECK_PRECOND(path != nullptr);
    RemoveRootFolder(0);
    return InsertRootFolder(0, path);
}

int CLocalStorageDataServer3::GetRootFolder(uint32_t index, IString** out)
{
    QVL_CHECK_PRECOND(index < m_rootFolders.size());
    if (out == nullptr)
        return STATUS_NULL_POINTER;
    *out = m_rootFolders[index].Get();
    if (*out != nullptr)
        (*out)->AddRef();
    return STATUS_OK;
}

int32_t CLocalStorageDataServer3::GetRootFolderCount() { return static_cast<int32_t>(m_rootFolders.size()); }

int CLocalStorageDataServer3::AddRootFolder(const char* path)
{
    QVL_CHECK_PRECOND(path != nullptr);
    Ref<IString> folder = NewString(path);
    QVL_RETURN_FAIL_IF_NULL(folder);
    m_rootFolders.push_back(folder);
    FireDataUpdated(static_cast<vk::ILocalStorageDataServer3*>(this));
    return STATUS_OK;
}

int CLocalStorageDataServer3::RemoveLastRootFolder()
{
    if (!m_rootFolders.empty())
        m_rootFolders.pop_back();
    FireDataUpdated(static_cast<vk::ILocalStorageDataServer3*>(this));
    return STATUS_OK;
}

int CLocalStorageDataServer3::InsertRootFolder(uint32_t index, const char* path)
{
    QVL_CHECK_PRECOND(path != nullptr);
    QVL_CHECK_PRECOND(index <= m_rootFolders.size());
    Ref<IString> folder = NewString(path);
    QVL_RETURN_FAIL_IF_NULL(folder);
    m_rootFolders.insert(m_rootFolders.begin() + index, folder);
    FireDataUpdated(static_cast<vk::ILocalStorageDataServer3*>(this));
    return STATUS_OK;
}

int CLocalStorageDataServer3::RemoveRootFolder(uint32_t index)
{
    QVL_CHECK_PRECOND(index < m_rootFolders.size());
    m_rootFolders.erase(m_rootFolders.begin() + index);
    FireDataUpdated(static_cast<vk::ILocalStorageDataServer3*>(this));
    return STATUS_OK;
}

void CLocalStorageDataServer3::FireDataAdded(IObject* argument)
{
    m_events.Fire(vk::IDataServer::IID(), "DataAdded", static_cast<vk::ILocalStorageDataServer3*>(this), argument);
}
void CLocalStorageDataServer3::FireDataDeleted(IObject* argument)
{
    m_events.Fire(vk::IDataServer::IID(), "DataDeleted", static_cast<vk::ILocalStorageDataServer3*>(this), argument);
}
void CLocalStorageDataServer3::FireDataUpdated(IObject* argument)
{
    m_events.Fire(vk::IDataServer::IID(), "DataUpdated", static_cast<vk::ILocalStorageDataServer3*>(this), argument);
}
