// The identifiers that every metadata reader and writer answers, in the
// order they are compared: the newest version first, then the object's own.
#pragma once

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/Ref.h>
#include <qvl/interfaces/IPlugin.h>
#include <vk/IMetadataFactory.h>

#include <new>

namespace vk {

template <class T>
int QueryMetadataReader(T* self, const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<IMetadataReader1>(IMetadataReader1::IID(), self),
                                qvl::QueryPart<IMetadataReader1>(IMetadataReader::IID(), self),
                                qvl::QueryPart<IMetadataReader1>(qvl::IObject::IID(), self),
                                qvl::QueryPart<IMetadataReader1>(qvl::IObjectBase::IID(), self)});
}

// Version 1.0 is not answered: no writer has that table alone.
template <class T>
int QueryMetadataWriter(T* self, const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<IMetadataWriter3>(IMetadataWriter3::IID(), self),
                                qvl::QueryPart<IMetadataWriter3>(IMetadataWriter2::IID(), self),
                                qvl::QueryPart<IMetadataWriter3>(IMetadataWriter1::IID(), self),
                                qvl::QueryPart<IMetadataWriter3>(qvl::IObject::IID(), self),
                                qvl::QueryPart<IMetadataWriter3>(qvl::IObjectBase::IID(), self)});
}

// A provider's factory: "/1.1", "/1.0", the object's own identifiers, then
// its imports container.
template <class T>
int QueryMetadataProvider(T* self, const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<IMetadataFactory1>(IMetadataFactory1::IID(), self),
                                qvl::QueryPart<IMetadataFactory1>(IMetadataFactory::IID(), self),
                                qvl::QueryPart<IMetadataFactory1>(qvl::IObject::IID(), self),
                                qvl::QueryPart<IMetadataFactory1>(qvl::IObjectBase::IID(), self),
                                qvl::QueryPart<qvl::IImportsContainer>(qvl::IImportsContainer::IID(), self)});
}

// A new reader or writer T on the path, handed out as I with one reference;
// -4 for a null out or path, or when the object cannot be made.
template <class T, class I>
int CreateMetadataObject(const char* path, I** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    QVL_RETURN_EPOINTER_IF_NULL(path);
    T* object = new (std::nothrow) T(path);
    QVL_RETURN_EPOINTER_IF_NULL(object);
    *out = qvl::Ref<I>(object).Detach();
    return 0;
}

}  // namespace vk
