/*
 * Rebuilds a folder from a project file's reader. ReadFolderContent collects the data items and
 * sub-folders first and hands them to the folder in one call at the end, so a read that fails
 * earlier leaves the folder's content as it was. Deserialize wraps this for a plain folder.
 */
#include "DataFolderDeserializer.h"

#include "CaseFileFactory.h"
#include "DataFolder.h"

#include <vk/ICaseFile.h>

using namespace qvl;

namespace casefile {

// Reads "name", "data" and "folders" into a folder (also a project's root).
int ReadFolderContent(IDeserializer* reader, CDataFolder* folder)
{
    Ref<ICollection2> data = CCaseFileFactory::NewCollection();
    QVL_RETURN_FAIL_IF_NULL(data);
    Ref<IString> name;
    QVL_FORWARD_FAILURE(reader->ReadString("name", name.OutParam()));
    int count = 0;
    QVL_FORWARD_FAILURE(reader->BeginArray("data", &count));
    for (int i = 0; i < count; ++i) {
        Ref<IObject> element;
        QVL_FORWARD_FAILURE(reader->ReadObjectElement(element.OutParam()));
        // Array elements are proxies, not items: the item is taken out here, so the folder holds
        // the item itself and the proxy is dropped.
        Ref<vk::IDataProxy> proxy = QueryRef<vk::IDataProxy>(element.Get());
        QVL_RETURN_NOINTERFACE_IF_NULL(proxy);
        Ref<vk::IData> item;
        QVL_FORWARD_FAILURE(proxy->GetData(item.OutParam()));
        data->Add(item.Get());
    }
    QVL_FORWARD_FAILURE(reader->EndArray());
    Ref<IObject> folders;
    QVL_FORWARD_FAILURE(reader->ReadObject("folders", folders.OutParam()));
    Ref<ICollection2> subFolders = QueryRef<ICollection2>(folders.Get());
    QVL_RETURN_EPOINTER_IF_NULL(subFolders);
    // One entry that does not answer IDataFolder2 fails the whole read, before the folder is
    // touched.
    for (int i = 0; i < subFolders->GetCount(); ++i)
        QVL_RETURN_NOINTERFACE_IF_NULL(subFolders->GetItemRef<vk::IDataFolder2>(i));
    return folder->SetReadContent(name && name->GetString() ? name->GetString() : "", data.Get(), subFolders.Get());
}

}  // namespace casefile

int CDataFolderDeserializer::Deserialize(IDeserializer* reader, IObject** out)
{
    QVL_CHECK_PRECOND(reader != nullptr);
    Ref<CDataFolder> folder(new CDataFolder(false));
    QVL_FORWARD_FAILURE(casefile::ReadFolderContent(reader, folder.Get()));
    // Checked before Detach, so on a null out the Ref still releases the folder.
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = static_cast<vk::IDataFolder2*>(folder.Detach());
    return STATUS_OK;
}
