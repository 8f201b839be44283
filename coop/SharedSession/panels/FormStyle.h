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
// show, one at a time: a message that comes while the box is up takes its
// place in that box, title and text, and returns at once. A box of its own
// would run its event loop inside the first one's, and a server that sends
// faster than the user closes boxes would stack them without end.
class SingleMessageBox {
public:
    // As ShowMessageBox while no box is up.
    void Show(QWidget* parent, const QString& title, const QString& text);

private:
    QPointer<QMessageBox> m_box;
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
