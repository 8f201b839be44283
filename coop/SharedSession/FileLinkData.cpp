#include "FileLinkData.h"

#include "CoopShared.h"
#include "CoopUtils.h"

#include <qvl/Result.h>
#include <qvl/interfaces/IModifiable.h>
#include <qvl/utils/QVLSerializerFileUtils.h>

#include <QDir>

#include <optional>
#include <QFileInfo>

namespace coop {

namespace {

std::string ToBase64(const QString& text) { return text.toUtf8().toBase64().toStdString(); }

QString FromBase64(const std::string& text)
{
    return QString::fromUtf8(QByteArray::fromBase64(QByteArray::fromStdString(text)));
}

// The text of a member that is present and not empty.
std::optional<std::string> ReadText(qvl::IDeserializer* deserializer, const char* name, int* status)
{
    qvl::Ref<qvl::IString> text;
    *status = deserializer->ReadString(name, text.OutParam());
    if (*status < 0 || !text || TextOf(text.Get()).empty())
        return std::nullopt;
    return TextOf(text.Get());
}

int HandOutString(const std::string& text, qvl::IString** out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    qvl::Ref<qvl::IString> made = MakeString(text);
    QVL_RETURN_FAIL_IF_NULL(made.Get());
    *out = made.Detach();
    return 0;
}

// The part of a file name before its first ".".
QString Stem(const QString& fileName) { return fileName.section('.', 0, 0); }

}  // namespace

// The separate file link.

int CSeparateFileLinkData::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<ISeparateFileLinkData>(ISeparateFileLinkData::IID(), this),
                                qvl::QueryPart<ISeparateFileLinkData>(qvl::IObject::IID(), this),
                                qvl::QueryPart<ISeparateFileLinkData>(qvl::IObjectBase::IID(), this),
                                qvl::QueryPart<qvl::ISerializable>(qvl::ISerializable::IID(), this)});
}

int CSeparateFileLinkData::InitFromFile(const char* path)
{
    QVL_CHECK_PRECOND(path != nullptr);
    const QFileInfo file(QString::fromUtf8(path));
    QVL_RETURN_FAIL_IF(!file.isFile());
    // The whole size: stones' videos run past 4 GiB.
    m_fileSize = coop::GetFileSize(path);
    QVL_RETURN_FAIL_IF(m_fileSize <= 0);
    m_fileName = file.fileName();
    m_fileChecksum = ComputeFileMd5Hex(file.filePath());
    return 0;
}

int CSeparateFileLinkData::Serialize(qvl::ISerializer* serializer)
{
    QVL_CHECK_PRECOND(serializer != nullptr);
    QVL_FORWARD_FAILURE(serializer->WriteString("fileName", ToBase64(m_fileName).c_str()));
    QVL_FORWARD_FAILURE(serializer->WriteString("fileSize", std::to_string(m_fileSize).c_str()));
    if (!m_fileChecksum.isEmpty())
        QVL_FORWARD_FAILURE(serializer->WriteString("fileChecksum", m_fileChecksum.toUtf8().constData()));
    return 0;
}

int CSeparateFileLinkData::Deserialize(qvl::IDeserializer* deserializer)
{
    QVL_CHECK_PRECOND(deserializer != nullptr);
    qvl::Ref<qvl::IString> name;
    QVL_FORWARD_FAILURE(deserializer->ReadString("fileName", name.OutParam()));
    QVL_RETURN_FAIL_IF(!name || name->GetString() == nullptr);
    m_fileName = FromBase64(name->GetString());
    qvl::Ref<qvl::IString> size;
    QVL_FORWARD_FAILURE(deserializer->ReadString("fileSize", size.OutParam()));
    QVL_RETURN_FAIL_IF(!size || size->GetString() == nullptr);
    bool isNumber = false;
    const qulonglong parsed = QString::fromUtf8(size->GetString()).toULongLong(&isNumber, 10);
    // A size past what a signed 64-bit number holds is no size either.
    if (!isNumber || parsed > static_cast<qulonglong>(INT64_MAX)) {
        m_fileSize = 0;
        QVL_RETURN_FAIL_IF(true);
    }
    m_fileSize = static_cast<int64_t>(parsed);
    int status = 0;
    if (std::optional<std::string> checksum = ReadText(deserializer, "fileChecksum", &status))
        m_fileChecksum = QString::fromStdString(*checksum);
    return 0;
}

