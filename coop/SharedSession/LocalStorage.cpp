/*
 * Keeps the user's list of local folders and finds the files of a link in them. The list is loaded
 * from and saved to the settings as string variants, but held in m_folders as plain strings; the
 * dialog replaces it through SetLocalFolders, which also saves it. LoadData runs each entry of a
 * link through FindFile and FindLinkedFile, first by the link's folder and then by name alone, and
 * loads the item only when every file was found. The list's order is the search order.
 */
#include "LocalStorage.h"

#include "CoopShared.h"
#include "SharedSession.h"
#include "CoopUtils.h"
#include "panels/SelectFolderListDialog.h"

#include <qvl/Result.h>
#include <qvl/helpers/Logger.h>
#include <qvl/interfaces/IString.h>
#include <vk/client/ApplicationParts.h>
#include <qvl/utils/QVLSerializerUtils.h>

#include <QDir>
#include <QDirIterator>
#include <QMainWindow>
#include <QFileInfo>
#include <QRegularExpression>

namespace coop {

namespace {

// Both kinds of slash separate on every platform, so a folder text with backslashes is taken apart
// like one with forward slashes.
const QRegularExpression kSeparators(QStringLiteral("[/\\\\]"));

// The rest after the first separator, its white space simplified; empty
// when there is none.
QString StripFirstPathComponent(const QString& sub)
{
    const int at = sub.indexOf(kSeparators);
    // "Stones/2020" gives "2020", and that gives an empty text, which ends the loop in
    // FindBelowLinkFolder.
    return at < 0 ? QString() : sub.mid(at + 1).simplified();
}

}  // namespace

bool IsSafeLinkName(const QString& name) { return IsPlainName(name.toStdString()); }

bool IsSafeLinkFolder(const QString& folder)
{
    // Compares whole components, trimmed: "a/../b" is refused, while "a..b" is an ordinary folder
    // name. An empty folder passes, and FindLinkedFile then searches by name only.
    for (const QString& part : folder.split(kSeparators))
        if (part.trimmed() == QLatin1String(".."))
            return false;
    return !folder.contains(QChar(0));
}

bool IsSameFile(const LinkedFileEntry& entry, const QString& candidate)
{
    const QFileInfo info(candidate);
    // The cheap size test comes first, so that a checksum, which needs the whole file read, is
    // computed only for files of the right size. An entry whose size is still -1 matches nothing.
    if (!info.isFile() || info.size() != entry.fileSize)
        return false;
    // Without a checksum in the entry, the equal size is enough.
    return entry.checksum.isEmpty() || ComputeFileMd5Hex(candidate) == entry.checksum;
}

namespace {

// Phase one: the link's folder below each root, then with its leading
// components stripped one by one.
QString FindBelowLinkFolder(const QStringList& roots, const QString& folderFull, const LinkedFileEntry& entry)
{
    // For the root /media, the folder "Stones/2020" and the file a.mp4 it tries
    // /media/Stones/2020/a.mp4, then /media/2020/a.mp4. All forms are tried below one root before
    // the next root. The root itself is not tried, as the loop ends with an empty folder; the
    // recursive search covers it.
    for (const QString& root : roots)
        for (QString sub = folderFull; !sub.isEmpty(); sub = StripFirstPathComponent(sub)) {
            const QString candidate = QDir::cleanPath(root + "/" + sub + "/" + entry.fileName);
            // Tested on the cleaned path, in which "." steps and doubled slashes are already gone.
            if (IsPathBelow(root, candidate) && IsSameFile(entry, candidate))
                return candidate;
        }
    return QString();
}

// Phase two: a walk of each root for files of the entry's name, compared
// literally without regard to letter case; hidden files are left out.
QString SearchFileRecursively(const QStringList& roots, const LinkedFileEntry& entry)
{
    for (const QString& root : roots) {
        // Folders that are symbolic links are not entered, as the iterator is not told to follow
        // them; this also keeps the walk from running in circles.
        QDirIterator walk(root, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (walk.hasNext()) {
            const QString path = walk.next();
            // The name is compared before IsSameFile, so files of other names are never opened for
            // a checksum. The first match ends the search.
            if (walk.fileName().compare(entry.fileName, Qt::CaseInsensitive) == 0 && IsSameFile(entry, path))
                return path;
        }
    }
    return QString();
}

// The local folders that exist, as absolute paths, in list order.
QStringList GetExistingLocalRoots(const QStringList& folders)
{
    QStringList existing;
    for (const QString& root : folders)
        if (!root.isEmpty() && QFileInfo(root).isDir())
            existing << QDir(root).absolutePath();
    return existing;
}

// Whether the existing file lies in the existing folder or below it, both
// with their links resolved; compared exactly.
bool IsPathInsideFolder(const QString& folder, const QString& path)
{
    if (folder.isEmpty() || path.isEmpty() || !QFileInfo(path).exists() || !QFileInfo(folder).isDir())
        return false;
    const QString base = QFileInfo(folder).canonicalFilePath();
    // Climbs folder by folder and compares whole paths, so that /media/ab does not count as inside
    // /media/a. For /media/x/a.mp4 and the folder /media it compares /media/x, then /media, and
    // stops with true.
    QDir step = QFileInfo(QFileInfo(path).canonicalFilePath()).dir();
    for (;;) {
        if (step.absolutePath() == base)
            return true;
        // Ends the climb at the root, or where a parent cannot be entered.
        if (step.isRoot() || !step.cdUp())
            return false;
    }
}

}  // namespace

QString FindLinkedFile(const QStringList& roots, const QString& folderFull, const LinkedFileEntry& entry,
                       const std::function<void(const QString& line)>& log)
{
    // The folder and the name come from another station: one that would
    // step out of the local folders is not looked for at all.
    if (!IsSafeLinkName(entry.fileName) || !IsSafeLinkFolder(folderFull))
        return QString();
    // Folders missing at the moment, such as those of an unplugged drive, are skipped for this
    // search but stay in the user's list.
    const QStringList existing = GetExistingLocalRoots(roots);
    if (!folderFull.isEmpty()) {
        if (log)
            log("Try to search files using folder subpath relative to drive: '" + folderFull + "'");
        const QString found = FindBelowLinkFolder(existing, folderFull, entry);
        if (!found.isEmpty())
            return found;
    }
    if (log)
        log("Try to search file using only fileName: '" + entry.fileName + "'");
    return SearchFileRecursively(existing, entry);
}

// A null collection gives an empty list, so a storage without folders simply finds nothing.
QStringList FolderTexts(qvl::ICollection* folders)
{
    QStringList texts;
    for (int index = 0; folders != nullptr && index < folders->GetCount(); ++index)
        texts << QString::fromStdString(TextOf(folders->GetItemRef<qvl::IString>(index).Get()));
    return texts;
}

CLocalStorage::CLocalStorage(LocalStorageParts parts) : m_parts(std::move(parts))
{
    // Without a collection factory m_folders stays null: loading and setting the folders then
    // fail, and searches have no roots.
    QVL_ASSERT_AND_RETURN_IF_NULL(m_parts.collections.Get());
    qvl::Ref<qvl::ICollection> made;
    m_parts.collections->CreateCollection(made.OutParam());
    m_folders = qvl::QueryRef<qvl::ICollection2>(made.Get());
    QVL_ASSERT_AND_RETURN_IF_NULL(m_folders.Get());
}

int CLocalStorage::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<ILocalStorage>(ILocalStorage::IID(), this),
                                qvl::QueryPart<ILocalStorage>(qvl::IObject::IID(), this),
                                qvl::QueryPart<ILocalStorage>(qvl::IObjectBase::IID(), this)});
}

