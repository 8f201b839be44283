#include "2DContourSaver.h"

#include <qvl/interfaces/ISerializer.h>
#include <vk/IData.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

using namespace qvl;
namespace fs = std::filesystem;

int C2DContourSaver::QueryInterface(const char* id, void** out)
{
    return QueryFromTable(
        id, out,
        {QueryPart<vk::IDataSaver>(vk::IDataSaver::IID(), this), QueryPart<vk::IDataSaver>(IObject::IID(), this),
         QueryPart<vk::IDataSaver>(IObjectBase::IID(), this),
         QueryPart<IImportsContainer>(IImportsContainer::IID(), this), QueryPart<IQVLPlugin>(IQVLPlugin::IID(), this),
         QueryPart<IQVLPlugin>(IConstQVLPlugin::IID(), this)});
}

int C2DContourSaver::ReplaceFile(const std::string& path, const std::string& text)
{
    std::error_code error;
    fs::path target(path);
    if (fs::is_symlink(target, error)) {
        const fs::path resolved = fs::weakly_canonical(target, error);
        if (!error)
            target = resolved;
    }
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::string temporary = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(&temporary[0]);
    if (fd < 0)
        return STATUS_FILE_ERROR;
    bool ok = true;
    for (size_t written = 0; ok && written < text.size();) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        ok = n > 0;
        written += ok ? static_cast<size_t>(n) : 0;
    }
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    // The new file keeps the permissions of the one it replaces; a new one
    // gets those of any new document (mkstemp made it private).
    struct stat existing;
    mode_t mode = 0;
    if (::stat(target.c_str(), &existing) == 0) {
        mode = existing.st_mode & 07777;
    } else {
        mode = ::umask(0);
        ::umask(mode);
        mode = 0666 & ~mode;
    }
    ok = ok && ::chmod(temporary.c_str(), mode) == 0;
    ok = ok && std::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok) {
        std::remove(temporary.c_str());
        return STATUS_FILE_ERROR;
    }
    return STATUS_OK;
}

int C2DContourSaver::SaveData(const char* path, vk::IData* data)
{
    QVL_RETURN_EPOINTER_IF_NULL(path);
    QVL_RETURN_EPOINTER_IF_NULL(data);
    Ref<ISerializerFactory> serializers = GetImport<ISerializerFactory>("SerializerFactory");
    QVL_RETURN_FAIL_IF_NULL(serializers);
    Ref<ISerializer> serializer;
    QVL_FORWARD_FAILURE(serializers->CreateSerializer(serializer.OutParam()));
    QVL_RETURN_FAIL_IF_NULL(serializer);
    if (Ref<ICompessableSerializer> envelope = QueryRef<ICompessableSerializer>(serializer.Get()))
        envelope->SetCompressed(false);
    Ref<IStringSerializer> document = QueryRef<IStringSerializer>(serializer.Get());
    QVL_RETURN_EPOINTER_IF_NULL(document);
    QVL_FORWARD_FAILURE(document->BeginDocument());
    QVL_FORWARD_FAILURE(serializer->WriteObject("data", data));
    QVL_FORWARD_FAILURE(document->Finish());
    Ref<IString> text;
    QVL_FORWARD_FAILURE(document->GetString(text.OutParam()));
    QVL_RETURN_FAIL_IF_NULL(text);
    const int result = ReplaceFile(path, text->GetString() != nullptr ? text->GetString() : "");
    if (result < 0)
        QVL_LOG_ERROR(C2DContourSaver) << "Cannot write the markup file \"" << path << "\".";
    return result;
}
