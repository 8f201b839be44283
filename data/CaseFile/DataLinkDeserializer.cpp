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
    if (reader->BeginArray("links", &count) >= 0) {
        for (int i = 0; i < count; ++i) {
            int32_t id = -1;
            reader->ReadIntElement(&id);
            Ref<vk::IData> item;
            // A number of an item whose files were missing is kept aside, out
            // of the items, for the next save; one that names nothing is left out.
            if (loader->GetDataById(id, item.OutParam()) < 0 || !item)
                continue;
            if (CMissingEntry* entry = CMissingEntry::From(item.Get()))
                link->Unresolved().Keep(static_cast<size_t>(items->GetCount()), entry);
            else
                items->Add(item.Get());
        }
        reader->EndArray();
    }
    link->SetItems(items.Get());
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = static_cast<vk::IDataLink*>(link.Detach());
    return STATUS_OK;
}
