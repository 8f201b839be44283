#include "FormStyle.h"

#include <QColorDialog>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QSpacerItem>
#include <QMessageBox>
#include <QPointer>

#include <cstdlib>
#include <ctime>

namespace coop {

QColor SeededRandomColor()
{
    std::srand(static_cast<unsigned>(std::time(nullptr)));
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
    const QColor chosen = QColorDialog::getColor(*color, parent, QString());
    if (!chosen.isValid())
        return false;
    *color = chosen;
    return true;
}

bool IsEnterKeyPress(QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

namespace {

void RunMessageBox(QPointer<QMessageBox> box, const QString& title, const QString& text)
{
    box->setWindowTitle(title);
    box->setText(text);
    box->exec();
    // The parent may go while the box's loop runs (a sign-out, a lost
    // connection), and takes the box with it.
    delete box.data();
}

}  // namespace

void ShowMessageBox(QWidget* parent, const QString& title, const QString& text)
{
    RunMessageBox(new QMessageBox(parent), title, text);
}

void SingleMessageBox::Show(QWidget* parent, const QString& title, const QString& text)
{
    if (m_box) {
        m_box->setWindowTitle(title);
        m_box->setText(text);
        return;
    }
    QPointer<QMessageBox> box = new QMessageBox(parent);
    m_box = box;
    RunMessageBox(box, title, text);
}

}  // namespace coop
