// The list of a folder in the File menu's dialogs, for folders of any size.
// Qt's own dialog matches every name of the folder against every pattern of
// its name filter on the window's thread, making each pattern anew for each
// name, and again whenever its views lay the list out: a folder of 100,000
// frames kept the window from answering for a minute. Here the dialog's file
// model lists every name, gathered on its own thread, and a filter of ours
// with its patterns made once shows those that match.
#pragma once

class QFileDialog;

namespace FileDialogListing {

// Gives `dialog` that list. A dialog that the platform shows in place of
// Qt's widgets lists its folders itself and is left as it is.
void Install(QFileDialog* dialog);

}  // namespace FileDialogListing
