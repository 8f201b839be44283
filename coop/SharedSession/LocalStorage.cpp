#include "LocalStorage.h"

#include "CoopUtils.h"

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

}  // namespace coop