int CSeparateFileLinkData::GetFormatId(qvl::IString** out)
{
    qvl::Ref<CSeparateFileLinkDataDeserializer> deserializer;
    QVL_FORWARD_FAILURE(CSeparateFileLinkDataDeserializer::GetInstance(&deserializer));
    return deserializer->GetFormatId(out);
}

// The file link.

int CFileLinkData::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<IFileLinkData>(IFileLinkData::IID(), this),
                                qvl::QueryPart<IFileLinkData>(vk::IFileData1::IID(), this),
                                qvl::QueryPart<IFileLinkData>(vk::IFileData::IID(), this),
                                qvl::QueryPart<IFileLinkData>(vk::IData::IID(), this),
                                qvl::QueryPart<IFileLinkData>(qvl::IObject::IID(), this),
                                qvl::QueryPart<IFileLinkData>(qvl::IObjectBase::IID(), this),
                                qvl::QueryPart<qvl::ISerializable>(qvl::ISerializable::IID(), this),
                                qvl::QueryPart<qvl::IUserDataContainer>(qvl::IUserDataContainer::IID(), this)});
}

int CFileLinkData::GetName(qvl::IString** out) { return HandOutString(m_name, out); }

int CFileLinkData::SetName(const char* name)
{
    QVL_RETURN_EPOINTER_IF_NULL(name);
    m_name = name;
    return 0;
}

int CFileLinkData::GetType(qvl::IString** out) { return HandOutString("FileLinkData", out); }

// A link stands for files in a room, not for data that can be played.
int CFileLinkData::GetController(qvl::IObject**) { return qvl::STATUS_NOT_SUPPORTED; }

int CFileLinkData::HasFileName(bool* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = m_hasFileName;
    return 0;
}

int CFileLinkData::GetFileName(qvl::IString** out) { return HandOutString(m_fileName, out); }

int CFileLinkData::SetFileName(const char* path)
{
    QVL_RETURN_EPOINTER_IF_NULL(path);
    m_fileName = path;
    m_hasFileName = true;
    return 0;
}

int CFileLinkData::IsMultiFile(bool* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = false;
    return 0;
}

int CFileLinkData::GetFileNames(qvl::ICollection** out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = nullptr;
    return 0;
}

namespace {

// The texts of a collection of strings, in order; an element that is no
// string fails the whole collection.
int TextsOf(qvl::ICollection* names, std::vector<std::string>* texts)
{
    for (int index = 0; index < names->GetCount(); ++index) {
        qvl::Ref<qvl::IString> name = names->GetItemRef<qvl::IString>(index);
        QVL_RETURN_FAIL_IF_NULL(name.Get());
        texts->push_back(TextOf(name.Get()));
    }
    return 0;
}

}  // namespace

int CFileLinkData::SetSourceData(vk::IFileData* data, const QString& localRoot)
{
    QVL_CHECK_PRECOND(data != nullptr);
    std::unique_lock<std::shared_mutex> hold(m_lock);
    m_source = data;
    // The file paths: all of a multi-file item, or its one file.
    qvl::Ref<qvl::ICollection> names;
    qvl::Ref<vk::IFileData1> multi = qvl::QueryRef<vk::IFileData1>(data);
    bool isMulti = false;
    if (multi && multi->IsMultiFile(&isMulti) >= 0 && isMulti) {
        multi->GetFileNames(names.OutParam());
    } else {
        qvl::Ref<qvl::IString> name;
        data->GetFileName(name.OutParam());
        names = MakeCollection();
        if (names)
            names->Add(name.Get());
    }
    QVL_RETURN_FAIL_IF_NULL(names.Get());
    m_files.clear();
    m_folderFull.clear();
    m_folderRelative.clear();
    std::vector<std::string> paths;
    QVL_FORWARD_FAILURE(TextsOf(names.Get(), &paths));
    QVL_RETURN_FAIL_IF(paths.empty());
    for (const std::string& path : paths) {
        qvl::Ref<CSeparateFileLinkData> entry(new CSeparateFileLinkData);
        QVL_FORWARD_FAILURE(entry->InitFromFile(path.c_str()));
        m_files.emplace_back(static_cast<ISeparateFileLinkData*>(entry.Get()));
        const QString file = QString::fromStdString(path);
        if (m_folderFull.isEmpty() && QFileInfo(file).isFile()) {
            m_folderFull = GetFolderRelativeToDrive(file);
            m_folderRelative = GetFolderRelativeTo(file, localRoot);
        }
    }
    return 0;
}

