/*
 * Loads a markup file into a data item and answers for the loader's interfaces. LoadData reads the
 * file up to a size limit, has the raw text checked, and only then lets the deserializer build
 * objects from it. The serializer and string factories come from the imports, which must be set
 * before a load. A step that fails ends the load with its own status, before the caller's pointer
 * is written.
 */
#include "2DContourLoader.h"

#include "MarkupDocumentCheck.h"

#include <qvl/interfaces/ISerializer.h>
#include <qvl/utils/FileSystem.h>
#include <qvl/utils/QVLSerializerUtils.h>
#include <vk/IData.h>

#include <cerrno>
#include <cstring>

using namespace qvl;

// IObject, IObjectBase and both loader versions share the IDataLoader3 part, so a query for the
// root object gives the same pointer whichever interface it starts from.
int C2DContourLoader::QueryInterface(const char* id, void** out)
{
    return QueryFromTable(
        id, out,
        {QueryPart<vk::IDataLoader3>(vk::IDataLoader3::IID(), this),
         QueryPart<vk::IDataLoader3>(vk::IDataLoader2::IID(), this), QueryPart<vk::IDataLoader3>(IObject::IID(), this),
         QueryPart<vk::IDataLoader3>(IObjectBase::IID(), this),
         QueryPart<IImportsContainer>(IImportsContainer::IID(), this), QueryPart<IQVLPlugin>(IQVLPlugin::IID(), this),
         QueryPart<IQVLPlugin>(IConstQVLPlugin::IID(), this)});
}

// On success the caller receives one reference of its own and must release it.
int C2DContourLoader::LoadData(const char* path, vk::IData** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(path);
    Ref<ISerializerFactory> serializers = GetImport<ISerializerFactory>("SerializerFactory");
    QVL_RETURN_FAIL_IF_NULL(serializers);
    Ref<IStringFactory> strings = GetImport<IStringFactory>("StringFactory");
    QVL_RETURN_FAIL_IF_NULL(strings);
    Ref<IDeserializer> deserializer;
    QVL_FORWARD_FAILURE(serializers->CreateDeserializer(deserializer.OutParam()));
    QVL_RETURN_FAIL_IF_NULL(deserializer);

    // Only a regular file, never waiting on a FIFO or reading a device.
    const MarkupLimits limits;
    std::string content;
    if (!FileSystem::ReadRegularFile(path, content, limits.bytes)) {
        // Copied at once, because the logging that follows may change errno. The value tells a
        // file over the limit and one that is not regular from an ordinary read error.
        const int error = errno;
        if (error == EFBIG)
            QVL_LOG_ERROR(C2DContourLoader)
                << "The file \"" << path << "\" is larger than a markup may be (" << limits.bytes << " bytes).";
        else if (error == EINVAL)
            QVL_LOG_ERROR(C2DContourLoader) << "The markup file \"" << path << "\" is not a regular file.";
        else
            QVL_LOG_ERROR(C2DContourLoader)
                << "The markup file \"" << path << "\" cannot be read: " << std::strerror(error) << ".";
        return STATUS_FILE_ERROR;
    }
    std::string reason;
    bool notReadable = false;
    // Must stay ahead of the deserializer, which creates objects by the format names it finds in
    // the text.
    if (!MarkupDocumentCheck::NamesOnlyMarkup(content, limits, &reason, &notReadable)) {
        QVL_LOG_ERROR(C2DContourLoader) << "The file \"" << path << "\" is no markup file: " << reason << ".";
        // A text that the serializer's reader refuses answers the reader's
        // failure; the rest is no markup that the reader may build.
        QVL_RETURN_FAIL_IF(notReadable);
        return STATUS_NULL_POINTER;
    }
    Ref<IString> text;
    QVL_FORWARD_FAILURE(strings->CreateString(content.c_str(), text.OutParam()));
    // Drops the raw text before parsing, so a large file is not held here as well; from now on
    // only the string object is used.
    content = std::string();
    Ref<IObject> object;
    QVL_FORWARD_FAILURE(
        QVLSerializerUtils::DeserializeFromString(text.Get(), deserializer.Get(), "data", object.OutParam()));
    // An object that is not file data gives an empty reference and ends the load here.
    Ref<vk::IFileData> data = QueryRef<vk::IFileData>(object.Get());
    QVL_RETURN_EPOINTER_IF_NULL(data);
    // The name and path come from the file just opened and replace whatever the document had
    // stored.
    data->SetName(FileSystem::GetFileName(path).c_str());
    data->SetFileName(path);
    if (out == nullptr)
        return STATUS_NULL_POINTER;
    *out = Ref<vk::IData>(static_cast<vk::IData*>(data.Get())).Detach();
    return STATUS_OK;
}
