#include "CaseFileSaver.h"

#include "CaseFileFormats.h"

#include <qvl/interfaces/IUserDataContainer.h>
#include <qvl/utils/FileSystem.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
std::string CCaseFileSaver::WriteTarget(const std::string& path)
{
    // A chain of links is followed to its end, which may not exist yet.
    fs::path target = fs::absolute(path);
    struct stat linkInfo;
    for (int hops = 0; hops < 40 && lstat(target.c_str(), &linkInfo) == 0 && S_ISLNK(linkInfo.st_mode); ++hops) {
        std::error_code error;
        const fs::path next = fs::read_symlink(target, error);
        if (error)
            return path;
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    std::error_code error;
    const fs::path resolved = fs::weakly_canonical(target, error);
    return error ? path : resolved.string();
}

// Temporary files of an earlier save that never finished (the program was
// killed between writing and renaming) go before the next one of the same
// file. Only our own names: "." + file name + "." + six mkstemp characters.
void CCaseFileSaver::RemoveStaleTemporaries(const fs::path& target)
{
    const std::string prefix = "." + target.filename().string() + ".";
    std::error_code error;
    for (fs::directory_iterator it(target.parent_path(), error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        bool ours = true;
        for (size_t i = prefix.size(); i < name.size(); ++i)
            ours = ours && std::isalnum(static_cast<unsigned char>(name[i]));
        struct stat info;
        if (ours && lstat(it->path().c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid())
            unlink(it->path().c_str());
    }
}

int CCaseFileSaver::WriteText(const std::string& path, const std::string& text)
{
    const std::string destination = WriteTarget(path);
    const fs::path target(destination);
    RemoveStaleTemporaries(target);
    std::string temp = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = mkstemp(&temp[0]);
    if (fd < 0)
        return STATUS_FILE_ERROR;
    bool ok = true;
    size_t written = 0;
    while (ok && written < text.size()) {
        const ssize_t n = write(fd, text.data() + written, text.size() - written);
        if (n <= 0)
            ok = false;
        else
            written += static_cast<size_t>(n);
    }
    ok = ok && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    // The new file keeps the permissions of the one it replaces; a first
    // save gets those of any new document.
    ok = ok && chmod(temp.c_str(), FileSystem::ModeForWriting(destination)) == 0;
    ok = ok && std::rename(temp.c_str(), destination.c_str()) == 0;
    if (!ok) {
        std::remove(temp.c_str());
        return STATUS_FILE_ERROR;
    }
    return STATUS_OK;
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
