// The texts of the objects that the services panel shows.
#pragma once

#include <qvl/helpers/Ref.h>
#include <qvl/interfaces/ICollection.h>
#include <qvl/interfaces/IModifiable.h>
#include <qvl/interfaces/IString.h>
#include <vk/ICaseFile.h>
#include <vk/IStorageHosts.h>

#include <string>

namespace hostroster {

// The markers a row puts around a name: before a default project's, after a
// modified item's.
constexpr const char* kDefaultMarker = "[Default] ";
constexpr const char* kModifiedMarker = " *";

inline bool IsModified(qvl::IObject* object)
{
    qvl::Ref<qvl::IModifiable> modifiable = qvl::QueryRef<qvl::IModifiable>(object);
    bool modified = false;
    return modifiable && modifiable->IsModified(&modified) >= 0 && modified;
}

inline std::string Text(qvl::IString* s) { return s != nullptr && s->GetString() != nullptr ? s->GetString() : ""; }

template <class T>
std::string NameOf(T* object)
{
    qvl::Ref<qvl::IString> name;
    if (object != nullptr)
        object->GetName(name.OutParam());
    return Text(name.Get());
}

// Whether a link of the data's project holds the data.
inline bool HasLinks(vk::IStorageHosts3* hosts, vk::IData* data)
{
    qvl::Ref<vk::ICaseFile> project;
    qvl::Ref<qvl::ICollection> links;
    return hosts != nullptr && hosts->GetProjectOfData(data, project.OutParam()) >= 0 && project &&
           project->GetLinksWith(data, links.OutParam()) >= 0 && links && links->GetCount() > 0;
}

}  // namespace hostroster
