/*
 * Builds the sign-up form and accepts the dialog once the e-mail is valid and the name and
 * password are not empty. OK and Enter in a text field share OnOKClick, while the colour button
 * changes m_color through PickColor. After acceptance the getters still return what was entered,
 * since the dialog keeps its fields and colour.
 */
#include "SignUpDialog.h"

#include "CoopUtils.h"
#include "FormStyle.h"
#include "SignInDialog.h"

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
QString Tr(const char* text) { return QCoreApplication::translate("signUpDialog", text); }

}  // namespace

signUpDialog::signUpDialog()
{
    setObjectName(QStringLiteral("signUpDialog"));
    resize(192, 191);
    setWindowTitle(Tr("Sign Up"));
    QVBoxLayout* column = FramedColumn(this, new QHBoxLayout(), "horizontalLayout_2", "verticalLayout");
    QWidget* frame = column->parentWidget();
    auto* form = new QFormLayout();
    form->setObjectName(QStringLiteral("formLayout"));
    // Lets the fields widen with the dialog under every style, instead of leaving that to the
    // platform's default.
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    m_email = new QLineEdit(frame);
    m_email->setObjectName(QStringLiteral("lineEditEmail"));
    m_password = new QLineEdit(frame);
    m_password->setObjectName(QStringLiteral("lineEditPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    m_name = new QLineEdit(frame);
    m_name->setObjectName(QStringLiteral("lineEditName"));
    m_colorButton = new QPushButton(frame);
    m_colorButton->setObjectName(QStringLiteral("buttonChangeColor"));
    // The array order is the order of the form's rows from top to bottom; each entry ties a
    // label's object name and text to its field.
    const struct {
        const char* name;
        QString text;
        QWidget* field;
    } rows[] = {{"label_2", Tr("Email"), m_email},
                {"label_3", Tr("Password"), m_password},
                {"label", Tr("Name"), m_name},
                {"label_4", Tr("Color"), m_colorButton}};
    for (const auto& row : rows) {
        auto* label = new QLabel(row.text, frame);
        label->setObjectName(QLatin1String(row.name));
        form->addRow(label, row.field);
    }
    column->addLayout(form);
    QPushButton* ok = nullptr;
    // The helper returns the error label and hands back the OK button through the last argument,
    // to be connected below.
    m_error = AddOkCancelRows(this, "signUpDialog", column, "label_5", &ok);

    // A colour is set before the first ShowColor, so GetColor has a value even if the user never
    // picks one.
    m_color = SeededRandomColor();
    ShowColor();
    connect(ok, &QPushButton::clicked, this, &signUpDialog::OnOKClick);
    connect(m_colorButton, &QPushButton::clicked, this, &signUpDialog::onChangeColorClick);
    for (QLineEdit* edit : {m_email, m_name, m_password})
        edit->installEventFilter(this);
}

std::string signUpDialog::GetEmail() const { return Utf8Of(m_email); }
std::string signUpDialog::GetPassword() const { return Utf8Of(m_password); }
std::string signUpDialog::GetName() const { return Utf8Of(m_name); }
void signUpDialog::SetEmail(const std::string& email) { m_email->setText(QString::fromUtf8(email.c_str())); }

// The button has no text; its style sheet is what shows the colour, so this must run after each
// change of m_color.
void signUpDialog::ShowColor() { m_colorButton->setStyleSheet(ColorButtonStyle(m_color)); }

// Checks stop at the first failure, in the order e-mail, name, password, which differs from the
// row order. With a valid e-mail and both other fields empty, only "Name is too short" appears. A
// single character is enough for either field.
void signUpDialog::OnOKClick()
{
    m_error->clear();
    if (!IsValidEmail(GetEmail().c_str()))
        return m_error->setText(Tr("Wrong email"));
    if (GetName().empty())
        return m_error->setText(Tr("Name is too short"));
    if (GetPassword().empty())
        return m_error->setText(Tr("Password is too short"));
    accept();
}

void signUpDialog::onChangeColorClick()
{
    // The button is restyled only when PickColor reports true.
    if (PickColor(this, &m_color))
        ShowColor();
}

bool signUpDialog::eventFilter(QObject* object, QEvent* event)
{
    if ((object == m_email || object == m_name || object == m_password) && IsEnterKeyPress(event)) {
        OnOKClick();
        // The key is consumed here so that QDialog does not act on the same Enter as well.
        return true;
    }
    return QDialog::eventFilter(object, event);
}

}  // namespace coop
