/*
 * Supplies the cooperative forms with their common layout pieces, colour choice and modal message
 * boxes. SingleMessageBox runs one loop over a queue: the first Show stays in that loop, and calls
 * that arrive through a box's nested event loop, or from a closed callback, go to Wait, which
 * merges, counts or queues them. Since those nested loops can destroy the parent, the box or the
 * sender itself, QPointer and a weak reference to m_alive are checked after each of them before
 * members are touched.
 */
#include "FormStyle.h"

#include <QColorDialog>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QSpacerItem>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <ctime>

namespace coop {

QColor SeededRandomColor()
{
    // This reseeds the generator behind std::rand, so other users of it start again from the same
    // seed.
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    // Separate statements fix the order of the draws; as arguments of one call they could be
    // evaluated in any order. Each remainder lies in 0 to 255.
    const int blue = std::rand() % 256;
    const int green = std::rand() % 256;
    const int red = std::rand() % 256;
    return QColor(red, green, blue, 255);
}

QFrame* RaisedFrame(const char* name, QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QLatin1String(name));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    return frame;
}

QVBoxLayout* FramedColumn(QWidget* form, QBoxLayout* outer, const char* outerName, const char* columnName)
{
    form->setLayout(Margined(outer, outerName));
    QFrame* frame = RaisedFrame("frame", form);
    outer->addWidget(frame);
    // Constructing the layout with the frame installs it there, which is what makes parentWidget()
    // return the frame in AddOkCancelRows.
    return Margined(new QVBoxLayout(frame), columnName);
}

QPushButton* RowButton(const QString& text, const char* name, QWidget* parent, QBoxLayout* row)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setMinimumWidth(70);
    row->addWidget(button);
    return button;
}

QLabel* AddOkCancelRows(QDialog* form, const char* context, QVBoxLayout* column, const char* errorName,
                        QPushButton** ok)
{
    QWidget* frame = column->parentWidget();
    auto* buttons = new QHBoxLayout();
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    buttons->setSpacing(6);
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    *ok = RowButton(QCoreApplication::translate(context, "OK"), "okButton", frame, buttons);
    QPushButton* cancel = RowButton(QCoreApplication::translate(context, "Cancel"), "cancelButton", frame, buttons);
    column->addLayout(buttons);
    auto* error = new QLabel(frame);
    error->setObjectName(QLatin1String(errorName));
    error->setStyleSheet(QLatin1String(kErrorStyle));
    column->addWidget(error);
    QObject::connect(cancel, &QPushButton::clicked, form, &QDialog::reject);
    return error;
}

bool PickColor(QWidget* parent, QColor* color)
{
    // The dialog returns an invalid colour when cancelled.
    const QColor chosen = QColorDialog::getColor(*color, parent, QString());
    if (!chosen.isValid())
        return false;
    *color = chosen;
    return true;
}

