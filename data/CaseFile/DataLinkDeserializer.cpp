/*
 * Turns the item numbers stored in a link back into data items. The loader behind the reader does
 * the lookup, so the items must have been registered with it, as the proxy reader does, before
 * links are read. NewCollection makes the list here and also serves the CDataLink constructor.
 */
#include "DataLinkDeserializer.h"

#include "CaseFileFactory.h"
#include "DataLink.h"

#include <vk/IData.h>

using namespace qvl;

Ref<ICollection2> CDataLinkDeserializer::NewCollection()
{
    return CCaseFileFactory::NewCollectionFrom(GetImport<ICollectionFactory>("CollectionFactory").Get());
}

int CDataLinkDeserializer::Deserialize(IDeserializer* reader, IObject** out)
{
    QVL_CHECK_PRECOND(reader != nullptr);
    Ref<vk::ICaseFileLoaderInternal> loader = CCaseFileFormats::LoaderOf(reader);
    QVL_RETURN_NOINTERFACE_IF_NULL(loader);
    Ref<CDataLink> link(new CDataLink());
    Ref<ICollection2> items = NewCollection();
    QVL_RETURN_FAIL_IF_NULL(items);
    int count = 0;
    // A link without a readable "links" array is accepted and ends up with an empty list.
    if (reader->BeginArray("links", &count) >= 0) {
        for (int i = 0; i < count; ++i) {
            int32_t id = -1;
            reader->ReadIntElement(&id);
            Ref<vk::IData> item;
            // A number that names no item is left out: link items stay non-null.
            if (loader->GetDataById(id, item.OutParam()) < 0 || !item)
                continue;
            items->Add(item.Get());
        }
        reader->EndArray();
    }
    link->SetItems(items.Get());
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = static_cast<vk::IDataLink*>(link.Detach());
    return STATUS_OK;
}
