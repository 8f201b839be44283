// The serializer's look-up of deserializer factories by format identifier,
// filled by a test with the factories it needs.
#pragma once

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/Ref.h>
#include <qvl/interfaces/ISerializer.h>

#include <map>
#include <string>

namespace layertest {

using qvl::Ref;

// Tests fill the public map directly before handing this object to a serializer, so there is no
// registration call.
class CDeserializers : public qvl::IDeserializableCollection, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CDeserializers)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(
            id, out,
            {qvl::QueryPart<qvl::IDeserializableCollection>(qvl::IDeserializableCollection::IID(), this),
             qvl::QueryPart<qvl::IDeserializableCollection>(qvl::IObject::IID(), this),
             qvl::QueryPart<qvl::IDeserializableCollection>(qvl::IObjectBase::IID(), this)});
    }
    int GetDeserializer(const char* formatId, qvl::IDeserializable** out) override
    {
        // A null identifier is looked up as the empty string, because a std::string key must not
        // be built from null.
        auto found = factories.find(formatId != nullptr ? formatId : "");
        // A miss returns -1 and leaves the out pointer as it was, so a caller has to check the
        // result first.
        if (found == factories.end())
            return -1;
        *out = Ref<qvl::IDeserializable>(found->second).Detach();
        // The caller got a reference of its own; the map keeps another.
        return 0;
    }
    std::map<std::string, Ref<qvl::IDeserializable>> factories;
};

}  // namespace layertest
