// The File menu's file dialog beside Qt's own dialog: a name typed into it
// ends where it ends in Qt's dialog, the default suffix added before the
// name is looked up, and each type chosen lists the names that it lists.
#include "FileMenuDialog.h"
#include "FileMenuFixture.h"
#include "ScratchFolder.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The field a user types names into: the one behind the dialog's "File
// name" label.
QLineEdit* NameFieldOf(const QFileDialog& dialog)
{
    for (QLabel* label : dialog.findChildren<QLabel*>())
        if (label->text() == dialog.labelText(QFileDialog::FileName))
            if (auto* field = qobject_cast<QLineEdit*>(label->buddy()))
                return field;
    return nullptr;
}

QAbstractButton* AcceptButtonOf(const QFileDialog& dialog)
{
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    for (QAbstractButton* button : buttons != nullptr ? buttons->buttons() : QList<QAbstractButton*>())
        if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
            return button;
    return nullptr;
}

// Shows the dialog, new, in `folder` until its list holds the folder's
// entries, as a user sees it before typing. A dialog lists the folder last
// shown by any dialog as it is made, so it is made just before.
bool ShowListed(QFileDialog* dialog, const fs::path& folder)
{
    auto* files = dialog->findChild<QFileSystemModel*>();
    if (files == nullptr)
        return false;
    QEventLoop loop;
    QObject::connect(files, &QFileSystemModel::directoryLoaded, &loop, [&](const QString& path) {
        if (fs::path(path.toStdString()) == folder)
            loop.quit();
    });
    // A guard against a listing that never comes, not a measure.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    dialog->setDirectory(QString::fromStdString(folder.string()));
    dialog->show();
    loop.exec();
    return files->rowCount(files->index(QString::fromStdString(folder.string()))) > 0;
}

struct Typed {
    const char* what;
    QFileDialog::AcceptMode mode;
    const char* suffix;
    const char* text;
    // Where the dialog ends, relative to its folder: "chose NAME", "entered
    // FOLDER" or "stayed in FOLDER".
    const char* outcome;
};

