/*
 * Writes a data item into a project file as name, number and paths, not as content. Serialize
 * first has the item's own file written where needed, through SaveFirst and the intake hub, and
 * then records the paths relative to the project folder. CDataProxyDeserializer reads the same
 * keys to load the item again, so the two must change together.
 */
#include "DataProxy.h"

#include "CaseFileFormats.h"
#include "DataProxyDeserializer.h"
#include "ProjectPaths.h"

#include <qvl/interfaces/IModifiable.h>

#include <filesystem>

using namespace qvl;
namespace fs = std::filesystem;

namespace {

std::string Text(IString* s) { return s != nullptr && s->GetString() != nullptr ? s->GetString() : ""; }

}  // namespace

int CDataProxy::QueryInterface(const char* id, void** out)
{
    return QueryFromTable(
        id, out,
        {QueryPart<ISerializable>(ISerializable::IID(), this), QueryPart<ISerializable>(IObjectBase::IID(), this),
         QueryPart<vk::IDataProxy>(vk::IDataProxy::IID(), this), QueryPart<vk::IDataProxy>(IObject::IID(), this)});
}

int CDataProxy::GetData(vk::IData** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = m_data.Get();
    if (*out != nullptr)
        (*out)->AddRef();
    return STATUS_OK;
}

int CDataProxy::GetFormatId(IString** out) { return CCaseFileFormats::FormatId(CCaseFileFormats::Proxy, out); }

// Saves the item under its present file name, or under a new one in the project folder if it has
// none.
int CDataProxy::SaveFirst(vk::IFileData* file, const std::string& projectFolder)
{
    Ref<IString> fileName;
    file->GetFileName(fileName.OutParam());
    std::string target = Text(fileName.Get());
    if (target.empty()) {
        // A user's item name never leads out of the project folder.
        Ref<IString> name;
        m_data->GetName(name.OutParam());
        // With projectFolder "/p/case" and an item named "scan", the target is "/p/case/scan" if
        // PlainFileName leaves the name as it is.
        target = (fs::path(projectFolder) / CProjectPaths::PlainFileName(Text(name.Get()))).string();
    }
    Ref<vk::IIntakeHub4> hub = CDataProxyDeserializer::IntakeHub();
    QVL_RETURN_FAIL_IF_NULL(hub);
    QVL_FORWARD_FAILURE(hub->SaveData(target.c_str(), m_data.Get()));
    // Serialize tests this flag, so leaving it set would write the unchanged item again on the
    // next save.
    if (Ref<IModifiable> modifiable = QueryRef<IModifiable>(m_data.Get()))
        modifiable->SetModified(false);
    return STATUS_OK;
}

int CDataProxy::Serialize(ISerializer* serializer)
{
    QVL_CHECK_PRECOND(serializer != nullptr);
    try {
        Ref<vk::ICaseFileSaverInternal> saver = CCaseFileFormats::SaverOf(serializer);
        QVL_RETURN_NOINTERFACE_IF_NULL(saver);
        Ref<IString> folderText;
        QVL_FORWARD_FAILURE(saver->GetProjectFolder(folderText.OutParam()));
        QVL_RETURN_NOINTERFACE_IF_NULL(folderText);
        const std::string projectFolder = Text(folderText.Get());
        Ref<vk::IFileData> file = QueryRef<vk::IFileData>(m_data.Get());
        QVL_RETURN_NOINTERFACE_IF_NULL(file);
        bool hasFile = false;
        file->HasFileName(&hasFile);
        bool modified = false;
        if (Ref<IModifiable> modifiable = QueryRef<IModifiable>(m_data.Get()))
            modifiable->IsModified(&modified);
        // An item without IModifiable counts as unmodified: with a file it is not saved again,
        // without one it still is.
        if (!hasFile || modified)
            QVL_FORWARD_FAILURE(SaveFirst(file.Get(), projectFolder));

        Ref<IString> name;
        m_data->GetName(name.OutParam());
        QVL_FORWARD_FAILURE(serializer->WriteString("name", Text(name.Get()).c_str()));
        // The reader registers the item under this number. Proxies made by the reader carry -1
        // instead, as they are there to hand over their item.
        QVL_FORWARD_FAILURE(serializer->WriteInt("id", m_id));
        bool multiple = false;
        Ref<vk::IFileData1> files = QueryRef<vk::IFileData1>(m_data.Get());
        if (files)
            files->IsMultiFile(&multiple);
        QVL_FORWARD_FAILURE(serializer->WriteBool("multipleFiles", multiple));
        // The reader chooses between "paths" and "path" by the flag just written, so the key that
        // follows must match it.
        if (multiple) {
            Ref<ICollection> names;
            QVL_FORWARD_FAILURE(files->GetFileNames(names.OutParam()));
            QVL_RETURN_FAIL_IF_NULL(names);
            QVL_FORWARD_FAILURE(serializer->BeginArray("paths"));
            for (int i = 0; i < names->GetCount(); ++i) {
                Ref<IString> path = names->GetItemRef<IString>(i);
                const std::string relative = CProjectPaths::Relative(projectFolder, Text(path.Get()));
                QVL_FORWARD_FAILURE(serializer->WriteStringElement(relative.c_str()));
            }
            return serializer->EndArray();
        }
        Ref<IString> path;
        // Asked after SaveFirst, because saving may have given the item its first file name.
        QVL_FORWARD_FAILURE(file->GetFileName(path.OutParam()));
        const std::string relative = CProjectPaths::Relative(projectFolder, Text(path.Get()));
        return serializer->WriteString("path", relative.c_str());
    } catch (const fs::filesystem_error&) {
        // Path work can throw filesystem_error; it becomes a status here and does not leave
        // through the interface.
        return STATUS_FILE_ERROR;
    }
}