int CFileLinkData::GetSourceData(vk::IFileData** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = m_source.Lock().Detach();
    return 0;
}

int CFileLinkData::GetFiles(qvl::ICollection** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    std::shared_lock<std::shared_mutex> hold(m_lock);
    qvl::Ref<qvl::ICollection> files = MakeCollection();
    if (files)
        for (const qvl::Ref<ISeparateFileLinkData>& file : m_files)
            files->Add(file.Get());
    *out = files.Detach();
    return 0;
}

QString CFileLinkData::GetFolderFull()
{
    std::shared_lock<std::shared_mutex> hold(m_lock);
    return m_folderFull;
}

QString CFileLinkData::GetFolderRelative()
{
    std::shared_lock<std::shared_mutex> hold(m_lock);
    return m_folderRelative;
}

QString CFileLinkData::GetDefaultFileName()
{
    std::shared_lock<std::shared_mutex> hold(m_lock);
    if (m_files.empty())
        return {};
    QString name = Stem(m_files.front()->GetFileName());
    if (m_files.size() >= 2)
        name += " - " + Stem(m_files.back()->GetFileName());
    return name.isEmpty() ? QString() : name + ".qvlfilelinkdata";
}

int CFileLinkData::Serialize(qvl::ISerializer* serializer)
{
    QVL_CHECK_PRECOND(serializer != nullptr);
    std::shared_lock<std::shared_mutex> hold(m_lock);
    QVL_FORWARD_FAILURE(serializer->BeginArray("files"));
    for (const qvl::Ref<ISeparateFileLinkData>& file : m_files)
        serializer->WriteObjectElement(file.Get());
    QVL_FORWARD_FAILURE(serializer->EndArray());
    if (!m_folderFull.isEmpty())
        serializer->WriteString("folderFull", ToBase64(m_folderFull).c_str());
    if (!m_folderRelative.isEmpty())
        serializer->WriteString("folderRelative", ToBase64(m_folderRelative).c_str());
    return 0;
}

int CFileLinkData::Deserialize(qvl::IDeserializer* deserializer)
{
    QVL_CHECK_PRECOND(deserializer != nullptr);
    std::unique_lock<std::shared_mutex> hold(m_lock);
    m_files.clear();
    m_folderFull.clear();
    m_folderRelative.clear();
    int count = 0;
    QVL_FORWARD_FAILURE(deserializer->BeginArray("files", &count));
    for (int index = 0; index < count; ++index) {
        qvl::Ref<qvl::IObject> element;
        QVL_FORWARD_FAILURE(deserializer->ReadObjectElement(element.OutParam()));
        qvl::Ref<ISeparateFileLinkData> file = qvl::QueryRef<ISeparateFileLinkData>(element.Get());
        QVL_RETURN_FAIL_IF_NULL(file.Get());
        m_files.push_back(file);
    }
    QVL_FORWARD_FAILURE(deserializer->EndArray());
    int status = 0;
    if (std::optional<std::string> folder = ReadText(deserializer, "folderFull", &status))
        m_folderFull = FromBase64(*folder);
    if (std::optional<std::string> folder = ReadText(deserializer, "folderRelative", &status))
        m_folderRelative = FromBase64(*folder);
    return 0;
}

int CFileLinkData::GetFormatId(qvl::IString** out)
{
    qvl::Ref<CFileLinkDataDeserializer> deserializer;
    QVL_FORWARD_FAILURE(CFileLinkDataDeserializer::GetInstance(&deserializer));
    return deserializer->GetFormatId(out);
}

// The deserializers.

int CFileLinkDataDeserializer::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<qvl::IDeserializable>(qvl::IDeserializable::IID(), this),
                                qvl::QueryPart<qvl::IDeserializable>(qvl::IObjectBase::IID(), this),
                                qvl::QueryPart<qvl::IImportsContainer>(qvl::IImportsContainer::IID(), this),
                                qvl::QueryPart<qvl::IImportsContainer>(qvl::IObject::IID(), this)});
}

int CFileLinkDataDeserializer::GetFormatId(qvl::IString** out) { return HandOutString(kFileLinkDataFormat, out); }