bool IsEnterKeyPress(QEvent* event)
{
    // The type is tested before the cast, as only key events are QKeyEvent objects. Key releases
    // do not count, so letting go of the key does not trigger OK again.
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

namespace {

// True when the user closed the box; one taken down with its parent, or
// whose loop the application ended as it quits, is not.
bool RunMessageBox(QPointer<QMessageBox> box)
{
    box->exec();
    // Closing hides the box, so one still visible had its loop ended from elsewhere. The pointer
    // is tested first, being null if the box was destroyed, and the result is taken before the
    // delete below.
    const bool closed = box && !box->isVisible();
    // The parent may go while the box's loop runs (a sign-out, a lost
    // connection), and takes the box with it.
    delete box.data();
    return closed;
}

QString Tr(const char* text) { return QCoreApplication::translate("SingleMessageBox", text); }

// One line of the box's counts: the text for one, or for more with the
// number.
QString CountLine(std::size_t count, const char* one, const char* more)
{
    // A count of 3 fills %1 and gives, for example, "3 more messages follow."
    return count == 1 ? Tr(one) : Tr(more).arg(static_cast<qulonglong>(count));
}

}  // namespace

void ShowMessageBox(QWidget* parent, const QString& title, const QString& text)
{
    QPointer<QMessageBox> box = new QMessageBox(parent);
    box->setWindowTitle(title);
    box->setText(text);
    RunMessageBox(box);
}

void SingleMessageBox::Show(QWidget* parent, const QString& title, const QString& text, std::function<void()> closed)
{
    // Whether there was a parent is kept apart from the pointer, because a QPointer whose widget
    // has died looks the same as one that was never set.
    Show(Message{parent, parent != nullptr, title, text, std::move(closed)});
}

void SingleMessageBox::ShowForeign(QWidget* parent, const QString& title, const QString& text)
{
    Message message{parent, parent != nullptr, title, text};
    message.foreign = true;
    Show(std::move(message));
}

// Runs the queue until it is empty. If B arrives while A's box is up, the nested call only queues
// B and returns; this outer call shows B once A is closed.
void SingleMessageBox::Show(Message message)
{
    if (m_showing)
        return Wait(std::move(message));
    const std::weak_ptr<bool> alive = m_alive;
    m_showing = true;
    m_waiting.push_back(std::move(message));
    while (!m_waiting.empty()) {
        m_taken = std::move(m_waiting.front());
        m_waiting.pop_front();
        const bool read = ShowTaken();
        // The sender may have been destroyed while the box was up; then no member may be touched
        // any more.
        if (alive.expired())
            return;
        // An unread message ends the run: the waiting ones are dropped along with their callbacks.
        if (!read) {
            m_waiting.clear();
            break;
        }
        // What follows may show messages of its own: they wait their turn.
        if (std::function<void()> then = std::move(m_taken.closed))
            then();
        if (alive.expired())
            return;
    }
    m_taken = Message();
    m_showing = false;
}

// Places a message that came while another is being handled. One with a callback skips the merging
// and the limit, since counting it in another message would lose its callback.
void SingleMessageBox::Wait(Message message)
{
    const auto like = [&message](const Message& other) {
        return other.title == message.title && other.text == message.text;
    };
    if (!message.closed) {
        // Between boxes m_box is null, so a repeat of a message just closed is not counted in it
        // but may be queued and shown again.
        if (m_box && like(m_taken)) {
            ++m_taken.repeats;
            return Tell();
        }
        const auto waiting = std::find_if(m_waiting.begin(), m_waiting.end(), like);
        if (waiting != m_waiting.end()) {
            // The queue's length is unchanged, so the box that is up has nothing new to tell; the
            // count appears when this message gets its own box.
            ++waiting->repeats;
            return;
        }
        const auto foreign = [](const Message& other) { return other.foreign; };
        if (message.foreign &&
            static_cast<std::size_t>(std::count_if(m_waiting.begin(), m_waiting.end(), foreign)) >= kMostWaiting) {
            // With ten foreign texts waiting, an eleventh different one lands here. The queue
            // cannot be empty at this point, so back() is valid.
            ++m_waiting.back().untold;
            return;
        }
    }
    m_waiting.push_back(std::move(message));
    Tell();
}

bool SingleMessageBox::ShowTaken()
{
    // The window that the message was for has gone.
    if (m_taken.parented && !m_taken.parent)
        return false;
    QPointer<QMessageBox> box = new QMessageBox(m_taken.parent);
    box->setWindowTitle(m_taken.title);
    box->setText(m_taken.text);
    m_box = box;
    // A timer still pending for the previous box went with that box and could not reset the flag,
    // which would keep Tell from scheduling again.
    m_telling = false;
    Told();
    return RunMessageBox(box);
}

void SingleMessageBox::Tell()
{
    // A flood changes the counts thousands of times in a turn of the event
    // loop, and each change lays the box out anew: the box takes the counts
    // once the messages already come are handled.
    if (!m_box || m_telling)
        return;
    m_telling = true;
    // The box is the timer's context, so the call is dropped if the box goes first; the weak
    // reference covers the sender going first.
    QTimer::singleShot(0, m_box, [this, alive = std::weak_ptr<bool>(m_alive)] {
        if (!alive.expired())
            Told();
    });
}

void SingleMessageBox::Told()
{
    m_telling = false;
    if (!m_box)
        return;
    // The text is rebuilt whole from the running counts: 2 repeats and 1 waiting give "This
    // message came 2 more times." and, below it, "One more message follows." With all counts at
    // zero it is empty.
    QStringList lines;
    if (m_taken.repeats > 0)
        lines << CountLine(m_taken.repeats, "This message came once more.", "This message came %1 more times.");
    if (m_taken.untold > 0)
        lines << CountLine(m_taken.untold, "One more message came after it and is not shown.",
                           "%1 more messages came after it and are not shown.");
    if (!m_waiting.empty())
        lines << CountLine(m_waiting.size(), "One more message follows.", "%1 more messages follow.");
    m_box->setInformativeText(lines.join(QLatin1Char('\n')));
}

}  // namespace coop
