/*
 * Builds the room creation form in code and lets OK through only with a title. The constructor
 * lays out the fields with the shared form helpers, gives the colour button a random starting
 * colour and wires the buttons. A click on OK runs the input check, which either emits okClicked
 * or fills the red error line; the form does not close itself on OK.
 */
#include "CreateRoomDialog.h"

#include "FormStyle.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace coop {

namespace {

// The form's texts are translated in the form's own name.
QString Tr(const char* text) { return QCoreApplication::translate("createroomdialog", text); }

}  // namespace

createroomdialog::createroomdialog()
{
    setObjectName(QStringLiteral("createroomdialog"));
    setWindowTitle(Tr("Create room"));
    resize(192, 139);
    // The column is already installed on the raised frame, so its parent widget is that frame, and
    // the fields are made as the frame's children.
    QVBoxLayout* column = FramedColumn(this, new QHBoxLayout(), "horizontalLayout_2", "verticalLayout");
    QWidget* frame = column->parentWidget();
    auto* form = new QFormLayout();
    form->setObjectName(QStringLiteral("formLayout"));
    form->setSpacing(6);
    auto* titleLabel = new QLabel(Tr("Title"), frame);
    titleLabel->setObjectName(QStringLiteral("label_2"));
    m_title = new QLineEdit(frame);
    m_title->setObjectName(QStringLiteral("lineEditTitle"));
    auto* colorLabel = new QLabel(Tr("Color"), frame);
    colorLabel->setObjectName(QStringLiteral("label"));
    m_colorButton = new QPushButton(frame);
    m_colorButton->setObjectName(QStringLiteral("buttonChangeColor"));
    form->addRow(titleLabel, m_title);
    form->addRow(colorLabel, m_colorButton);
    column->addLayout(form);
    QPushButton* ok = nullptr;
    m_error = AddOkCancelRows(this, "createroomdialog", column, "label_3", &ok);

    // A default QColor is invalid, so the colour is set before ShowColor first paints the button.
    m_color = SeededRandomColor();
    connect(m_colorButton, &QPushButton::clicked, this, &createroomdialog::onChangeColorClick);
    ShowColor();
    // Cancel was connected by AddOkCancelRows; OK comes back unconnected because its check belongs
    // to this form.
    connect(ok, &QPushButton::clicked, this, &createroomdialog::OnOKClick);
}

std::string createroomdialog::GetTitle() const { return Utf8Of(m_title); }
void createroomdialog::SetTitle(const std::string& title) { m_title->setText(QString::fromUtf8(title.c_str())); }

void createroomdialog::ShowColor() { m_colorButton->setStyleSheet(ColorButtonStyle(m_color)); }

void createroomdialog::OnOKClick()
{
    if (CheckInputs(GetTitle()))
        emit okClicked();
}

bool createroomdialog::CheckInputs(std::string title)
{
    // Only a title of no characters fails: a single space passes here.
    if (!title.empty())
        return true;
    m_error->setText(Tr("Please, input the room title"));
    return false;
}

void createroomdialog::onChangeColorClick()
{
    if (PickColor(this, &m_color))
        ShowColor();
}

}  // namespace coop
