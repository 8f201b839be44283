// A file dialog of the File menu: Qt's dialog with the list of a folder of
// any size, where names the user types into the name field are the choice.
#pragma once

#include <QByteArray>
#include <QFileDialog>
#include <QSize>
#include <QString>

class QLineEdit;

class CFileMenuDialog final : public QFileDialog {
public:
    // What a dialog leaves to the next one made for the same item: the type
    // chosen, the names in its field (those of the files chosen in its
    // list, or typed), and how the user laid it out (its size, its view,
    // the folders beside its list).
    struct Kept {
        QString type;
        QString names;
        QSize size;
        QByteArray layout;
    };

    // A dialog that lists `folder` first, or where Qt's dialog starts when
    // it is empty.
    CFileMenuDialog(QWidget* parent, const QString& caption, const QString& filter = QString(),
                    const QString& folder = QString());

    Kept Keep() const;
    // Takes up what an earlier dialog kept, once its types are set.
    void Restore(const Kept& kept);

    // Names the user typed are what an open dialog opens, in the order
    // typed, also those that its list does not show yet; one that is not
    // there is told, and a dialog that opens only files that are there stays
    // open for it.
    void accept() override;

private:
    void TakeText();
    // The files the name field names, with their folders: one name, or
    // several each in quotes ("a.png" "b.png"), relative to the folder shown,
    // each with the default suffix where Qt's dialog adds it.
    QStringList TypedFiles() const;

    QLineEdit* m_nameField = nullptr;
    // The field's last change came from the user's keys, and its text is
    // what they typed rather than what the list or the program put there.
    bool m_edited = false;
    bool m_typed = false;
};