int CFileLinkDataDeserializer::Deserialize(qvl::IDeserializer* deserializer, qvl::IObject** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    qvl::Ref<CFileLinkData> link(new CFileLinkData);
    QVL_FORWARD_FAILURE(link->Deserialize(deserializer));
    *out = qvl::Ref<IFileLinkData>(static_cast<IFileLinkData*>(link.Get())).Detach();
    return 0;
}

int CSeparateFileLinkDataDeserializer::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<qvl::IDeserializable>(qvl::IDeserializable::IID(), this),
                                qvl::QueryPart<qvl::IDeserializable>(qvl::IObjectBase::IID(), this),
                                qvl::QueryPart<qvl::IImportsContainer>(qvl::IImportsContainer::IID(), this),
                                qvl::QueryPart<qvl::IImportsContainer>(qvl::IObject::IID(), this)});
}

int CSeparateFileLinkDataDeserializer::GetFormatId(qvl::IString** out)
{
    return HandOutString(kSeparateFileLinkDataFormat, out);
}

int CSeparateFileLinkDataDeserializer::Deserialize(qvl::IDeserializer* deserializer, qvl::IObject** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    qvl::Ref<CSeparateFileLinkData> file(new CSeparateFileLinkData);
    QVL_FORWARD_FAILURE(file->Deserialize(deserializer));
    *out = qvl::Ref<ISeparateFileLinkData>(static_cast<ISeparateFileLinkData*>(file.Get())).Detach();
    return 0;
}

// Folders.

QString GetFolderRelativeToDrive(const QString& path)
{
    const QFileInfo file(path);
    if (!file.exists())
        return {};
    QDir root(file.absolutePath());
    while (!root.isRoot())
        if (!root.cdUp())
            return {};
    return root.relativeFilePath(file.absolutePath());
}

QString GetFolderRelativeTo(const QString& path, const QString& folder)
{
    const QFileInfo file(path);
    if (folder.isEmpty() || !file.exists() || !QFileInfo(folder).isDir())
        return {};
    return QDir(folder).relativeFilePath(file.absolutePath());
}

// Files.

int CFileLinkDataLoaderSaver::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<qvl::IObject>(qvl::IObject::IID(), this),
                                qvl::QueryPart<qvl::IObject>(qvl::IObjectBase::IID(), this)});
}

int CFileLinkDataLoaderSaver::SaveFileLinkData(qvl::ISerializerFactory* serializers, const char* path,
                                               IFileLinkData* data)
{
    QVL_CHECK_PRECOND(serializers != nullptr && path != nullptr && data != nullptr);
    qvl::Ref<qvl::ISerializer> serializer;
    QVL_FORWARD_FAILURE(serializers->CreateSerializer(serializer.OutParam()));
    QVL_FORWARD_FAILURE(QVLSerializerFileUtils::SaveToFile(serializer.Get(), data, path));
    return data->SetFileName(path);
}

int CFileLinkDataLoaderSaver::LoadFileLinkData(qvl::ISerializerFactory* serializers, qvl::IStringFactory* strings,
                                               const char* path, IFileLinkData** out)
{
    QVL_CHECK_PRECOND(serializers != nullptr && path != nullptr);
    qvl::Ref<qvl::IDeserializer> deserializer;
    QVL_FORWARD_FAILURE(serializers->CreateDeserializer(deserializer.OutParam()));
    qvl::Ref<qvl::IObject> object;
    QVL_FORWARD_FAILURE(QVLSerializerFileUtils::LoadFromFile(deserializer.Get(), strings, path, object.OutParam()));
    qvl::Ref<vk::IFileData> data = qvl::QueryRef<vk::IFileData>(object.Get());
    QVL_RETURN_EPOINTER_IF_NULL(data.Get());
    data->SetName(QFileInfo(QString::fromUtf8(path)).canonicalFilePath().toUtf8().constData());
    data->SetFileName(path);
    if (qvl::Ref<qvl::IModifiable> modifiable = qvl::QueryRef<qvl::IModifiable>(object.Get()))
        modifiable->SetModified(false);
    qvl::Ref<IFileLinkData> link = qvl::QueryRef<IFileLinkData>(object.Get());
    QVL_RETURN_FAIL_IF_NULL(link.Get());
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = link.Detach();
    return 0;
}

}  // namespace coop
