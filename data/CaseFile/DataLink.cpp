/*
 * Implements a link as a list of items that is stored by number. Serialize asks the saver behind
 * the serializer for the number of each item and writes those into "links"; the link's reader
 * turns them back into items, so item content is not part of a link.
 */
#include "DataLink.h"

#include "CaseFileFormats.h"
#include "DataLinkDeserializer.h"

#include <vk/IData.h>

using namespace qvl;

CDataLink::CDataLink() : m_items(CDataLinkDeserializer::NewCollection()) {}

int CDataLink::QueryInterface(const char* id, void** out)
{
    return QueryFromTable(
        id, out,
        {QueryPart<vk::IDataLink>(vk::IDataLink::IID(), this), QueryPart<vk::IDataLink>(IObject::IID(), this),
         QueryPart<vk::IDataLink>(IObjectBase::IID(), this), QueryPart<ISerializable>(ISerializable::IID(), this)});
}

int CDataLink::GetItems(ICollection2** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = m_items.Get();
    // The caller gets a reference of its own and must release it; a null list is returned as null
    // with STATUS_OK.
    if (*out != nullptr)
        (*out)->AddRef();
    return STATUS_OK;
}

int CDataLink::GetFormatId(IString** out) { return CCaseFileFormats::FormatId(CCaseFileFormats::Link, out); }

int CDataLink::Serialize(ISerializer* serializer)
{
    QVL_CHECK_PRECOND(serializer != nullptr);
    Ref<vk::ICaseFileSaverInternal> saver = CCaseFileFormats::SaverOf(serializer);
    QVL_RETURN_NOINTERFACE_IF_NULL(saver);
    QVL_FORWARD_FAILURE(serializer->BeginArray("links"));
    const int count = m_items ? m_items->GetCount() : 0;
    for (int i = 0; i < count; ++i) {
        Ref<vk::IData> item = m_items->GetItemRef<vk::IData>(i);
        // An entry that does not answer IData is left out of the array and does not fail the save.
        if (!item)
            continue;
        int id = -1;
        QVL_FORWARD_FAILURE(saver->GetDataId(item.Get(), &id));
        QVL_FORWARD_FAILURE(serializer->WriteIntElement(id));
    }
    return serializer->EndArray();
}
