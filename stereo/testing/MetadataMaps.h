// Frame metadata maps for the stereo panels' tests, made by the real value
// types (link CoreTypesObjects).
#pragma once

#include <SimpleMapFactory.h>

#include <map>
#include <string>

namespace stereotest {

inline qvl::Ref<qvl::ISimpleMap> MapOf(const std::map<std::string, std::string>& entries)
{
    qvl::Ref<qvl::CSimpleMapFactory> factory;
    qvl::CSimpleMapFactory::GetInstance(&factory);
    qvl::Ref<qvl::ISimpleMap> map = factory->CreateRef<qvl::ISimpleMap5>();
    for (const auto& entry : entries)
        map->SetString(entry.first.c_str(), entry.second.c_str());
    return map;
}

}  // namespace stereotest
