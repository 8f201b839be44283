#include "2DContourSaver.h"

#include <qvl/interfaces/ISerializer.h>
#include <qvl/utils/FileSystem.h>
#include <vk/IData.h>

using namespace qvl;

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
    return FileSystem::ReplaceFile(path, text) == FileSystem::ReplaceResult::Replaced ? STATUS_OK : STATUS_FILE_ERROR;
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
