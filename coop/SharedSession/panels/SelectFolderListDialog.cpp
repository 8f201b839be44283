/*
 * Lets the user put together a set of folders, which the caller can seed beforehand and read
 * afterwards. The list view shows a model owned by the dialog, and both buttons and the Delete key
 * change the folders through that model. Adding goes through a replaceable picker function, which
 * starts from the folder picked last. OK and Cancel only set the dialog's result: the edited set
 * can be read after either, so a caller must look at the result to honour a cancel.
 */
#include "SelectFolderListDialog.h"

#include "FormStyle.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace coop {

namespace {

// The form's texts are translated in the form's own name.
QString Tr(const char* text) { return QCoreApplication::translate("CSelectFolderListDialog", text); }

QString PickExistingFolder(QWidget* parent, const QString& startFolder)
{
    return QFileDialog::getExistingDirectory(parent, Tr("Select existing directory"), startFolder,
                                             QFileDialog::ShowDirsOnly);
}

}  // namespace

CSelectFolderListDialog::CSelectFolderListDialog(const QString& info, bool highlight, const QString& startFolder,
                                                 QWidget* parent)
    : QDialog(parent), m_picker(&PickExistingFolder)
{
    setObjectName(QStringLiteral("CSelectFolderListDialog"));
    setWindowTitle(Tr("Select folders"));
    resize(679, 409);
    setSizeGripEnabled(true);
    setModal(true);
    auto* column = Margined(new QVBoxLayout(this), "verticalLayout");
    QFrame* infoFrame = RaisedFrame("frame", this);
    auto* infoColumn = Margined(new QVBoxLayout(infoFrame), "verticalLayout_2");
    auto* customInfo = new QLabel(infoFrame);
    customInfo->setObjectName(QStringLiteral("labelCustomInfo"));
    customInfo->setWordWrap(true);
    auto* fixedInfo =
        new QLabel(Tr("Select folders by clicking on \"Add...\" button. Folders are searched recursively."), infoFrame);
    fixedInfo->setObjectName(QStringLiteral("labelInfo"));
    infoColumn->addWidget(customInfo);
    infoColumn->addWidget(fixedInfo);
    column->addWidget(infoFrame);
    QFrame* listFrame = RaisedFrame("frame_2", this);
    auto* row = Margined(new QHBoxLayout(listFrame), "horizontalLayout");
    m_list = new QListView(listFrame);
    m_list->setObjectName(QStringLiteral("listDirs"));
    m_list->setSelectionMode(QAbstractItemView::MultiSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    row->addWidget(m_list);
    auto* side = new QVBoxLayout();
    side->setObjectName(QStringLiteral("verticalLayout_4"));
    side->setSpacing(6);
    auto* add = new QPushButton(Tr("Add..."), listFrame);
    add->setObjectName(QStringLiteral("btnAdd"));
    auto* remove = new QPushButton(Tr("Remove"), listFrame);
    remove->setObjectName(QStringLiteral("btnRemove"));
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, listFrame);
    box->setObjectName(QStringLiteral("buttonBox"));
    box->setOrientation(Qt::Vertical);
    box->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    side->addWidget(add);
    side->addWidget(remove);
    side->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    side->addWidget(box);
    row->addLayout(side);
    column->addWidget(listFrame);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Ties btnAdd and btnRemove to on_btnAdd_clicked and on_btnRemove_clicked by object name. It
    // must come after the buttons are created and named, and a rename on one side only would leave
    // a button dead with no compile error.
    QMetaObject::connectSlotsByName(this);
    setMaximumWidth(700);

    customInfo->setText(info);
    // The sheet also reaches the labels inside the frame; the text colour is set along with the
    // background so that it stays legible on yellow under a dark palette.
    if (highlight)
        infoFrame->setStyleSheet(QStringLiteral("background-color:yellow;color:black"));
    m_model = new MySelectFolderListDialogModel(this);
    m_list->setModel(m_model);
    m_startFolder = startFolder.isEmpty() ? QDir::currentPath() : startFolder;
}

void CSelectFolderListDialog::SetFolders(const std::set<QString>& folders) { m_model->SetFolders(folders); }
std::set<QString> CSelectFolderListDialog::GetFolders() const { return m_model->Folders(); }
// The folder last inserted by AddFolder, with its closing slash; removing it from the list does
// not clear this text.
QString CSelectFolderListDialog::GetFolderText() const { return m_model->LastAddedFolder(); }

void CSelectFolderListDialog::keyPressEvent(QKeyEvent* event)
{
    // Delete arrives here only when the focused child has not used it; other keys go on to
    // QDialog, which handles Escape and Enter.
    if (event->key() == Qt::Key_Delete)
        return on_btnRemove_clicked();
    QDialog::keyPressEvent(event);
}

void CSelectFolderListDialog::on_btnAdd_clicked()
{
    const QString picked = m_picker(this, m_startFolder);
    // A cancelled picker gives an empty path, which leaves both the list and the start folder as
    // they were.
    if (picked.isEmpty())
        return;
    m_model->AddFolder(picked);
    m_startFolder = picked;
}

void CSelectFolderListDialog::on_btnRemove_clicked()
{
    // The folder names are copied out before anything is removed, because each removal resets the
    // model and voids the selection and its indexes. With "/a/" and "/b/" chosen, removing "/a/"
    // moves "/b/" from row 1 to row 0, but its name still finds it.
    std::set<QString> chosen;
    for (const QModelIndex& index : m_list->selectionModel()->selectedRows(0))
        chosen.insert(index.data(Qt::DisplayRole).toString());
    for (const QString& folder : chosen)
        m_model->RemoveFolder(folder);
}

}  // namespace coop
