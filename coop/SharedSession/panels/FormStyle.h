// What the cooperative forms share: the red and green looks of their message
// lines, and a line edit's text as the UTF-8 bytes the session works with.
#pragma once

#include <QBoxLayout>
#include <QColor>
#include <QDialog>
#include <QFrame>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>

namespace coop {

constexpr const char* kErrorStyle = "QLabel { color : red; }";
constexpr const char* kSuccessStyle = "QLabel { color : green; }";

inline void ShowLabelMessage(QLabel* label, const std::string& text, bool error)
{
    if (label == nullptr)
        return;
    label->setStyleSheet(QLatin1String(error ? kErrorStyle : kSuccessStyle));
    label->setText(QString::fromUtf8(text.c_str()));
}

inline std::string Utf8Of(const QLineEdit* edit) { return edit->text().toUtf8().toStdString(); }

// The style sheet that shows a chosen colour on a button.
inline QString ColorButtonStyle(const QColor& color) { return QStringLiteral("background-color: ") + color.name(); }

// Lets the user pick a colour starting from the given one; false, with the
// colour untouched, when the picker is cancelled.
bool PickColor(QWidget* parent, QColor* color);

// A random opaque colour, blue drawn first: the generator is seeded with the
// time in seconds, so forms made within one second start alike.
QColor SeededRandomColor();

// A modal message box over the parent, without icon, with the one OK
// button; it returns once the user closed it. Its event loop keeps the GUI
// thread's events coming meanwhile.
void ShowMessageBox(QWidget* parent, const QString& title, const QString& text);

// The message boxes of one sender, such as those that a server's events
// show, one at a time and in the order in which the messages came. A box of
// its own for each message would run its event loop inside the last one's,
// and a server that sends faster than the user closes boxes would stack
// them without end; a later message put into the box that is up would take
// the earlier one's place before the user has read it. So while a box is up
// a message waits its turn and Show returns at once: what must follow the
// message is handed over as `closed`, which runs once the user has closed
// its box, before the next box shows.
//
// What waits is bounded: a message like one up or waiting (title and text)
// is counted in that one, and a text that comes from outside (a server's,
// of no bound in number) is only counted in the last one waiting once
// kMostWaiting such texts wait; each box tells these counts, and how many
// messages follow it. The program's own messages, of texts that it knows,
// always come to show, and a message that has something to follow waits
// whole: its sender keeps such messages few.
class SingleMessageBox {
public:
    static constexpr std::size_t kMostWaiting = 10;

    SingleMessageBox() = default;
    SingleMessageBox(const SingleMessageBox&) = delete;
    SingleMessageBox& operator=(const SingleMessageBox&) = delete;

    // As ShowMessageBox while no box is up, then shows the messages that
    // came meanwhile. A box that goes without the user closing it (its
    // parent went, or the application ends its event loops as it quits)
    // runs no `closed`, and the messages waiting go unshown with theirs.
    void Show(QWidget* parent, const QString& title, const QString& text, std::function<void()> closed = {});
    // The same for a text from outside.
    void ShowForeign(QWidget* parent, const QString& title, const QString& text);
    // A box is up, or between two of them.
    bool Showing() const { return m_showing; }

private:
    struct Message {
        QPointer<QWidget> parent;
        bool parented = false;
        QString title;
        QString text;
        std::function<void()> closed;
        bool foreign = false;
        // The messages like this one that came after it, and the others
        // that came after it while too many were waiting.
        std::size_t repeats = 0;
        std::size_t untold = 0;
    };
    void Show(Message message);
    void Wait(Message message);
    // Shows the message taken from the queue; true once the user closed it.
    bool ShowTaken();
    // The box up says what came with its message and what follows it: Told
    // at once, Tell once the events of this turn are handled.
    void Tell();
    void Told();

    std::deque<Message> m_waiting;
    Message m_taken;
    QPointer<QMessageBox> m_box;
    bool m_showing = false;
    bool m_telling = false;
    // The box's loop may outlast its sender.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The forms' layouts: named, spacing 6 and margins 11 all round.
template <class Layout>
Layout* Margined(Layout* layout, const char* name)
{
    layout->setObjectName(QLatin1String(name));
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);
    return layout;
}

// A styled, raised panel, the frame the cooperative forms draw in.
QFrame* RaisedFrame(const char* name, QWidget* parent);

// The form's own layout holding one raised panel "frame" with a column in
// it; the column is returned, for the form's fields.
QVBoxLayout* FramedColumn(QWidget* form, QBoxLayout* outer, const char* outerName, const char* columnName);

// A push button with a name and a minimum width, in a row of buttons.
QPushButton* RowButton(const QString& text, const char* name, QWidget* parent, QBoxLayout* row);

// The closing rows of a form that checks its input: a row of "OK" and
// "Cancel" (which rejects the form) pushed to the right, then the error
// line in red. The button texts are translated in the given context. The
// error line is returned; "OK" is handed out.
QLabel* AddOkCancelRows(QDialog* form, const char* context, QVBoxLayout* column, const char* errorName,
                        QPushButton** ok);

// Return or Enter in one of the form's line edits acts as its "OK".
bool IsEnterKeyPress(QEvent* event);

}  // namespace coop
