#include "LocalStorage.h"

#include "CoopShared.h"
#include "CoopUtils.h"
#include "panels/SelectFolderListDialog.h"

#include <qvl/Result.h>
#include <qvl/utils/QVLSerializerUtils.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>

namespace coop {

namespace {

const QRegularExpression kSeparators(QStringLiteral("[/\\\\]"));

// The rest after the first separator, its white space simplified; empty
// when there is none.
QString StripFirstPathComponent(const QString& sub)
{
    const int at = sub.indexOf(kSeparators);
    return at < 0 ? QString() : sub.mid(at + 1).simplified();
}

}  // namespace

bool IsSafeLinkName(const QString& name) { return IsPlainName(name.toStdString()); }

bool IsSafeLinkFolder(const QString& folder)
{
    for (const QString& part : folder.split(kSeparators))
        if (part.trimmed() == QLatin1String(".."))
            return false;
    return !folder.contains(QChar(0));
}

bool IsSameFile(const LinkedFileEntry& entry, const QString& candidate)
{
    const QFileInfo info(candidate);
    if (!info.isFile() || info.size() != entry.fileSize)
        return false;
    return entry.checksum.isEmpty() || ComputeFileMd5Hex(candidate) == entry.checksum;
}

QString FindLinkedFile(const QStringList& roots, const QString& folderFull, const LinkedFileEntry& entry)
{
    if (!IsSafeLinkName(entry.fileName) || !IsSafeLinkFolder(folderFull))
        return QString();
    QStringList existing;
    for (const QString& root : roots)
        if (!root.isEmpty() && QFileInfo(root).isDir())
            existing << QDir(root).absolutePath();

    for (const QString& root : existing)
        for (QString sub = folderFull.trimmed(); !sub.isEmpty(); sub = StripFirstPathComponent(sub)) {
            const QString candidate = QDir::cleanPath(root + "/" + sub + "/" + entry.fileName);
            if (IsPathBelow(root, candidate) && IsSameFile(entry, candidate))
                return candidate;
        }

    for (const QString& root : existing) {
        QDirIterator walk(root, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (walk.hasNext()) {
            const QString path = walk.next();
            if (walk.fileName().compare(entry.fileName, Qt::CaseInsensitive) == 0 && IsSameFile(entry, path))
                return path;
        }
    }
    return QString();
}

CLocalStorage::CLocalStorage(LocalStorageParts parts) : m_parts(std::move(parts)) {}

int CLocalStorage::LoadLocalFolders()
{
    m_folders.clear();
    QVL_RETURN_FAIL_IF_NULL(m_parts.settings.Get());
    qvl::Ref<qvl::IString> text;
    if (m_parts.settings->GetString(kLocalFoldersKey, text.OutParam(), 0) < 0 || !text)
        return 0;
    QVL_RETURN_FAIL_IF_NULL(m_parts.serializers.Get());
    qvl::Ref<qvl::IObject> object;
    QVL_FORWARD_FAILURE(
        QVLSerializerUtils::DeserializeFromString(text.Get(), m_parts.serializers.Get(), "obj", object.OutParam()));
    qvl::Ref<qvl::ICollection> stored = qvl::QueryRef<qvl::ICollection>(object.Get());
    QVL_RETURN_FAIL_IF_NULL(stored.Get());
    QStringList folders;
    for (int index = 0; index < stored->GetCount(); ++index) {
        qvl::Ref<qvl::IVariant> variant = stored->GetItemRef<qvl::IVariant>(index);
        qvl::Ref<qvl::IString> folder;
        QVL_RETURN_FAIL_IF(!variant || variant->GetString(folder.OutParam()) < 0 || !folder);
        folders.append(QString::fromStdString(TextOf(folder.Get())));
    }
    m_folders = folders;
    return 0;
}

int CLocalStorage::SaveLocalFolders()
{
    QVL_RETURN_FAIL_IF_NULL(m_parts.settings.Get());
    QVL_RETURN_FAIL_IF(!m_parts.serializers || !m_parts.collections || !m_parts.variants);
    qvl::Ref<qvl::ICollection> stored;
    QVL_FORWARD_FAILURE(m_parts.collections->CreateCollection(stored.OutParam()));
    QVL_RETURN_FAIL_IF_NULL(stored.Get());
    for (const QString& folder : m_folders) {
        qvl::Ref<qvl::IVariant> variant;
        QVL_FORWARD_FAILURE(m_parts.variants->CreateString(folder.toUtf8().constData(), variant.OutParam()));
        QVL_RETURN_FAIL_IF_NULL(variant.Get());
        QVL_FORWARD_FAILURE(stored->Add(variant.Get()));
    }
    qvl::Ref<qvl::IString> text;
    QVL_FORWARD_FAILURE(
        QVLSerializerUtils::SerializeToString(stored.Get(), m_parts.serializers.Get(), "obj", text.OutParam()));
    QVL_RETURN_FAIL_IF_NULL(text.Get());
    QVL_FORWARD_FAILURE(m_parts.settings->SetString(kLocalFoldersKey, TextOf(text.Get()).c_str()));
    return 0;
}

int CLocalStorage::SetLocalFolders(const std::set<QString>& folders)
{
    m_folders = QStringList(folders.begin(), folders.end());
    m_folders.removeAll(QString());
    return SaveLocalFolders();
}

int CLocalStorage::EditLocalFolders(const QString& message, bool highlight, bool* cancelled, QWidget* parent)
{
    QString start;
    qvl::Ref<qvl::IString> last;
    if (m_parts.intake && m_parts.intake->GetLastFolder(last.OutParam()) >= 0 && last)
        start = QString::fromStdString(TextOf(last.Get()));
    if (start.isEmpty() && !m_folders.isEmpty())
        start = m_folders.last();
    std::set<QString> shown(m_folders.begin(), m_folders.end());
    shown.erase(QString());
    CSelectFolderListDialog dialog(message, highlight, start, parent);
    dialog.SetFolders(shown);
    if (dialog.exec() != QDialog::Accepted) {
        if (cancelled != nullptr)
            *cancelled = true;
        return 0;
    }
    const QString browsed = dialog.GetFolderText();
    if (m_parts.intake && !browsed.isEmpty())
        m_parts.intake->SetLastFolder(browsed.toUtf8().constData());
    SetLocalFolders(dialog.GetFolders());
    if (cancelled != nullptr)
        *cancelled = false;
    return 0;
}

}  // namespace coop
