// The deserializer factories that rebuild entries and lists from JSON by
// their "serid".
#pragma once

#include "RecentFilesPlugin.h"

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/Singleton.h>
#include <qvl/interfaces/ISerializer.h>

// One template serves both classes, because all that differs between an entry and a list is read
// from T: its format id, its check source and its own Deserialize. The singleton base is
// instantiated per T, so the two factories stay separate.
template <class T>
class CRecentDeserializer : public qvl::IDeserializable,
                            public qvl::ObjectImpl,
                            public qvl::Singleton<CRecentDeserializer<T>, qvl::IDeserializable> {
public:
    QVL_IMPLEMENT_OBJECT(CRecentDeserializer)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<qvl::IDeserializable>(qvl::IDeserializable::IID(), this),
                                    qvl::QueryPart<qvl::IDeserializable>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<qvl::IDeserializable>(qvl::IObjectBase::IID(), this)});
    }
    int GetFormatId(qvl::IString** out) override { return CRecentFilesPlugin::NewString(T::kFormatId, out); }
    // The object is filled before it is handed out. If its Deserialize fails, the Ref drops the
    // half-read object and *out stays untouched; on success the caller receives the reference.
    int Deserialize(qvl::IDeserializer* reader, qvl::IObject** out) override
    {
        QVL_RETURN_EPOINTER_IF_NULL_AT(reader, T::kCheckSource, __LINE__);
        QVL_RETURN_EPOINTER_IF_NULL_AT(out, T::kCheckSource, __LINE__);
        qvl::Ref<T> object(new T());
        QVL_FORWARD_FAILURE_AT(object->Deserialize(reader), T::kCheckSource, __LINE__);
        *out = qvl::Ref<qvl::IObject>(static_cast<qvl::IObject*>(object.Get())).Detach();
        return qvl::STATUS_OK;
    }
};

// Forward declarations are enough for the aliases, but code that uses a factory needs the full
// class, since the template creates a T.
class CRecentFile;
class CRecentFiles;
using CRecentFileFactory = CRecentDeserializer<CRecentFile>;
using CRecentFilesFactory = CRecentDeserializer<CRecentFiles>;