// The name typed key by key and the accept button pressed, as a user does.
std::string Outcome(QFileDialog* dialog, const Typed& typed, const fs::path& folder)
{
    dialog->setAcceptMode(typed.mode);
    dialog->setFileMode(typed.mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog->setDefaultSuffix(typed.suffix);
    if (!ShowListed(dialog, folder))
        return "not listed";
    QLineEdit* field = NameFieldOf(*dialog);
    QAbstractButton* accept = AcceptButtonOf(*dialog);
    if (field == nullptr || accept == nullptr)
        return "no name field";
    field->setFocus();
    QTest::keyClicks(field, typed.text);
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    QTest::mouseClick(accept, Qt::LeftButton);
    const auto relative = [&folder](const QString& path) {
        return fs::path(path.toStdString()).lexically_relative(folder).string();
    };
    if (!dialog->isVisible())
        return dialog->result() == QDialog::Accepted ? "chose " + relative(dialog->selectedFiles().value(0))
                                                     : "rejected";
    const std::string shown = relative(dialog->directory().absolutePath());
    return shown == "." ? "stayed" : "entered " + shown;
}

TEST_F(FileMenu, ATypedNameTakesTheDefaultSuffixBeforeItIsLookedUpAsInQtsDialog)
{
    qvltest::ScratchFolder scratch{"filemenu-typed"};
    const fs::path folder = scratch / "folder";
    for (const char* inside : {"other", "sub folder"})
        fs::create_directories(folder / inside);
    std::ofstream(folder / "other.png") << "not read";
    const Typed table[] = {
        {"a project beside a folder of its name", QFileDialog::AcceptSave, "qvlprj", "other", "chose other.qvlprj"},
        {"a picture beside a folder of its name", QFileDialog::AcceptSave, "png", "sub folder", "chose sub folder.png"},
        {"the same in quotes", QFileDialog::AcceptSave, "png", "\"sub folder\"", "chose sub folder.png"},
        {"a name with its own suffix", QFileDialog::AcceptSave, "png", "photo.jpg", "chose photo.jpg"},
        {"a name in a folder", QFileDialog::AcceptSave, "qvlprj", "sub folder/stone", "chose sub folder/stone.qvlprj"},
        {"a file to open beside a folder of its name", QFileDialog::AcceptOpen, "png", "other", "chose other.png"},
        {"no suffix to add", QFileDialog::AcceptSave, "", "other", "entered other"},
    };
    for (const Typed& typed : table) {
        SCOPED_TRACE(typed.what);
        {
            QFileDialog qts(nullptr, "Qt's dialog");
            qts.setOption(QFileDialog::DontUseNativeDialog);
            EXPECT_EQ(Outcome(&qts, typed, folder), typed.outcome);
        }
        CFileMenuDialog ours(nullptr, "The File menu's dialog");
        EXPECT_EQ(Outcome(&ours, typed, folder), typed.outcome);
    }
}

// The names the dialog's list shows, in its order.
std::vector<std::string> Shown(const QFileDialog& dialog)
{
    std::vector<std::string> names;
    auto* view = dialog.findChild<QAbstractItemView*>("listView");
    const QAbstractItemModel* list = view != nullptr ? view->model() : nullptr;
    for (int row = 0; list != nullptr && row < list->rowCount(view->rootIndex()); ++row)
        names.push_back(list->index(row, 0, view->rootIndex()).data().toString().toStdString());
    return names;
}

// The names the dialog lists in `folder` with each of its types, chosen one
// after the other with the keys on the list of types, as a user does; the
// list is taken once it has been laid out anew for the type.
std::vector<std::vector<std::string>> ShownByType(QFileDialog* dialog, const fs::path& folder)
{
    std::vector<std::vector<std::string>> shown;
    auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
    auto* view = dialog->findChild<QAbstractItemView*>("listView");
    if (types == nullptr || view == nullptr || !ShowListed(dialog, folder))
        return shown;
    shown.push_back(Shown(*dialog));
    types->setFocus();
    for (int type = 1; type < types->count(); ++type) {
        QEventLoop loop;
        QObject::connect(view->model(), &QAbstractItemModel::layoutChanged, &loop, &QEventLoop::quit);
        // A guard against a list that never changes, not a measure.
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        QTest::keyClick(types, Qt::Key_Down);
        loop.exec();
        shown.push_back(Shown(*dialog));
    }
    return shown;
}

TEST_F(FileMenu, EachTypeListsTheNamesThatQtsDialogListsForIt)
{
    qvltest::ScratchFolder scratch{"filemenu-types"};
    const fs::path folder = scratch / "folder";
    for (const char* inside : {"frames.png", "other", "shots.tar.gz"})
        fs::create_directories(folder / inside);
    for (const char* name : {"a.png", "B.PNG", "c.Png", "d.png.txt", "e.tar.gz", "f.gz", "g.tif", "h.tiff", "i.tif~",
                             "j.jpg", "k", "l.", ".png", "m.pn", "n.JPEG", "o.p[n]g", "\xc3\xa4.PNG", "p.KDC",
                             "q.\xe2\x84\xaa"
                             "DC"})
        std::ofstream(folder / name) << "not read";
    const QStringList types = {"Pictures (*.png *.jpg *.jpeg)",
                               "Archives (*.tar.gz)",
                               "Tagged images (*.tif?)",
                               "Pictures and frames (*.png f*)",
                               "Bracketed (*.[pj]*g)",
                               "Camera raw (*.kdc)",
                               "One name (k)",
                               "All files (*)"};
    std::vector<std::vector<std::string>> qtsNames;
    {
        QFileDialog qts(nullptr, "Qt's dialog");
        qts.setOption(QFileDialog::DontUseNativeDialog);
        qts.setNameFilters(types);
        qtsNames = ShownByType(&qts, folder);
    }
    CFileMenuDialog ours(nullptr, "The File menu's dialog");
    ours.setNameFilters(types);
    const std::vector<std::vector<std::string>> oursNames = ShownByType(&ours, folder);
    ASSERT_EQ(qtsNames.size(), size_t(types.size()));
    ASSERT_EQ(oursNames.size(), qtsNames.size());
    for (size_t type = 0; type < qtsNames.size(); ++type) {
        std::vector<std::string> expected = qtsNames[type];
        std::vector<std::string> listed = oursNames[type];
        std::sort(expected.begin(), expected.end());
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(listed, expected) << types[int(type)].toStdString();
    }
    // Qt's dialog tells the names apart: no type lists them all but the last.
    EXPECT_LT(qtsNames.front().size(), qtsNames.back().size());
}

}  // namespace
