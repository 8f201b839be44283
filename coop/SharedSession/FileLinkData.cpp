/*
 * Builds a link from a data item, keeps it in memory, and writes and reads its serialized form.
 * SetSourceData fills the entries and the two folder texts from the item's paths; Serialize writes
 * them, and CFileLinkDataDeserializer makes an empty link and has it read them back. Entries and
 * folders are shared state under m_lock: readers take it shared, while SetSourceData and
 * Deserialize take it exclusively because they clear and refill. The link's own name and file name
 * are not serialized, so whoever loads a link sets them afterwards.
 */
#include "FileLinkData.h"

#include "CoopShared.h"
#include "CoopUtils.h"

#include <qvl/Result.h>

#include <QDir>
#include <QFileInfo>

namespace coop {

namespace filelink {

// The result is plain ASCII whatever letters the text has: "a/b" becomes "YS9i".
std::string ToBase64(const QString& text) { return text.toUtf8().toBase64().toStdString(); }

QString FromBase64(const std::string& text)
{
    // The decoder's default mode skips characters outside the base64 alphabet instead of failing,
    // so no error comes back from here.
    return QString::fromUtf8(QByteArray::fromBase64(QByteArray::fromStdString(text)));
}

// The text of a member that is present and not empty.
std::optional<std::string> ReadText(qvl::IDeserializer* deserializer, const char* name, int* status)
{
    qvl::Ref<qvl::IString> text;
    *status = deserializer->ReadString(name, text.OutParam());
    // A failed read, a null string and an empty one all give nullopt; only status tells the first
    // from the other two.
    if (*status < 0 || !text || TextOf(text.Get()).empty())
        return std::nullopt;
    return TextOf(text.Get());
}

int HandOutString(const std::string& text, qvl::IString** out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    // Detach passes the new string's reference to the caller, who must release it; if no string
    // can be made, out is not written.
    qvl::Ref<qvl::IString> made = MakeString(text);
    QVL_RETURN_FAIL_IF_NULL(made.Get());
    *out = made.Detach();
    return 0;
}

// The part of a file name before its first ".".
QString Stem(const QString& fileName) { return fileName.section('.', 0, 0); }

}  // namespace filelink

using namespace filelink;

// The file link.

int CFileLinkData::QueryInterface(const char* id, void** out)
{
    // The data interfaces, IObject and IObjectBase are all answered through the IFileLinkData
    // part, so asking for the base gives the same pointer whichever part is asked.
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
    // This is the path of the link document itself, not of a linked file; CFileLinkDataLoaderSaver
    // sets it after saving and loading. Even an empty path makes HasFileName answer true from then
    // on.
    m_fileName = path;
    m_hasFileName = true;
    return 0;
}

// False even for a link with several entries: those are reached through GetFiles, and GetFileNames
// accordingly succeeds with a null collection.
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
    // An item that lacks IFileData1, fails the question or answers false is treated as a single
    // file.
    if (multi && multi->IsMultiFile(&isMulti) >= 0 && isMulti) {
        multi->GetFileNames(names.OutParam());
    } else {
        // An item without a file name gives no paths at all.
        qvl::Ref<qvl::IString> name;
        if (data->GetFileName(name.OutParam()) >= 0 && name) {
            names = MakeCollection();
            if (names)
                names->Add(name.Get());
        }
    }
    // The old entries are dropped only once there is a collection of paths. A failure after the
    // clearing leaves the link empty or partly filled, so the status must be checked before the
    // link is used.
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
        // The first path that is an existing file decides both folders, and later files in other
        // folders do not change them. For /Stones/2020/a.mp4 with the local root /Stones, the full
        // folder is "Stones/2020" and the relative one "2020".
        if (m_folderFull.isEmpty() && QFileInfo(file).isFile()) {
            m_folderFull = GetFolderRelativeToDrive(file);
            m_folderRelative = GetFolderRelativeTo(file, localRoot);
        }
    }
    return 0;
}

