// The cooperative dock panel's forms as the user meets them: what each form
// accepts and refuses, and in which words; the local folders kept free of
// nested folders; the room files list lines.
#include "QtApplication.h"
#include "panels/CoopPanel.h"
#include "panels/CreateRoomDialog.h"
#include "panels/FormStyle.h"
#include "panels/GridSeparatorsDelegate.h"
#include "panels/NotifUserData.h"
#include "panels/PasswordRestoreDialog.h"
#include "panels/SelectFolderListDialog.h"
#include "panels/SettingsDialog.h"
#include "panels/SignInDialog.h"
#include "panels/SignUpDialog.h"

#include <ContextTranslator.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSlider>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QXmlStreamReader>

using namespace coop;

namespace {

// Finds a descendant by its object name and class, so renaming a widget in a form breaks the tests
// that name it here. A miss is recorded under that name as a non-fatal failure and the null
// pointer is still handed back.
template <class T>
T* Child(QWidget* form, const char* name)
{
    T* child = form->findChild<T*>(QLatin1String(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

// Sets the whole text at once instead of sending key presses, so the field needs neither focus nor
// a visible form, and what it held before is replaced.
void Type(QWidget* form, const char* name, const QString& text) { Child<QLineEdit>(form, name)->setText(text); }

QString LabelText(QWidget* form, const char* name) { return Child<QLabel>(form, name)->text(); }

}  // namespace

// The box is modal over its parent, shows the title and the text without an
// icon and with the one OK button, and the call returns only once the user
// closed it.
TEST(MessageBox, IsModalAndReturnsOnlyOnceClosed)
{
    // Qt allows no widget before the application object exists, so this comes first in each test
    // that builds one.
    sstest::EnsureApplication();
    QWidget window;
    window.show();
    // Set only after the blocking call. The timer's handler copies it while the box is up, and a
    // true value there would mean that the call had not waited.
    bool returned = false;
    // Where the test expects a particular value, the default is a different one: not modal, a
    // warning icon, returned too early. A handler that failed to fill the record could not pass by
    // accident.
    struct Seen {
        bool modal = false;
        QMessageBox::Icon icon = QMessageBox::Warning;
        QString title, text;
        QList<QAbstractButton*> buttons;
        bool returnedWhileShown = true;
    } seen;
    // The timer keeps firing, so this flag limits the reading and the click to one turn.
    bool answered = false;
    QTimer answer;
    // Runs inside the box's own event loop, the only code of the test that can act while
    // ShowMessageBox blocks. The box is looked up among the window's children, so it also has to
    // be parented to the window given.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        for (QMessageBox* box : window.findChildren<QMessageBox*>())
            if (box->isVisible() && !answered) {
                answered = true;
                // Either sign is enough: the box's own modal flag, or its being the application's
                // active modal widget.
                seen.modal = box->isModal() || QApplication::activeModalWidget() == box;
                seen.icon = box->icon();
                seen.title = box->windowTitle();
                seen.text = box->text();
                seen.buttons = box->buttons();
                seen.returnedWhileShown = returned;
                // The click ends the box's loop and lets the call return, so everything to be
                // checked has been copied out before it.
                QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
            }
    });
    // Started before the blocking call, since nothing after that call runs until the box is
    // closed. It repeats because the box may not be visible yet at the first turn.
    answer.start(10);
    ShowMessageBox(&window, QStringLiteral("Error"), QStringLiteral("Invalid email address"));
    returned = true;
    // Stops here if no box was ever met, as the values below would then be mere defaults.
    ASSERT_TRUE(answered);
    EXPECT_FALSE(seen.returnedWhileShown);
    EXPECT_TRUE(seen.modal);
    EXPECT_EQ(seen.icon, QMessageBox::NoIcon);
    EXPECT_EQ(seen.title, "Error");
    EXPECT_EQ(seen.text, "Invalid email address");
    EXPECT_EQ(seen.buttons.size(), 1);
    // Closed, the box is gone.
    EXPECT_TRUE(window.findChildren<QMessageBox*>().isEmpty());
}

// The boxes of one sender come one at a time, each as the user reads and
// closes it: a message that comes while one is up waits its turn behind it
// and none takes an earlier one's place. Alike messages are counted in the
// first, a server's texts past ten waiting only counted, the program's own
// always shown; what follows a message runs once its box is closed, before
// the next one shows; and a box whose window goes takes the rest with it.
TEST(SingleMessageBox, ShowsTheMessagesThatComeWhileItIsUpInTurn)
{
    sstest::EnsureApplication();
    const QString failed = QStringLiteral("Connection failed. Please, try again later");
    const QString wrong = QStringLiteral("Wrong token!");
    using Log = std::vector<std::string>;
    // A log holds the boxes read and the follow-ups run in one sequence, so a single comparison
    // also checks how the two interleave.
    const struct {
        const char* name;
        // Done while the first box is up, over its window.
        std::function<void(SingleMessageBox&, QWidget*, Log&)> meanwhile;
        // Each box as read: title, text and what it tells below them; and
        // what ran after the boxes.
        Log seen;
    } cases[] = {
        {"the program's own messages",
         [&](SingleMessageBox& boxes, QWidget* window, Log&) {
             // The box that is up already says the failed text, so that repeat is counted in it.
             // The second "Wrong token!" is counted in the waiting one, while the same text titled
             // "Warning" is a message of its own. Four calls thus leave two boxes waiting, and the
             // first tells of one repeat and two to follow.
             boxes.Show(window, "Error", wrong);
             boxes.Show(window, "Error", failed);
             boxes.Show(window, "Error", wrong);
             boxes.Show(window, "Warning", wrong);
         },
         {"Error|Connection failed. Please, try again later|"
          "This message came once more. / 2 more messages follow.",
          "after the first", "Error|Wrong token!|This message came once more. / One more message follows.",
          "Warning|Wrong token!|", "returned"}},
        {"a server's texts",
         [&](SingleMessageBox& boxes, QWidget* window, Log&) {
             // Texts 1 to 10 fill the ten waiting places. Texts 11 and 12 find none and are
             // counted on the last message waiting, which is why the box of "Server 10" speaks of
             // two that are not shown.
             for (int text = 1; text <= 12; ++text)
                 boxes.ShowForeign(window, "Error", QStringLiteral("Server %1").arg(text));
             // A repeat of a waiting text needs no place, so it is counted in "Server 3" although
             // the queue is full.
             boxes.ShowForeign(window, "Error", QStringLiteral("Server 3"));
             // The program's own message joins even behind ten waiting ones, which makes the
             // eleven that the first box announces. It is now the last in the queue, so "Server
             // 13" is counted on it and not on "Server 10".
             boxes.Show(window, "Warning", failed);
             boxes.ShowForeign(window, "Error", QStringLiteral("Server 13"));
         },
         {"Error|Connection failed. Please, try again later|11 more messages follow.", "after the first",
          "Error|Server 1|10 more messages follow.", "Error|Server 2|9 more messages follow.",
          "Error|Server 3|This message came once more. / 8 more messages follow.",
          "Error|Server 4|7 more messages follow.", "Error|Server 5|6 more messages follow.",
          "Error|Server 6|5 more messages follow.", "Error|Server 7|4 more messages follow.",
          "Error|Server 8|3 more messages follow.", "Error|Server 9|2 more messages follow.",
          "Error|Server 10|2 more messages came after it and are not shown. / One more message follows.",
          "Warning|Connection failed. Please, try again later|"
          "One more message came after it and is not shown.",
          "returned"}},
        {"what follows a message",
         [&](SingleMessageBox& boxes, QWidget* window, Log& log) {
             // The follow-up itself shows a message, which must queue behind "Wrong token!" and
             // not open at once. The box of "Wrong token!" already announces one more, which shows
             // that the follow-up ran before that box. The failed text gets a box of its own here,
             // because the first box with that text is closed by then and can no longer count it.
             boxes.Show(window, "Warning", "Lost", [&boxes, window, &log, failed] {
                 log.push_back("after Lost");
                 boxes.Show(window, "Error", failed);
             });
             boxes.Show(window, "Error", wrong);
         },
         {"Error|Connection failed. Please, try again later|2 more messages follow.", "after the first",
          "Warning|Lost|One more message follows.", "after Lost", "Error|Wrong token!|One more message follows.",
          "Error|Connection failed. Please, try again later|", "returned"}},
        {"a window that goes",
         [&](SingleMessageBox& boxes, QWidget* window, Log& log) {
             boxes.Show(window, "Warning", "Lost", [&log] { log.push_back("after Lost"); });
             // Deletes the window from within the loop of the box shown over it. The waiting
             // message is dropped and neither follow-up runs, yet Show still has to return, so
             // "returned" is the whole log.
             delete window;
         },
         {"returned"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One case deletes the window itself. The guarded pointer then turns null, which makes the
        // delete at the end of the loop harmless there while it still frees the window in the
        // other cases.
        QPointer<QWidget> window = new QWidget;
        window->show();
        // A new sender for each case, so no waiting message or count carries over.
        SingleMessageBox boxes;
        Log log;
        bool met = false;
        // The user reads and closes each box from a timer, which runs inside
        // the box's own loop; the box's counts are taken at the turn after a
        // message came.
        QTimer user;
        QObject::connect(&user, &QTimer::timeout, [&] {
            QMessageBox* box = nullptr;
            // Searched among the application's top-level widgets, not the window's children,
            // because the window may be gone by now. A message box with a parent is still a
            // top-level widget.
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* shown = qobject_cast<QMessageBox*>(widget); shown && shown->isVisible())
                    box = shown;
            if (box == nullptr)
                return;
            // The first turn that finds a box only brings the further messages and leaves the box
            // open. Returning at once matters twice: the box is read on a later turn with its
            // counts updated, and the pointer is not used after a step that may have deleted the
            // window and the box with it.
            if (!met) {
                met = true;
                c.meanwhile(boxes, window, log);
                return;
            }
            // One line per box, as title, text and additional text, with line breaks written as "
            // / ". A box without additional text therefore ends in a bare bar, as in
            // "Warning|Wrong token!|".
            log.push_back(box->windowTitle().toStdString() + "|" + box->text().toStdString() + "|" +
                          box->informativeText().replace(QLatin1Char('\n'), QStringLiteral(" / ")).toStdString());
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        });
        user.start(10);
        // Blocks until the last waiting box is closed too, not just its own. That is why
        // "returned" stands at the end of each expected log.
        boxes.Show(window, "Error", failed, [&log] { log.push_back("after the first"); });
        log.push_back("returned");
        user.stop();
        EXPECT_EQ(log, c.seen);
        delete window.data();
    }
}

// An address without a dot after the at sign is refused, as is an empty one, while a password of a
// single character will do.
TEST(SignInForm, ChecksAddressThenPasswordBeforeReportingOK)
{
    sstest::EnsureApplication();
    const struct {
        QString email, password, error;
        bool reported;
    } cases[] = {
        {"", "pw", "Invalid email", false},
        {"ann@example.org", "", "Wrong password", false},
        {"ann@example", "pw", "Invalid email", false},
        {"ann@example.org", "p", "", true},
    };
    for (const auto& c : cases) {
        // A fresh form for each row, so that an error text or a signal of the row before cannot be
        // taken for this one's.
        signindialog form;
        QSignalSpy ok(&form, &signindialog::OKClicked);
        Type(&form, "lineEditEmail", c.email);
        Type(&form, "lineEditPassword", c.password);
        QTest::mouseClick(Child<QPushButton>(&form, "okButton"), Qt::LeftButton);
        EXPECT_EQ(LabelText(&form, "label"), c.error) << c.email.toStdString();
        EXPECT_EQ(ok.count(), c.reported ? 1 : 0) << c.email.toStdString();
        // The getter gives the address as typed, also when the form has refused it.
        EXPECT_EQ(form.GetEmail(), c.email.toStdString());
    }
}

// Return and the keypad's Enter are separate key codes, and both have to work in both fields.
// Exactly two reports for two presses also rules out a press that is answered twice, say by the
// field and by a default button.
TEST(SignInForm, EnterInEitherFieldActsAsOK)
{
    sstest::EnsureApplication();
    for (const char* field : {"lineEditEmail", "lineEditPassword"}) {
        signindialog form;
        QSignalSpy ok(&form, &signindialog::OKClicked);
        form.SetEmail("ann@example.org");
        form.SetPassword("pw");
        QTest::keyClick(Child<QLineEdit>(&form, field), Qt::Key_Return);
        QTest::keyClick(Child<QLineEdit>(&form, field), Qt::Key_Enter);
        EXPECT_EQ(ok.count(), 2) << field;
    }
}

// Each row mends the field that the row before was refused for and leaves the later ones wrong, so
// the rows fix the order of the checks: address, then name, then password. One character is enough
// for the name and for the password.
TEST(SignUpForm, ReportsOnlyTheFirstFailingCheck)
{
    sstest::EnsureApplication();
    const struct {
        QString email, password, name, error;
        bool accepted;
    } cases[] = {
        {"not-an-address", "", "", "Wrong email", false},
        {"ann@example.org", "", "", "Name is too short", false},
        {"ann@example.org", "", "Ann", "Password is too short", false},
        {"ann@example.org", "p", "A", "", true},
    };
    for (const auto& c : cases) {
        signUpDialog form;
        QSignalSpy accepted(&form, &QDialog::accepted);
        Type(&form, "lineEditEmail", c.email);
        Type(&form, "lineEditPassword", c.password);
        Type(&form, "lineEditName", c.name);
        // Return in the name field stands for pressing the OK button here.
        QTest::keyClick(Child<QLineEdit>(&form, "lineEditName"), Qt::Key_Return);
        EXPECT_EQ(LabelText(&form, "label_5"), c.error) << c.email.toStdString();
        EXPECT_EQ(accepted.count(), c.accepted ? 1 : 0) << c.email.toStdString();
    }
}

// QColor::name() writes only red, green and blue, so the button could not show a transparent
// colour. The opaque start keeps the button and the returned colour in step.
TEST(SignUpForm, StartsWithAnOpaqueColourShownOnItsButton)
{
    sstest::EnsureApplication();
    signUpDialog form;
    EXPECT_EQ(form.GetColor().alpha(), 255);
    EXPECT_EQ(Child<QPushButton>(&form, "buttonChangeColor")->styleSheet(),
              "background-color: " + form.GetColor().name());
}

// The blanks around "  Stone 7 " must come back untouched, so the form may not trim what it hands
// on. The null string stands for a title that was never typed.
TEST(CreateRoomForm, NeedsATitleAndKeepsItAsTyped)
{
    sstest::EnsureApplication();
    for (const QString& title : {QString(), QStringLiteral("  Stone 7 ")}) {
        createroomdialog form;
        QSignalSpy ok(&form, &createroomdialog::okClicked);
        Type(&form, "lineEditTitle", title);
        QTest::mouseClick(Child<QPushButton>(&form, "okButton"), Qt::LeftButton);
        EXPECT_EQ(ok.count(), title.isEmpty() ? 0 : 1);
        EXPECT_EQ(LabelText(&form, "label_3"), title.isEmpty() ? "Please, input the room title" : "");
        EXPECT_EQ(form.GetTitle(), title.toStdString());
    }
}

// The two buttons report into two labels: label_3 for the token request and label_6 for the
// password change. A token of blanks counts as none, whereas a password of one blank is accepted
// and returned as it is.
TEST(PasswordRestoreForm, ChecksEachStepInOrder)
{
    sstest::EnsureApplication();
    const struct {
        const char* button;
        QString email, token, password;
        QString requestMessage, changeMessage;
        bool requested, entered;
    } cases[] = {
        {"requestTokenButton", "", "", "", "Invalid email", "", false, false},
        {"requestTokenButton", "ann@example", "", "", "Invalid email", "", false, false},
        {"requestTokenButton", "ann@example.", "", "", "Invalid email", "", false, false},
        {"requestTokenButton", "ann@example.org", "", "", "", "", true, false},
        {"enterTokenButton", "ann@example", "abc", "pw", "", "Type your email above", false, false},
        {"enterTokenButton", "ann@example.org", "   ", "pw", "", "Invalid token", false, false},
        {"enterTokenButton", "ann@example.org", "abc", "", "", "Invalid password", false, false},
        {"enterTokenButton", "ann@example.org", "abc", " ", "", "", false, true},
    };
    for (const auto& c : cases) {
        passwordrestoredialog form;
        QSignalSpy requested(&form, &passwordrestoredialog::onRequestTokenButtonClicked);
        QSignalSpy entered(&form, &passwordrestoredialog::onEnterTokenButtonClicked);
        // Leaves an old message in label_3 first. The rows that expect an empty label_3 thereby
        // check that a click of either button clears it.
        form.ShowMessage("earlier", true);
        Type(&form, "lineEditEmail", c.email);
        Type(&form, "lineEdit", c.token);
        Type(&form, "lineEdit_2", c.password);
        QTest::mouseClick(Child<QPushButton>(&form, c.button), Qt::LeftButton);
        const std::string what = std::string(c.button) + " " + c.email.toStdString();
        EXPECT_EQ(LabelText(&form, "label_3"), c.requestMessage) << what;
        EXPECT_EQ(LabelText(&form, "label_6"), c.changeMessage) << what;
        EXPECT_EQ(requested.count(), c.requested ? 1 : 0) << what;
        EXPECT_EQ(entered.count(), c.entered ? 1 : 0) << what;
        EXPECT_EQ(form.GetNewPassword(), c.password.toStdString()) << what;
    }
}

// The two passes run once each, blanks first. From " \n abc \n " the blanks go and leave "\n abc
// \n", then the line feeds go and leave " abc ", and the blanks uncovered by that stay. Input made
// only of blanks or only of line feeds must end as an empty string.
TEST(PasswordRestoreForm, TokenLosesBlanksThenLineFeedsAtEachEnd)
{
    const struct {
        std::string typed, sent;
    } cases[] = {
        {"  abc  ", "abc"}, {"\n\nabc\n", "abc"}, {"   ", ""}, {"\n\n", ""}, {" \n abc \n ", " abc "}, {"a b", "a b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TrimToken(c.typed), c.sent) << c.typed;
}

// ShowMessage writes to the label of the request step and ShowError to that of the change step.
// The style sheets are compared as exact text, so even a changed blank in them fails.
TEST(PasswordRestoreForm, MessagesAreRedForErrorsAndGreenOtherwise)
{
    sstest::EnsureApplication();
    passwordrestoredialog form;
    form.ShowMessage("Token was sent to your email", false);
    EXPECT_EQ(Child<QLabel>(&form, "label_3")->styleSheet(), "QLabel { color : green; }");
    form.ShowError("Wrong token!");
    EXPECT_EQ(Child<QLabel>(&form, "label_6")->styleSheet(), "QLabel { color : red; }");
    EXPECT_EQ(LabelText(&form, "label_6"), "Wrong token!");
}

// The label shows the number given, while the slider holds it within its range: 40 is shown as 40
// but put at 30. The label prints the number as unsigned, so -1 appears as 4294967295, and the
// slider stops at 1.
TEST(SettingsForm, ShowsTheSizeAndAnnouncesEveryStep)
{
    sstest::EnsureApplication();
    const struct {
        int given;
        QString shown;
        int slider;
    } cases[] = {{7, "7", 7}, {40, "40", 30}, {-1, "4294967295", 1}};
    for (const auto& c : cases) {
        SettingsDialog form(c.given, nullptr);
        // Attached once the form is built, so it counts only what is announced from then on.
        QSignalSpy changed(&form, &SettingsDialog::mouseCursorsSizeChanged);
        EXPECT_EQ(LabelText(&form, "labelMouseCursorsSize"), c.shown);
        auto* slider = Child<QSlider>(&form, "horizontalSliderMouseCursorsSize");
        EXPECT_EQ(slider->value(), c.slider);
        EXPECT_EQ(changed.count(), 0);
        // 12 differs from each row's starting position of 7, 30 or 1. A slider does not signal
        // when it is set to the value it already has.
        slider->setValue(12);
        ASSERT_EQ(changed.count(), 1);
        EXPECT_EQ(changed.at(0).at(0).toInt(), 12);
        EXPECT_EQ(LabelText(&form, "labelMouseCursorsSize"), "12");
    }
}

// The contexts are the class names exactly as spelled, lower case included. Renaming a form class
// without its translations would lose its texts.
TEST(PanelForms, TranslateTheirTextsInTheFormsOwnName)
{
    sstest::EnsureApplication();
    const struct {
        // A factory and not a finished form, because each form must be built while its own
        // translator is in place.
        std::function<QWidget*()> make;
        const char* context;
        const char* title;
        const char* button;
        const char* text;
    } cases[] = {
        {[] { return new signindialog(); }, "signindialog", "Sign In", "okButton", "OK"},
        {[] { return new signUpDialog(); }, "signUpDialog", "Sign Up", "cancelButton", "Cancel"},
        {[] { return new SettingsDialog(4, nullptr); }, "SettingsDialog", "Cooperative mode settings",
         "pushButtonLocalFolders", "Select Local Folders"},
        {[] { return new createroomdialog(); }, "createroomdialog", "Create room", "okButton", "OK"},
        {[] { return new CSelectFolderListDialog("", false, "", nullptr); }, "CSelectFolderListDialog",
         "Select folders", "btnAdd", "Add..."},
        {[] { return new passwordrestoredialog(); }, "passwordrestoredialog", "Forgot password?", "cancelButton",
         "<-- Go back"},
    };
    for (const auto& c : cases) {
        // Only the form's own context is translated: a text taken from
        // another one would come out unmarked.
        shelltest::CContextTranslator translator({c.context});
        // Declared after the translator and so destroyed before it.
        std::unique_ptr<QWidget> form(c.make());
        const QString mark = QStringLiteral("[%1]").arg(c.context);
        EXPECT_EQ(form->windowTitle(), mark + c.title);
        EXPECT_EQ(Child<QPushButton>(form.get(), c.button)->text(), mark + c.text) << c.context;
    }
}

// An added folder gets a closing slash, which is what makes a prefix comparison respect whole
// names: "/data/" begins "/data/a/" but not "/data2/b/". A folder above listed ones replaces them,
// down to "/" replacing all, and one below a listed folder changes nothing. Letter case counts, so
// "/Data" stands beside "/data/".
TEST(LocalFolders, AddingComparesWholePathComponents)
{
    const struct {
        std::set<QString> listed;
        QString added;
        std::set<QString> after;
        QString lastAdded;
    } cases[] = {
        {{}, "/data", {"/data/"}, "/data/"},
        {{"/data/"}, "/data/sub", {"/data/"}, ""},
        {{"/data/"}, "/data", {"/data/"}, ""},
        {{"/data/", "/other/x/"}, "/", {"/"}, "/"},
        {{"/data/"}, "/Data", {"/data/", "/Data/"}, "/Data/"},
        // A folder beside a listed one whose name merely begins alike (a
        // listed folder kept without its closing slash): taken as inside it,
        // it could never be added, nor its files found.
        {{"/data"}, "/data2", {"/data", "/data2/"}, "/data2/"},
        {{"/data/"}, "/data2/", {"/data/", "/data2/"}, "/data2/"},
        {{"/data2/"}, "/data", {"/data/", "/data2/"}, "/data/"},
        {{"/data/a/", "/data2/b/"}, "/data", {"/data/", "/data2/b/"}, "/data/"},
    };
    for (const auto& c : cases) {
        MySelectFolderListDialogModel model;
        model.SetFolders(c.listed);
        // The answer is true even when the folder was already covered. Only the empty
        // LastAddedFolder tells that nothing was added.
        EXPECT_TRUE(model.AddFolder(c.added));
        EXPECT_EQ(model.Folders(), c.after) << c.added.toStdString();
        EXPECT_EQ(model.LastAddedFolder(), c.lastAdded) << c.added.toStdString();
    }
}

TEST(LocalFolders, DialogAddsPickedFoldersAndRemovesSelectedRows)
{
    sstest::EnsureApplication();
    CSelectFolderListDialog dialog("Root folders", true, QString(), nullptr);
    dialog.SetFolders({"/a/", "/b/", "/c/", "/d/"});
    // Replaces the folder picker with a fixed answer, so that no file dialog opens and waits for a
    // user.
    dialog.SetFolderPicker([](QWidget*, const QString&) { return QStringLiteral("/e"); });
    QTest::mouseClick(Child<QPushButton>(&dialog, "btnAdd"), Qt::LeftButton);
    EXPECT_EQ(dialog.GetFolderText(), "/e/");
    auto* list = Child<QListView>(&dialog, "listDirs");
    // With "/e/" added, the sorted rows 0, 2 and 4 are "/a/", "/c/" and "/e/". Removing several
    // rows has to allow for the shift: taken one by one from the top by their old numbers, row 2
    // would by then be "/d/".
    for (int row : {0, 2, 4})
        list->selectionModel()->select(list->model()->index(row, 0), QItemSelectionModel::Select);
    QTest::keyClick(&dialog, Qt::Key_Delete);
    EXPECT_EQ(dialog.GetFolders(), (std::set<QString>{"/b/", "/d/"}));
    // A pick already covered changes no folder but clears the selection.
    list->selectionModel()->select(list->model()->index(0, 0), QItemSelectionModel::Select);
    dialog.SetFolderPicker([](QWidget*, const QString&) { return QStringLiteral("/b/sub"); });
    QTest::mouseClick(Child<QPushButton>(&dialog, "btnAdd"), Qt::LeftButton);
    EXPECT_EQ(dialog.GetFolders(), (std::set<QString>{"/b/", "/d/"}));
    EXPECT_TRUE(list->selectionModel()->selectedRows(0).isEmpty());
    EXPECT_EQ(Child<QWidget>(&dialog, "frame")->styleSheet(), "background-color:yellow;color:black");
}

// A group shows its first and last name only. The link suffix becomes " [Local]" when all names
// shown carry it, in lower case; in a mixed group the suffix stays as it is.
TEST(RoomFiles, OneLinePerGroupWithLinkFilesMarkedLocal)
{
    const struct {
        std::vector<std::string> names;
        QString line;
    } cases[] = {
        {{"stone.mp4"}, "stone.mp4"},
        {{"a.jpg", "b.jpg", "c.jpg"}, "a.jpg .. c.jpg"},
        {{"stone.qvlfilelinkdata"}, "stone [Local]"},
        {{"stone.QVLFILELINKDATA"}, "stone.QVLFILELINKDATA"},
        {{"a.qvlfilelinkdata", "b.qvlfilelinkdata"}, "a [Local] .. b [Local]"},
        {{"a.qvlfilelinkdata", "b.mp4"}, "a.qvlfilelinkdata .. b.mp4"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RoomFilesLine(c.names), c.line);
}

TEST(GridSeparators, DrawsOneFaintBottomLinePerCellAndKeepsThePen)
{
    sstest::EnsureApplication();
    QTableView table;
    table.setGridStyle(Qt::DashLine);
    // The delegate takes its pen from the table when it is built, so the later change to solid
    // lines must not reach it. The table is its parent and deletes it.
    auto* delegate = new GridSeparatorsDelegate(&table);
    table.setGridStyle(Qt::SolidLine);
    EXPECT_EQ(delegate->SeparatorPen().style(), Qt::DashLine);
    EXPECT_EQ(delegate->SeparatorPen().color().alpha(), 25);
    // Width 0 is Qt's cosmetic pen, drawn one pixel wide whatever the painter's scale.
    EXPECT_EQ(delegate->SeparatorPen().width(), 0);

    QImage image(20, 10, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    const QPen before(Qt::red);
    painter.setPen(before);
    QStyleOptionViewItem option;
    // The cell covers the whole image, so its bottom edge is the pixel row y = 9.
    option.rect = QRect(0, 0, 20, 10);
    // The invalid index gives the cell no data to draw, which leaves the separator as the only
    // mark on the white image.
    delegate->paint(&painter, option, QModelIndex());
    EXPECT_EQ(painter.pen(), before);
    // Painting must be finished before the pixels are read.
    painter.end();
    // Only the last row of pixels is touched by the separator.
    int touchedBottom = 0, touchedAbove = 0;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            (y == 9 ? touchedBottom : touchedAbove) += image.pixel(x, y) != QColor(Qt::white).rgb() ? 1 : 0;
    // More than none, not all twenty, because a dashed line leaves gaps.
    EXPECT_GT(touchedBottom, 0);
    EXPECT_EQ(touchedAbove, 0);
}

TEST(PanelModels, WithoutAListTheyShowNoRowsAndAnswerNoInterface)
{
    sstest::EnsureApplication();
    // Building the rooms model on a null list prints a complaint, and the test checks that output.
    // The whole text is compared, source position included, so moving the check in the model calls
    // for a new text here.
    testing::internal::CaptureStdout();
    qvl::Ref<CRoomsTableViewModel> rooms(new CRoomsTableViewModel(nullptr));
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, "QVL_ASSERT_AND_RETURN_IF_NULL: [Src/RoomsTableViewModel:34]\n");
    qvl::Ref<CUsersInRoomTableViewModel> members(new CUsersInRoomTableViewModel());
    EXPECT_EQ(rooms->rowCount(), 0);
    EXPECT_EQ(rooms->columnCount(), 3);
    EXPECT_EQ(members->rowCount(), 0);
    EXPECT_EQ(members->columnCount(), 3);
    // The cast gives the list's elements one type; a plain nullptr beside string literals would
    // not compile here. A null id, an empty one and an unknown one must all simply find no row.
    for (const char* id : {static_cast<const char*>(nullptr), "", "r1"})
        EXPECT_EQ(rooms->FindRowOfRoom(id), -1);
    EXPECT_FALSE(rooms->GetRoomAt(0));
    EXPECT_FALSE(rooms->GetRoomAtIndex(QModelIndex()));
    // The pointer's own address serves as a mark that no answer could equal. Finding it unchanged
    // afterwards shows that a refused query leaves the output alone.
    void* out = &out;
    EXPECT_EQ(rooms->QueryInterface(qvl::IObjectBase::IID(), &out), -3);
    EXPECT_EQ(members->QueryInterface(qvl::IObjectBase::IID(), &out), -3);
    EXPECT_EQ(out, &out);
    // A null list is accepted and means no rows.
    members->SetUserInRoomList(nullptr);
    EXPECT_EQ(members->rowCount(), 0);
    const struct {
        int section;
        Qt::Orientation orientation;
        QVariant title;
    } headers[] = {{0, Qt::Horizontal, "Online"},
                   {1, Qt::Horizontal, "User"},
                   {2, Qt::Horizontal, "Color"},
                   {3, Qt::Horizontal, QVariant()}};
    // Section 3 lies past the last of the three columns and must give an invalid value, not a
    // title.
    for (const auto& h : headers)
        EXPECT_EQ(members->headerData(h.section, h.orientation, Qt::DisplayRole), h.title) << h.section;
}

namespace {

// How long this process has run, from the system's records: the time since
// boot less the process's start after boot.
double ProcessAgeSeconds()
{
    std::ifstream stat("/proc/self/stat");
    // The command name stands in parentheses and may itself hold blanks or brackets. The text is
    // therefore split after the last closing one, and the 2 skips that bracket and the blank
    // behind it.
    const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The fields after the command name; the start is the 22nd field.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string skipped;
    // The first word read is field 3, so the loop passes over fields 3 to 21 and leaves the stream
    // before field 22.
    for (int field = 3; field < 22; ++field)
        fields >> skipped;
    long long startTicks = 0;
    fields >> startTicks;
    double uptime = 0;
    std::ifstream("/proc/uptime") >> uptime;
    // The start is in clock ticks, the uptime in seconds. With 100 ticks a second, a start of
    // 99000 ticks and an uptime of 1000.5 give an age of 10.5 seconds.
    return uptime - static_cast<double>(startTicks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace

TEST(PanelModels, ANotificationsClockCountsFromTheProcessStart)
{
    qvl::Ref<CNotifUserData> blink(new CNotifUserData);
    // Read after the object was made, so the age can only be the later of the two. The clock is in
    // milliseconds, and the 100 added below allow for the coarser steps of the system's figures. A
    // clock that counted from an earlier point, such as the system's start, would normally exceed
    // the limit.
    const double age = ProcessAgeSeconds();
    EXPECT_GE(blink->GetCreationClock(), 0);
    EXPECT_LE(blink->GetCreationClock(), age * 1000 + 100);
}

TEST(PanelIcons, EveryIconThePanelsNameIsInTheirResourcesAndDrawn)
{
    // The sources are read from the tree that QVL_SOURCE_DIR names. If it is not set, the path
    // does not lead there and the opening of the .qrc file below stops the test.
    const QDir panels(QString::fromLocal8Bit(std::getenv("QVL_SOURCE_DIR")) + "/coop/SharedSession/panels");
    QFile qrc(panels.filePath("Cooperative.qrc"));
    ASSERT_TRUE(qrc.open(QIODevice::ReadOnly));
    std::map<QString, QString> files;  // resource path -> file beside the .qrc
    QXmlStreamReader xml(&qrc);
    QString prefix;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("qresource"))
            prefix = xml.attributes().value("prefix").toString();
        if (xml.name() == QLatin1String("file")) {
            // The attributes are taken before readElementText, which moves the reader on to the
            // end of the element. An alias replaces the file's own path in the resource name:
            // under prefix "/P", the file "img/a.png" with alias "a.png" is "/P/a.png".
            const QString alias = xml.attributes().value("alias").toString();
            const QString file = xml.readElementText();
            files[prefix + "/" + (alias.isEmpty() ? file : alias)] = panels.filePath(file);
        }
    }
    // The loop also ends on malformed XML, so this tells a complete list from one cut short.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();

    // The names as the panels' sources spell them; a full path may leave the
    // suffix to the image reader.
    std::set<QString> named;
    // Neither pattern's captured part admits a slash, so only the last piece of a path is kept.
    // The second one admits no dot either and so finds just the full paths written without a
    // suffix.
    const QRegularExpression png(QStringLiteral("([A-Za-z0-9_-]+\\.png)\""));
    const QRegularExpression bare(QStringLiteral(":/Cooperative/Resources/([A-Za-z0-9_-]+)\""));
    for (const QString& source : panels.entryList({"*.cpp"}, QDir::Files)) {
        QFile file(panels.filePath(source));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        for (const QRegularExpression* pattern : {&png, &bare})
            for (auto match = pattern->globalMatch(text); match.hasNext();)
                named.insert(match.next().captured(1));
    }
    // Guards the search itself: if the patterns stopped matching, the loop below would have
    // nothing to check and would pass.
    for (const char* name : {"SignOut-24.png", "Settings.png", "Master-24.png", "orange_circle3.png", "Guest-24",
                             "Listener-24", "Master-24"})
        EXPECT_EQ(named.count(name), 1u) << name;

    // Icons that are not 24 pixels square, the size assumed for the others.
    const struct {
        const char* name;
        int size;
    } sizes[] = {{"orange_circle3.png", 16}};
    for (const QString& name : named) {
        int size = 24;
        for (const auto& s : sizes)
            if (name == s.name)
                size = s.size;
        const QString suffixed = name.endsWith(".png") ? name : name + ".png";
        ASSERT_NE(files.find("/Cooperative/Resources/" + suffixed), files.end()) << name.toStdString();
        // Loaded by the name as the sources spell it, while the lookup above needed the suffix. A
        // name that does not load gives an empty image, which fails the size check.
        const QImage image(":/Cooperative/Resources/" + name);
        EXPECT_EQ(image.size(), QSize(size, size)) << name.toStdString();
        // Drawn: some pixels are opaque, some clear.
        int opaque = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                opaque += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
        // Strictly between none and all: an empty picture fails the first check and a solid block
        // the second. A pixel counts as opaque from an alpha of 129 on.
        EXPECT_GT(opaque, 0) << name.toStdString();
        EXPECT_LT(opaque, size * size) << name.toStdString();
    }
}
