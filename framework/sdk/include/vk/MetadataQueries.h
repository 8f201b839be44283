// The identifiers that every metadata reader and writer answers, in the
// order they are compared: the newest version first, then the object's own.
#pragma once

#include <qvl/ObjectImpl.h>
#include <vk/IMetadataReader.h>
#include <vk/IMetadataWriter.h>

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

}  // namespace vk