namespace {

// A new collection holding the string of each string variant, in order;
// null when an element is no string variant or cannot be added.
qvl::Ref<qvl::ICollection2> FromStringVariants(qvl::ICollectionFactory* collections, qvl::ICollection* variants)
{
    qvl::Ref<qvl::ICollection> made;
    if (variants == nullptr || collections == nullptr || collections->CreateCollection(made.OutParam()) < 0)
        return {};
    // The collection is returned only when complete; one bad element gives null, so no caller can
    // take a shortened list for the whole one.
    qvl::Ref<qvl::ICollection2> strings = qvl::QueryRef<qvl::ICollection2>(made.Get());
    for (int index = 0; strings && index < variants->GetCount(); ++index) {
        qvl::Ref<qvl::IVariant> variant = variants->GetItemRef<qvl::IVariant>(index);
        qvl::Ref<qvl::IString> text;
        if (!variant || variant->GetString(text.OutParam()) < 0 || !text || strings->Add(text.Get()) < 0)
            return {};
    }
    return strings;
}

// A new collection of string variants, one per folder text in order; null
// when an element is missing or a variant cannot be made or added.
qvl::Ref<qvl::ICollection> ToStringVariants(qvl::ICollectionFactory* collections, qvl::IVariantFactory* variants,
                                            qvl::ICollection* folders)
{
    qvl::Ref<qvl::ICollection> made;
    if (folders == nullptr || collections == nullptr || variants == nullptr ||
        collections->CreateCollection(made.OutParam()) < 0 || !made)
        return {};
    for (int index = 0; index < folders->GetCount(); ++index) {
        qvl::Ref<qvl::IString> folder = folders->GetItemRef<qvl::IString>(index);
        qvl::Ref<qvl::IVariant> variant;
        if (!folder || variants->CreateString(folder.Get(), variant.OutParam()) < 0 || !variant ||
            made->Add(variant.Get()) < 0)
            return {};
    }
    return made;
}

}  // namespace

