// The local folders dialog: the folders of this station in which room files
// are looked for before they are downloaded.
#pragma once

#include "SelectFolderListModel.h"

#include <QDialog>
#include <QPointer>

#include <set>

class QListView;

namespace coop {

class CSelectFolderListDialog : public QDialog {
    Q_OBJECT
public:
    CSelectFolderListDialog(const QString& info, bool highlight, const QString& startFolder, QWidget* parent);

    void SetFolders(const std::set<QString>& folders);
    std::set<QString> GetFolders() const;
    QString GetFolderText() const;

    // The directory picker; tests answer in its place.
    using FolderPicker = QString (*)(QWidget* parent, const QString& startFolder);
    void SetFolderPicker(FolderPicker picker) { m_picker = picker; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private slots:
    void on_btnAdd_clicked();
    void on_btnRemove_clicked();

private:
    QListView* m_list;
    QPointer<MySelectFolderListDialogModel> m_model;
    QString m_startFolder;
    FolderPicker m_picker;
};

}  // namespace coop
