/*
 * Saves a link to a file and loads it back through the serializer factory among the plug-in's
 * imports. Both directions end by giving the link the path it was written to or read from, because
 * the serialized form does not hold it.
 */
#include "FileLinkData.h"

#include "CooperativeClientFactory.h"

#include <qvl/Result.h>
#include <qvl/interfaces/IModifiable.h>
#include <qvl/utils/QVLSerializerFileUtils.h>

#include <QFileInfo>

namespace coop {

int CFileLinkDataLoaderSaver::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<qvl::IObject>(qvl::IObject::IID(), this),
                                qvl::QueryPart<qvl::IObject>(qvl::IObjectBase::IID(), this)});
}

namespace {

// The plug-in's imports, as the client library's records compiled into this
// module hold them.
template <class I>
qvl::Ref<I> PluginImport(const char* property)
{
    return CCooperativeClientFactory::GetImport<I>(property);
}

}  // namespace

int CFileLinkDataLoaderSaver::SaveFileLinkData(const char* path, IFileLinkData* data)
{
    const qvl::Ref<qvl::ISerializerFactory> serializers = PluginImport<qvl::ISerializerFactory>("SerializerFactory");
    QVL_CHECK_PRECOND(serializers && path != nullptr && data != nullptr);
    qvl::Ref<qvl::ISerializer> serializer;
    QVL_FORWARD_FAILURE(serializers->CreateSerializer(serializer.OutParam()));
    QVL_FORWARD_FAILURE(QVLSerializerFileUtils::SaveToFile(serializer.Get(), data, path));
    // Reached only after the file was written, so a failed save leaves the link's previous file
    // name in place.
    return data->SetFileName(path);
}

int CFileLinkDataLoaderSaver::LoadFileLinkData(const char* path, IFileLinkData** out)
{
    const qvl::Ref<qvl::ISerializerFactory> serializers = PluginImport<qvl::ISerializerFactory>("SerializerFactory");
    const qvl::Ref<qvl::IStringFactory> strings = PluginImport<qvl::IStringFactory>("StringFactory");
    QVL_CHECK_PRECOND(serializers && path != nullptr);
    qvl::Ref<qvl::IDeserializer> deserializer;
    QVL_FORWARD_FAILURE(serializers->CreateDeserializer(deserializer.OutParam()));
    qvl::Ref<qvl::IObject> object;
    QVL_FORWARD_FAILURE(
        QVLSerializerFileUtils::LoadFromFile(deserializer.Get(), strings.Get(), path, object.OutParam()));
    qvl::Ref<vk::IFileData> data = qvl::QueryRef<vk::IFileData>(object.Get());
    QVL_RETURN_EPOINTER_IF_NULL(data.Get());
    // The name becomes the absolute path with symbolic links resolved, while the file name keeps
    // the path exactly as the caller gave it.
    data->SetName(QFileInfo(QString::fromUtf8(path)).canonicalFilePath().toUtf8().constData());
    data->SetFileName(path);
    // Done after the two setters, so that a change they may have recorded does not count as an
    // edit. Objects without IModifiable skip it.
    if (qvl::Ref<qvl::IModifiable> modifiable = qvl::QueryRef<qvl::IModifiable>(object.Get()))
        modifiable->SetModified(false);
    // The document decides which object is made, so other file data can come out of it; only a
    // real link is handed on.
    qvl::Ref<IFileLinkData> link = qvl::QueryRef<IFileLinkData>(object.Get());
    QVL_RETURN_FAIL_IF_NULL(link.Get());
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = link.Detach();
    return 0;
}

}  // namespace coop
