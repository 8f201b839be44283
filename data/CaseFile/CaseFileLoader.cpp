#include "CaseFileLoader.h"

#include "CaseFileFactory.h"
#include "CaseFileFormats.h"

#include <netvole/JsonEnvelope.h>
#include <qvl/interfaces/IUserDataContainer.h>
#include <qvl/utils/FileSystem.h>
#include <qvl/utils/QVLSerializerUtils.h>

#include <filesystem>

using namespace qvl;
namespace fs = std::filesystem;

int CCaseFileLoader::QueryInterface(const char* id, void** out)
{
    return QueryFromTable(id, out,
                          {QueryPart<vk::ICaseFileLoaderInternal>(vk::ICaseFileLoaderInternal::IID(), this),
                           QueryPart<vk::ICaseFileLoaderInternal>(vk::ICaseFileLoader::IID(), this),
                           QueryPart<vk::ICaseFileLoaderInternal>(IObject::IID(), this),
                           QueryPart<vk::ICaseFileLoaderInternal>(IObjectBase::IID(), this),
                           QueryPart<IImportsContainer>(IImportsContainer::IID(), this)});
}

void CCaseFileLoader::Clear()
{
    m_numbers.clear();
    m_projectFolder.clear();
}

int CCaseFileLoader::LoadProject(const char* path, IObject*, vk::ICaseFile** out)
{
    QVL_CHECK_PRECOND(path != nullptr);
    Clear();
    struct Cleanup {
        CCaseFileLoader* self;
        ~Cleanup() { self->Clear(); }
    } cleanup{this};
    try {
        m_projectFolder = fs::absolute(fs::path(path)).parent_path().string();
        // Only a regular file, never waiting on a FIFO or reading a device
        // without end, and only as much as a project can be.
        std::string content;
        if (!FileSystem::ReadRegularFile(path, content, kMaxProjectBytes) ||
            netvole::InflatesBeyond(content.data(), content.size(), kMaxProjectBytes))
            return STATUS_FILE_ERROR;
        Ref<ISerializerFactory> serializers = GetImport<ISerializerFactory>("SerializerFactory");
        QVL_RETURN_FAIL_IF_NULL(serializers);
        Ref<IStringFactory> strings = GetImport<IStringFactory>("StringFactory");
        QVL_RETURN_FAIL_IF_NULL(strings);
        Ref<IString> text;
        QVL_FORWARD_FAILURE(strings->CreateString(content.c_str(), text.OutParam()));
        content.clear();
        content.shrink_to_fit();
        Ref<IDeserializer> deserializer;
        QVL_FORWARD_FAILURE(serializers->CreateDeserializer(deserializer.OutParam()));
        QVL_RETURN_FAIL_IF_NULL(deserializer);
        Ref<IUserDataContainer> userData = QueryRef<IUserDataContainer>(deserializer.Get());
        QVL_RETURN_NOINTERFACE_IF_NULL(userData);
        userData->SetUserData(CCaseFileFormats::kLoaderKey, static_cast<vk::ICaseFileLoaderInternal*>(this));
        Ref<IObject> object;
        const int status =
            QVLSerializerUtils::DeserializeFromString(text.Get(), deserializer.Get(), "data", object.OutParam());
        userData->SetUserData(CCaseFileFormats::kLoaderKey, nullptr);
        QVL_FORWARD_FAILURE(status);
        Ref<vk::ICaseFile> project = QueryRef<vk::ICaseFile>(object.Get());
        QVL_RETURN_NOINTERFACE_IF_NULL(project);
        QVL_FORWARD_FAILURE(project->SetFileName(path));
        QVL_RETURN_EPOINTER_IF_NULL(out);
        *out = project.Detach();
        return STATUS_OK;
    } catch (const fs::filesystem_error&) {
        return STATUS_FILE_ERROR;
    }
}

int CCaseFileLoader::RegisterData(int id, vk::IData* data)
{
    for (auto& entry : m_numbers) {
        if (entry.first == id) {
            entry.second = data;
            return STATUS_OK;
        }
    }
    m_numbers.emplace_back(id, Ref<vk::IData>(data));
    return STATUS_OK;
}

int CCaseFileLoader::GetDataById(int id, vk::IData** out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    for (auto& entry : m_numbers) {
        if (entry.first == id) {
            *out = entry.second.Get();
            if (*out != nullptr)
                (*out)->AddRef();
            return STATUS_OK;
        }
    }
    return STATUS_FAIL;
}

int CCaseFileLoader::GetProjectFolder(IString** out)
{
    Ref<IStringFactory> strings = GetImport<IStringFactory>("StringFactory");
    QVL_RETURN_FAIL_IF_NULL(strings);
    return strings->CreateString(m_projectFolder.c_str(), out);
}