int CLocalStorage::LoadLocalFolders()
{
    QVL_RETURN_FAIL_IF_NULL(m_folders.Get());
    // The list is emptied before anything is read, so after any later failure it is empty rather
    // than outdated.
    QVL_FORWARD_FAILURE(m_folders->Clear());
    QVL_RETURN_FAIL_IF_NULL(m_parts.settings.Get());
    qvl::Ref<qvl::IString> text;
    // No stored setting is the normal state before the first save and counts as success with an
    // empty list.
    if (m_parts.settings->GetString(kLocalFoldersKey, text.OutParam(), 0) < 0 || !text)
        return 0;
    qvl::Ref<qvl::IObject> object;
    QVL_FORWARD_FAILURE(
        QVLSerializerUtils::DeserializeFromString(text.Get(), m_parts.serializers.Get(), "obj", object.OutParam()));
    // The stored variants become plain texts in a new list; an element that
    // is not a text leaves the (cleared) list in place.
    const qvl::Ref<qvl::ICollection2> folders =
        FromStringVariants(m_parts.collections.Get(), qvl::QueryRef<qvl::ICollection2>(object.Get()).Get());
    QVL_RETURN_FAIL_IF_NULL(folders.Get());
    m_folders = folders;
    return 0;
}

int CLocalStorage::SaveLocalFolders()
{
    QVL_RETURN_FAIL_IF_NULL(m_parts.settings.Get());
    // The folders are stored as variants because LoadLocalFolders accepts nothing else; the key
    // and the name "obj" must also stay the same in both methods.
    const qvl::Ref<qvl::ICollection> stored =
        ToStringVariants(m_parts.collections.Get(), m_parts.variants.Get(), m_folders.Get());
    QVL_RETURN_FAIL_IF_NULL(stored.Get());
    qvl::Ref<qvl::IString> text;
    QVL_FORWARD_FAILURE(
        QVLSerializerUtils::SerializeToString(stored.Get(), m_parts.serializers.Get(), "obj", text.OutParam()));
    QVL_RETURN_FAIL_IF_NULL(text.Get());
    QVL_FORWARD_FAILURE(m_parts.settings->SetString(kLocalFoldersKey, TextOf(text.Get()).c_str()));
    return 0;
}

int CLocalStorage::SetLocalFolders(const std::set<QString>& folders)
{
    QVL_RETURN_FAIL_IF(!m_folders || !m_parts.strings);
    QVL_FORWARD_FAILURE(m_folders->Clear());
    // The set brings the folders sorted and without duplicates, so this order, not the one they
    // were entered in, becomes the search order.
    for (const QString& folder : folders) {
        if (folder.isEmpty())
            continue;
        qvl::Ref<qvl::IString> text = m_parts.strings->CreateString(folder.toUtf8().constData());
        QVL_RETURN_FAIL_IF_NULL(text.Get());
        QVL_FORWARD_FAILURE(m_folders->Add(text.Get()));
    }
    // Saving comes last, so the new list is already in use when the settings refuse it; the
    // returned status is then that of the save.
    return SaveLocalFolders();
}

int CLocalStorage::EditLocalFolders(const QString& message, bool highlight, bool* cancelled)
{
    return EditLocalFoldersOver(vk::MainWindowOf(m_parts.application.Get()), message, highlight, cancelled);
}

int CLocalStorage::EditLocalFoldersOver(QWidget* parent, const QString& message, bool highlight, bool* cancelled)
{
    const QStringList current = FolderTexts(m_folders.Get());
    QString start;
    qvl::Ref<qvl::IString> last;
    if (m_parts.intake && m_parts.intake->GetLastFolder(last.OutParam()) >= 0 && last)
        start = QString::fromStdString(TextOf(last.Get()));
    // The dialog starts in the folder last used by the intake, or else in the last folder of the
    // list; with neither, the start is empty.
    if (start.isEmpty() && !current.isEmpty())
        start = current.last();
    std::set<QString> shown(current.begin(), current.end());
    shown.erase(QString());
    CSelectFolderListDialog dialog(message, highlight, start, parent);
    dialog.SetFolders(shown);
    // Cancelling is reported through cancelled, not the status, and changes neither the folder
    // list nor the remembered folder.
    if (dialog.exec() != QDialog::Accepted) {
        if (cancelled != nullptr)
            *cancelled = true;
        return 0;
    }
    const QString browsed = dialog.GetFolderText();
    if (m_parts.intake && !browsed.isEmpty())
        m_parts.intake->SetLastFolder(browsed.toUtf8().constData());
    // A folder list that cannot be saved stays in use for this run.
    SetLocalFolders(dialog.GetFolders());
    if (cancelled != nullptr)
        *cancelled = false;
    return 0;
}

