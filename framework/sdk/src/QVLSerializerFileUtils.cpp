#include <qvl/utils/QVLSerializerFileUtils.h>
#include <qvl/utils/FileSystem.h>
#include <qvl/utils/QVLSerializerUtils.h>

#include <fstream>

namespace {
// Check lines name the unit, as they always have.
const char* const kSource = "QVLSerializerFileUtils";
}  // namespace

namespace QVLSerializerFileUtils {

using namespace qvl;

int SaveToFile(ISerializer* serializer, IObject* object, const char* path)
{
    QVL_CHECK_PRECOND_AT(object != nullptr && path != nullptr, kSource, __LINE__);
    if (Ref<ICompessableSerializer> compressible = QueryRef<ICompessableSerializer>(serializer))
        compressible->SetCompressed(false);
    Ref<IStringSerializer> document = QueryRef<IStringSerializer>(serializer);
    QVL_RETURN_EPOINTER_IF_NULL_AT(document, kSource, __LINE__);
    QVL_FORWARD_FAILURE_AT(document->BeginDocument(), kSource, __LINE__);
    QVL_FORWARD_FAILURE_AT(serializer->WriteObject("data", object), kSource, __LINE__);
    QVL_FORWARD_FAILURE_AT(document->Finish(), kSource, __LINE__);
    Ref<IString> text;
    document->GetString(text.OutParam());
    // Opened only now, so a failed write never leaves a half document behind.
    std::ofstream file(path, std::ios::out | std::ios::trunc);
    if (!file)
        return STATUS_FILE_ERROR;
    if (text && text->GetString() != nullptr)
        file << text->GetString();
    file.close();
    return file ? STATUS_OK : STATUS_FILE_ERROR;
}

int LoadFromFile(IDeserializer* deserializer, IStringFactory* strings, const char* path, IObject** out)
{
    QVL_CHECK_PRECOND_AT(deserializer != nullptr && strings != nullptr && path != nullptr && out != nullptr, kSource,
                         __LINE__);
    // A FIFO would hold the caller for good and a device would be read
    // without end: only a regular file is read, and no more than the cap.
    std::string content;
    if (!FileSystem::ReadRegularFile(path, content, kMaxFileBytes))
        return STATUS_FILE_ERROR;
    Ref<IString> text;
    strings->CreateString(content.c_str(), text.OutParam());
    return QVLSerializerUtils::DeserializeFromString(text.Get(), deserializer, "data", out);
}

}  // namespace QVLSerializerFileUtils
