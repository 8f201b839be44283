#include "FileMenuDialog.h"

#include "FileDialogListing.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>

namespace {

// The field the user types names into, found as the user finds it: by the
// label the dialog shows in front of it.
QLineEdit* NameField(const QFileDialog* dialog)
{
    const QString label = dialog->labelText(QFileDialog::FileName);
    for (QLabel* candidate : dialog->findChildren<QLabel*>())
        if (candidate->text() == label)
            if (auto* field = qobject_cast<QLineEdit*>(candidate->buddy()))
                return field;
    return nullptr;
}

}  // namespace

CFileMenuDialog::CFileMenuDialog(QWidget* parent, const QString& caption, const QString& filter, const QString& folder)
    : QFileDialog(parent, caption, folder, filter)
{
    FileDialogListing::Install(this);
    m_nameField = NameField(this);
    if (m_nameField == nullptr)
        return;
    // A key's change is told as an edit first, then as a change; the change
    // reaches this dialog after its own handler of the typed text.
    connect(m_nameField, &QLineEdit::textEdited, this, [this] { m_edited = true; });
    connect(m_nameField, &QLineEdit::textChanged, this, [this] { TakeText(); });
}

// Qt's dialog chooses the typed names in its list itself, but behind a
// filter between the list and its file model it turns the rows it chose
// before off at every key, so that several names typed in quotes ended with
// some of them chosen: after it, the rows chosen are those of the names
// typed, as the dialog means them to be.
void CFileMenuDialog::TakeText()
{
    m_typed = m_edited;
    m_edited = false;
    const QString text = m_nameField->text();
    if (m_typed && !text.startsWith("//") && !text.startsWith('\\'))
        FileDialogListing::Choose(this, TypedFiles());
}

CFileMenuDialog::Kept CFileMenuDialog::Keep() const
{
    return {selectedNameFilter(), m_nameField != nullptr ? m_nameField->text() : QString(), size(), saveState()};
}

void CFileMenuDialog::Restore(const Kept& kept)
{
    if (!kept.layout.isEmpty())
        restoreState(kept.layout);
    if (kept.size.isValid())
        resize(kept.size);
    if (nameFilters().contains(kept.type))
        selectNameFilter(kept.type);
    if (m_nameField != nullptr && !kept.names.isEmpty())
        m_nameField->setText(kept.names);
}

QStringList CFileMenuDialog::TypedFiles() const
{
    if (m_nameField == nullptr)
        return {};
    const QString text = m_nameField->text();
    QStringList names;
    if (!text.contains('"')) {
        names << text;
    } else {
        const QStringList pieces = text.split('"');
        for (int i = 1; i < pieces.size(); i += 2)
            names << pieces.at(i);
    }
    const QDir folder = directory();
    const QString suffix = defaultSuffix();
    QStringList paths;
    for (QString name : names) {
        if (name.trimmed().isEmpty())
            continue;
        if (name == "~" || name.startsWith("~/"))
            name = QDir::homePath() + name.mid(1);
        // Qt's dialog adds its default suffix to a name without one before
        // it looks the name up, so that "other" beside a folder "other"
        // names the file "other.qvlprj"; a name that is a folder as the
        // dialog takes it (a whole path, or one from the program's own
        // folder) is left as it is, and opens the folder.
        if (!suffix.isEmpty() && !name.contains('.') && !QFileInfo(name).isDir())
            name += '.' + suffix;
        paths << QDir::cleanPath(folder.absoluteFilePath(name));
    }
    return paths;
}

void CFileMenuDialog::accept()
{
    if (m_typed && acceptMode() == AcceptOpen && fileMode() != Directory && fileMode() != DirectoryOnly) {
        // A folder chosen is entered, as the dialog does.
        bool folder = false;
        for (const QString& file : selectedFiles())
            folder = folder || QFileInfo(file).isDir();
        // With nothing chosen in its list the dialog takes the names from
        // the field, whether its list shows them yet or not, in the order
        // typed: one that is not there is told, by the dialog where it
        // opens only files that are there, or by what opens it.
        if (!folder && !TypedFiles().isEmpty())
            FileDialogListing::ChooseNone(this);
    }
    QFileDialog::accept();
}