int CFileLinkData::GetSourceData(vk::IFileData** out)
{
    // Succeeds with a null item when the weak reference has nothing left to lock; otherwise the
    // caller receives a reference of its own.
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = m_source.Lock().Detach();
    return 0;
}

int CFileLinkData::GetFiles(qvl::ICollection** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    std::shared_lock<std::shared_mutex> hold(m_lock);
    // The caller gets a new collection and can walk it without the lock, but the entries in it are
    // the link's own objects. If no collection can be made, out is null and the status still 0, so
    // callers test both.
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
    // Joins the stems of the first and last entries: "a.left.mp4" and "b.mp4" give "a -
    // b.qvlfilelinkdata". One entry gives its stem alone, and a single name starting with a dot
    // has an empty stem and so gives no default name.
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
    // Empty folders are left out, which Deserialize reads back as empty.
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
    // Cleared first, so that reading into a link already in use replaces its content instead of
    // adding to it.
    m_files.clear();
    m_folderFull.clear();
    m_folderRelative.clear();
    int count = 0;
    QVL_FORWARD_FAILURE(deserializer->BeginArray("files", &count));
    for (int index = 0; index < count; ++index) {
        qvl::Ref<qvl::IObject> element;
        QVL_FORWARD_FAILURE(deserializer->ReadObjectElement(element.OutParam()));
        // An element of another type fails the whole read, so m_files holds no null entries for
        // the other methods to trip over.
        qvl::Ref<ISeparateFileLinkData> file = qvl::QueryRef<ISeparateFileLinkData>(element.Get());
        QVL_RETURN_FAIL_IF_NULL(file.Get());
        m_files.push_back(file);
    }
    QVL_FORWARD_FAILURE(deserializer->EndArray());
    int status = 0;
    // Both folders are optional: the status is not looked at, and a missing member leaves the text
    // empty.
    if (std::optional<std::string> folder = ReadText(deserializer, "folderFull", &status))
        m_folderFull = FromBase64(*folder);
    if (std::optional<std::string> folder = ReadText(deserializer, "folderRelative", &status))
        m_folderRelative = FromBase64(*folder);
    return 0;
}

int CFileLinkData::GetFormatId(qvl::IString** out)
{
    qvl::Ref<CFileLinkDataDeserializer> deserializer;
    // Asking the deserializer keeps the format id of written links equal to the one they are read
    // by.
    QVL_FORWARD_FAILURE(CFileLinkDataDeserializer::GetInstance(&deserializer));
    return deserializer->GetFormatId(out);
}

// Its deserializer.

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
    // On failure the half-read link is released with its Ref and out stays unwritten.
    QVL_FORWARD_FAILURE(link->Deserialize(deserializer));
    *out = qvl::Ref<IFileLinkData>(static_cast<IFileLinkData*>(link.Get())).Detach();
    return 0;
}

// Folders.

QString GetFolderRelativeToDrive(const QString& path)
{
    const QFileInfo file(path);
    if (!file.exists())
        return {};
    // Climbs from the file's folder to the root: D:/Stones/2020, D:/Stones, D:/. The text relative
    // to that is "Stones/2020", without the drive letter, so it can be tried below any other
    // folder.
    QDir root(file.absolutePath());
    while (!root.isRoot())
        if (!root.cdUp())
            return {};
    return root.relativeFilePath(file.absolutePath());
}

QString GetFolderRelativeTo(const QString& path, const QString& folder)
{
    const QFileInfo file(path);
    // An empty folder must be refused here, since QDir would take it for the current directory.
    // For /media/x/a.mp4 and the folder /media/y the result is "../x".
    if (folder.isEmpty() || !file.exists() || !QFileInfo(folder).isDir())
        return {};
    return QDir(folder).relativeFilePath(file.absolutePath());
}

}  // namespace coop
