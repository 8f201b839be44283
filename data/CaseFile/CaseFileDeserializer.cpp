/*
 * Rebuilds a project from its serialized form, in the order CCaseFile::Serialize writes it: folder
 * content, optional proxies, links. The order matters because links refer to items by numbers that
 * must be registered by then. Any failure on the way drops the half-built project.
 */
#include "CaseFileDeserializer.h"

#include "CaseFile.h"

using namespace qvl;

namespace casefile {
int ReadFolderContent(IDeserializer* reader, CDataFolder* folder);
}

int CCaseFileDeserializer::Deserialize(IDeserializer* reader, IObject** out)
{
    QVL_CHECK_PRECOND(reader != nullptr);
    Ref<CCaseFile> project(new CCaseFile());
    QVL_FORWARD_FAILURE(casefile::ReadFolderContent(reader, project.Get()));
    // Proxies of linked items that no folder holds register their numbers
    // before the links are read; older files have none.
    int count = 0;
    // A failure here means only that the array is absent, so it is not forwarded. Once the array
    // is open, every failure ends the read.
    if (reader->BeginArray(CCaseFileFormats::kLinkedData, &count) >= 0) {
        for (int i = 0; i < count; ++i) {
            Ref<IObject> element;
            // The element itself is let go after each turn; reading it is what counts, for the
            // registration it brings about.
            QVL_FORWARD_FAILURE(reader->ReadObjectElement(element.OutParam()));
        }
        QVL_FORWARD_FAILURE(reader->EndArray());
    }
    Ref<IObject> links;
    QVL_FORWARD_FAILURE(reader->ReadObject("links", links.OutParam()));
    Ref<ICollection2> collection = QueryRef<ICollection2>(links.Get());
    QVL_RETURN_EPOINTER_IF_NULL(collection);
    // Swaps out the empty collection the constructor made and subscribes the project to the one
    // just read.
    QVL_FORWARD_FAILURE(project->SetReadLinks(collection.Get()));
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = static_cast<vk::ICaseFile*>(project.Detach());
    return STATUS_OK;
}