bool CLocalStorage::IsInLocalFolders(qvl::IObject* data, QString& folder)
{
    qvl::Ref<vk::IFileData> file = qvl::QueryRef<vk::IFileData>(data);
    if (!file)
        return false;
    // For data that is no file data the method has already returned and folder keeps its old
    // value; from here on it is empty unless a match is found.
    folder.clear();
    qvl::Ref<qvl::IString> name;
    if (file->GetFileName(name.OutParam()) < 0 || !name)
        return false;
    const QString path = QString::fromStdString(TextOf(name.Get()));
    if (path.isEmpty())
        return false;
    // The first folder in list order wins, and it is returned as it stands in the list, not with
    // its links resolved. With /media before /media/x, a file in /media/x gives /media.
    for (const QString& local : FolderTexts(m_folders.Get()))
        if (IsPathInsideFolder(local, path)) {
            folder = local;
            return true;
        }
    return false;
}

int CLocalStorage::FindFile(IFileLinkData* link, ISeparateFileLinkData* entry, QString& path)
{
    QVL_CHECK_PRECOND(link != nullptr && entry != nullptr);
    // A file that is not found is no error: path comes back empty and the status is still 0, which
    // LoadData relies on.
    path = FindLinkedFile(
        FolderTexts(m_folders.Get()), link->GetFolderFull(),
        {entry->GetFileName(), entry->GetFileSize(), entry->GetFileChecksum()}, [](const QString& line) {
            QVL_LOG_AS(CSharedSession, ::qvl::LOG_TRACE, "CLocalStorage::FindFile") << line.toStdString();
        });
    return 0;
}

int CLocalStorage::LoadData(IFileLinkData* link, vk::IData** data, qvl::ICollection** notFound)
{
    QVL_CHECK_PRECOND(link != nullptr && data != nullptr && notFound != nullptr);
    *data = nullptr;
    QVL_RETURN_FAIL_IF_NULL(m_parts.collections.Get());
    qvl::Ref<qvl::ICollection> missing;
    QVL_FORWARD_FAILURE(m_parts.collections->CreateCollection(missing.OutParam()));
    QVL_RETURN_FAIL_IF_NULL(missing.Get());
    std::vector<std::string> foundPaths;
    qvl::Ref<qvl::ICollection> entries;
    QVL_FORWARD_FAILURE(link->GetFiles(entries.OutParam()));
    // A link without entries fails here; otherwise nothing would be missing and an item would be
    // loaded from no files.
    QVL_RETURN_FAIL_IF(!entries || entries->GetCount() == 0);
    for (int index = 0; index < entries->GetCount(); ++index) {
        qvl::Ref<ISeparateFileLinkData> entry = entries->GetItemRef<ISeparateFileLinkData>(index);
        QVL_RETURN_FAIL_IF_NULL(entry.Get());
        QString path;
        QVL_FORWARD_FAILURE(FindFile(link, entry.Get(), path));
        const QString name = entry->GetFileName();
        if (!path.isEmpty()) {
            QVL_LOG_AS(CSharedSession, ::qvl::LOG_TRACE, "CLocalStorage::LoadData")
                << ("File '" + name + "' is found in the local storage: " + path).toStdString();
            foundPaths.push_back(path.toUtf8().toStdString());
        } else {
            QVL_LOG_AS(CSharedSession, ::qvl::LOG_TRACE, "CLocalStorage::LoadData")
                << ("File '" + name + "' is not found in the local storage").toStdString();
            // The loop goes on after a missing file, so that notFound names all of them at once
            // and not just the first.
            QVL_FORWARD_FAILURE(missing->Add(entry.Get()));
        }
    }
    // Counted before Detach, which leaves missing without its collection.
    const bool allFound = missing->GetCount() == 0;
    *notFound = missing.Detach();
    // Success with a null item means that files are missing; callers must look at data or notFound
    // and not at the status alone.
    if (!allFound)
        return 0;
    QVL_RETURN_FAIL_IF(!m_parts.loadFiles);
    // All paths go over in one call, in the order of the link's entries.
    return m_parts.loadFiles(foundPaths, data);
}

}  // namespace coop
