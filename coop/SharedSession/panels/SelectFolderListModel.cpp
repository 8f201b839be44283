/*
 * Keeps the folders in a sorted set whose order gives the rows, and resets the model around each
 * change. Adding a folder compares it with the listed ones by path prefix, so that it does not end
 * up beside its own parent or subfolder.
 */
#include "SelectFolderListModel.h"

#include <algorithm>
#include <iterator>

namespace coop {

namespace {

QString WithClosingSlash(const QString& folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

}  // namespace

bool IsSameOrInsideFolder(const QString& folder, const QString& other)
{
    return WithClosingSlash(folder).startsWith(WithClosingSlash(other), Qt::CaseSensitive);
}

int MySelectFolderListDialogModel::rowCount(const QModelIndex&) const { return static_cast<int>(m_folders.size()); }

QVariant MySelectFolderListDialogModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || index.row() < 0 || index.row() >= rowCount())
        return QVariant();
    return *std::next(m_folders.begin(), index.row());
}

bool MySelectFolderListDialogModel::AddFolder(const QString& folder)
{
    // Every pick rebuilds the views and clears their selection, even one
    // that changes nothing.
    beginResetModel();
    const QString added = WithClosingSlash(folder);
    const bool covered = std::any_of(m_folders.begin(), m_folders.end(),
                                     [&](const QString& listed) { return IsSameOrInsideFolder(added, listed); });
    // With "/a/b/" and "/c/" listed, adding "/a" removes "/a/b/" and leaves "/a/" and "/c/";
    // adding "/c/d" then changes nothing.
    if (!covered) {
        for (auto it = m_folders.begin(); it != m_folders.end();)
            it = IsSameOrInsideFolder(*it, added) ? m_folders.erase(it) : std::next(it);
        m_folders.insert(added);
        m_lastAdded = added;
    }
    endResetModel();
    return true;
}

void MySelectFolderListDialogModel::SetFolders(const std::set<QString>& folders)
{
    // The set is taken as given, without AddFolder's closing slash and nesting steps.
    beginResetModel();
    m_folders = folders;
    endResetModel();
}

void MySelectFolderListDialogModel::RemoveFolder(const QString& folder)
{
    beginResetModel();
    // Matches the exact stored text, closing slash included.
    m_folders.erase(folder);
    endResetModel();
}

}  // namespace coop
