#include "CaseFileSaver.h"

#include "CaseFileFormats.h"

#include <qvl/interfaces/IUserDataContainer.h>
#include <qvl/utils/FileSystem.h>

#include <filesystem>
#include <string>

using namespace qvl;
namespace fs = std::filesystem;

int CCaseFileSaver::QueryInterface(const char* id, void** out)
{
    return QueryFromTable(id, out,
                          {QueryPart<vk::ICaseFileSaverInternal>(vk::ICaseFileSaverInternal::IID(), this),
                           QueryPart<vk::ICaseFileSaverInternal>(vk::ICaseFileSaver::IID(), this),
                           QueryPart<vk::ICaseFileSaverInternal>(IObject::IID(), this),
                           QueryPart<vk::ICaseFileSaverInternal>(IObjectBase::IID(), this),
                           QueryPart<IImportsContainer>(IImportsContainer::IID(), this)});
}

void CCaseFileSaver::Clear()
{
    m_numbers.clear();
    m_nextNumber = 0;
    m_projectFolder.clear();
}

// A project saved through a symbolic link keeps the link and replaces the
// file it points to; the folder of the project stays the link's.
int CCaseFileSaver::WriteText(const std::string& path, const std::string& text)
{
    return FileSystem::ReplaceFile(path, text) == FileSystem::ReplaceResult::Replaced ? STATUS_OK : STATUS_FILE_ERROR;
}

int CCaseFileSaver::SaveProject(const char* path, vk::ICaseFile* project)
{
    QVL_CHECK_PRECOND(path != nullptr && project != nullptr);
    Clear();
    struct Cleanup {
        CCaseFileSaver* self;
        ~Cleanup() { self->Clear(); }
    } cleanup{this};
    try {
        m_projectFolder = fs::absolute(fs::path(path)).parent_path().string();
        Ref<ISerializerFactory> serializers = GetImport<ISerializerFactory>("SerializerFactory");
        QVL_RETURN_FAIL_IF_NULL(serializers);
        Ref<ISerializer> serializer;
        QVL_FORWARD_FAILURE(serializers->CreateSerializer(serializer.OutParam()));
        QVL_RETURN_FAIL_IF_NULL(serializer);
        Ref<IUserDataContainer> userData = QueryRef<IUserDataContainer>(serializer.Get());
        QVL_RETURN_NOINTERFACE_IF_NULL(userData);
        if (Ref<ICompessableSerializer> compressible = QueryRef<ICompessableSerializer>(serializer.Get()))
            compressible->SetCompressed(false);
        Ref<IStringSerializer> document = QueryRef<IStringSerializer>(serializer.Get());
        QVL_RETURN_EPOINTER_IF_NULL(document);
        userData->SetUserData(CCaseFileFormats::kSaverKey, static_cast<vk::ICaseFileSaverInternal*>(this));
        struct Detach {
            IUserDataContainer* userData;
            ~Detach() { userData->SetUserData(CCaseFileFormats::kSaverKey, nullptr); }
        } detach{userData.Get()};
        QVL_FORWARD_FAILURE(document->BeginDocument());
        QVL_FORWARD_FAILURE(serializer->WriteObject("data", project));
        QVL_FORWARD_FAILURE(document->Finish());
        Ref<IString> text;
        QVL_FORWARD_FAILURE(document->GetString(text.OutParam()));
        QVL_RETURN_FAIL_IF_NULL(text);
        return WriteText(path, text->GetString() != nullptr ? text->GetString() : "");
    } catch (const fs::filesystem_error&) {
        return STATUS_FILE_ERROR;
    }
}

int CCaseFileSaver::GetDataId(vk::IData* data, int* id)
{
    QVL_CHECK_PRECOND(id != nullptr);
    for (auto& entry : m_numbers) {
        if (entry.first.Get() == data) {
            *id = entry.second;
            return STATUS_OK;
        }
    }
    m_numbers.emplace_back(Ref<vk::IData>(data), m_nextNumber);
    *id = m_nextNumber++;
    return STATUS_OK;
}

int CCaseFileSaver::GetProjectFolder(IString** out)
{
    Ref<IStringFactory> strings = GetImport<IStringFactory>("StringFactory");
    QVL_RETURN_FAIL_IF_NULL(strings);
    return strings->CreateString(m_projectFolder.c_str(), out);
}
