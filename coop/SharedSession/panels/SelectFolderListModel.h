// The folders of the local folders dialog: an ordered set kept free of
// folders nested in one another.
#pragma once

#include <QAbstractListModel>

#include <set>

namespace coop {

// True when the folder is the other one or lies below it, comparing whole
// path components: "/data2" does not lie inside "/data".
bool IsSameOrInsideFolder(const QString& folder, const QString& other);

class MySelectFolderListDialogModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // Adds the folder with a closing "/"; a folder already covered changes
    // nothing, and folders inside the new one give way to it. Resets the
    // model either way. Always true.
    bool AddFolder(const QString& folder);
    void SetFolders(const std::set<QString>& folders);
    const std::set<QString>& Folders() const { return m_folders; }
    void RemoveFolder(const QString& folder);
    QString LastAddedFolder() const { return m_lastAdded; }

private:
    std::set<QString> m_folders;
    QString m_lastAdded;
};

}  // namespace coop
