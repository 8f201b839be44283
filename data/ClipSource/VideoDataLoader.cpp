/*
 * Answers interface queries on the loader export and keeps its profiling switch, which
 * configuration sets and Profiling reads without needing an instance at hand.
 */
#include "VideoDataLoader.h"

namespace vk {

int CVideoDataLoader::QueryInterface(const char* id, void** out)
{
    // The IObject and IObjectBase ids go through the IMultiDataLoader2 base, one of several bases,
    // so both give the same address on every query.
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<IMultiDataLoader2>(IMultiDataLoader2::IID(), this),
                                qvl::QueryPart<IDataLoader3>(IDataLoader3::IID(), this),
                                qvl::QueryPart<IMultiDataLoader2>(IDataLoader2::IID(), this),
                                qvl::QueryPart<IMultiDataLoader2>(qvl::IObject::IID(), this),
                                qvl::QueryPart<IMultiDataLoader2>(qvl::IObjectBase::IID(), this),
                                qvl::QueryPart<qvl::IImportsContainer>(qvl::IImportsContainer::IID(), this),
                                qvl::QueryPart<qvl::IConfigurable>(qvl::IConfigurable::IID(), this)});
}

int CVideoDataLoader::OnConfigChanged(qvl::IConfig* config)
{
    bool profile = false;
    // A negative answer leaves the flag at its earlier value.
    if (config->GetBool("ToProfile", &profile, 0) >= 0)
        m_toProfile = profile;
    return qvl::STATUS_OK;
}

bool CVideoDataLoader::Profiling()
{
    CVideoDataLoader* loader = Peek();
    return loader != nullptr && loader->ToProfile();
}

}  // namespace vk
