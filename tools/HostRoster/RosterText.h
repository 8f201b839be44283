// The texts of the objects that the services panel shows.
#pragma once

#include <qvl/helpers/Ref.h>
#include <qvl/interfaces/IString.h>

#include <string>

namespace hostroster {

inline std::string Text(qvl::IString* s) { return s != nullptr && s->GetString() != nullptr ? s->GetString() : ""; }

template <class T>
std::string NameOf(T* object)
{
    qvl::Ref<qvl::IString> name;
    if (object != nullptr)
        object->GetName(name.OutParam());
    return Text(name.Get());
}

}  // namespace hostroster
