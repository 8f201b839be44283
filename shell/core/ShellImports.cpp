#include "ShellImports.h"

#include <qvl/Result.h>

#include <iostream>

namespace shellcore {

int CImports::GetInstance(qvl::Ref<CImports>* out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    static CImports* store = new CImports();
    *out = store;
    return qvl::STATUS_OK;
}

bool CImports::IsSet(const std::string& property)
{
    qvl::Ref<CImports> store;
    GetInstance(&store);
    std::lock_guard<std::mutex> guard(store->m_setLock);
    return store->m_set.count(property) != 0;
}

void CImports::ReportNotSet(const std::string& property, bool collection)
{
    std::cout << "LibManager: " << (collection ? "NULL objects collection" : "NULL object proxy") << " returned for \""
              << property << "\"." << std::endl;
}

int CImports::SetImport(const char* property, qvl::IObject* object)
{
    {
        std::lock_guard<std::mutex> guard(m_setLock);
        if (object != nullptr)
            m_set.insert(property != nullptr ? property : "");
        else
            m_set.erase(property != nullptr ? property : "");
    }
    return ImportsContainerImpl<CImports>::SetImport(property, object);
}

int CImports::ReleaseImports()
{
    {
        std::lock_guard<std::mutex> guard(m_setLock);
        m_set.clear();
    }
    return ImportsContainerImpl<CImports>::ReleaseImports();
}

int SetImport(const char* property, qvl::IObject* object)
{
    qvl::Ref<CImports> store;
    CImports::GetInstance(&store);
    return store->SetImport(property, object);
}

void ReleaseImports()
{
    qvl::Ref<CImports> store;
    CImports::GetInstance(&store);
    store->ReleaseImports();
}

qvl::Ref<qvl::ICollection> ImportCollection(const std::string& property)
{
    if (!CImports::IsSet(property)) {
        CImports::ReportNotSet(property, true);
        return qvl::Ref<qvl::ICollection>();
    }
    return qvl::ImportsContainerImpl<CImports>::GetImportCollection(property);
}

qvl::Ref<qvl::ICollection> NewCollection()
{
    qvl::Ref<qvl::ICollectionFactory> factory = Import<qvl::ICollectionFactory>("Collection");
    qvl::Ref<qvl::ICollection> created;
    if (factory)
        factory->CreateCollection(created.OutParam());
    return created;
}

qvl::Ref<qvl::ISimpleMap> NewSimpleMap()
{
    qvl::Ref<qvl::IFactory> factory = Import<qvl::IFactory>("SimpleMapFactory");
    return factory ? factory->CreateRef<qvl::ISimpleMap>() : qvl::Ref<qvl::ISimpleMap>();
}

qvl::Ref<config::IConfig1> AppConfig()
{
    qvl::Ref<config::IConfigFactory> factory = Import<config::IConfigFactory>("ConfigFactory");
    qvl::Ref<config::IConfig1> config;
    if (factory)
        factory->GetAppConfig(config.OutParam());
    return config;
}

}  // namespace shellcore
