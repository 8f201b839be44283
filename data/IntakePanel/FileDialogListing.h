// The list of a folder in the File menu's dialogs, for folders of any size.
// Qt's own dialog matches every name of the folder against every pattern of
// its name filter on the window's thread, making each pattern anew for each
// name, and again whenever its views lay the list out: a folder of 100,000
// frames kept the window from answering for a minute, and its file model
// did the same as it took the names gathered and whenever it sorted them.
// Here the dialog's file model holds no patterns and lists every name,
// gathered on its own thread, and a filter of ours with its patterns made
// once shows those that match.
#pragma once

#include <QStringList>

class QFileDialog;

namespace FileDialogListing {

// Gives `dialog` that list, through the dialog's proxy model. A dialog that
// the platform shows in place of Qt's widgets lists its folders itself and is
// left as it is.
void Install(QFileDialog* dialog);

// Makes the files at `paths` that the list shows the dialog's choice in it,
// and nothing else.
void Choose(QFileDialog* dialog, const QStringList& paths);

// Chooses nothing in the list.
void ChooseNone(QFileDialog* dialog);

}  // namespace FileDialogListing
