/*
 * Builds the sign-in form in code and tests what was typed before anything is signalled. OK, or
 * Enter in either field, leads to OnOKClick, which clears the old message, checks the e-mail and
 * then the password, and emits OKClicked only when both pass. The dialog stays open at that point:
 * whoever handles the signal can read the fields through the getters and answer through SetBusy
 * and ShowError. Setters take UTF-8 text.
 */
#include "SignInDialog.h"

#include "CoopUtils.h"
#include "FormStyle.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace coop {

namespace {

// The form's texts are translated in the form's own name.
QString Tr(const char* text) { return QCoreApplication::translate("signindialog", text); }

}  // namespace

signindialog::signindialog()
{
    setObjectName(QStringLiteral("signindialog"));
    resize(326, 162);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    setWindowTitle(Tr("Sign In"));
    QVBoxLayout* column = FramedColumn(this, new QHBoxLayout(), "horizontalLayout_2", "verticalLayout");
    // The widget that holds the column becomes the parent of the fields, labels and buttons, so Qt
    // deletes them with it and the raw member pointers need no delete.
    QWidget* frame = column->parentWidget();
    auto* form = new QFormLayout();
    form->setObjectName(QStringLiteral("formLayout"));
    form->setSpacing(6);
    m_email = new QLineEdit(frame);
    m_email->setObjectName(QStringLiteral("lineEditEmail"));
    m_email->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_password = new QLineEdit(frame);
    m_password->setObjectName(QStringLiteral("lineEditPassword"));
    m_password->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_password->setEchoMode(QLineEdit::Password);
    auto* emailLabel = new QLabel(Tr("Email"), frame);
    emailLabel->setObjectName(QStringLiteral("label_2"));
    auto* passwordLabel = new QLabel(Tr("Password"), frame);
    passwordLabel->setObjectName(QStringLiteral("label_3"));
    form->addRow(emailLabel, m_email);
    form->addRow(passwordLabel, m_password);
    column->addLayout(form);
    auto* buttons = new QHBoxLayout();
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    buttons->setSpacing(6);
    m_forget = new QPushButton(Tr("Forgot password?"), frame);
    m_forget->setObjectName(QStringLiteral("forgetPasswordButton"));
    m_ok = new QPushButton(Tr("OK"), frame);
    m_ok->setObjectName(QStringLiteral("okButton"));
    m_cancel = new QPushButton(Tr("Cancel"), frame);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    // "Forgot password?" is left out, so its width follows its text.
    for (QPushButton* button : {m_ok, m_cancel}) {
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        button->setMinimumWidth(70);
    }
    buttons->addWidget(m_forget);
    // The expanding spacer takes the spare width, which keeps "Forgot password?" at the left and
    // pushes OK and Cancel to the right.
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    column->addLayout(buttons);
    m_error = new QLabel(frame);
    m_error->setObjectName(QStringLiteral("label"));
    column->addWidget(m_error);

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Both fields are watched so that Enter submits the form. Left to QDialog, the key could click
    // an auto-default button instead, and "Forgot password?" is the first one created.
    m_email->installEventFilter(this);
    m_password->installEventFilter(this);
    m_error->setStyleSheet(QLatin1String(kErrorStyle));
    connect(m_ok, &QPushButton::clicked, this, &signindialog::OnOKClick);
    // One signal is passed on as another: nothing is checked, so this works with empty fields too.
    connect(m_forget, &QPushButton::clicked, this, &signindialog::forgetPasswordClicked);
}

std::string signindialog::GetEmail() const { return Utf8Of(m_email); }
std::string signindialog::GetPassword() const { return Utf8Of(m_password); }
void signindialog::SetEmail(const std::string& email) { m_email->setText(QString::fromUtf8(email.c_str())); }
void signindialog::SetPassword(const std::string& password)
{
    m_password->setText(QString::fromUtf8(password.c_str()));
}
void signindialog::ShowError(const std::string& text) { m_error->setText(QString::fromUtf8(text.c_str())); }

// Cancel and "Forgot password?" stay usable while busy. A disabled field gets no key presses, so
// Enter cannot submit a second time either. Nothing in this class ends the busy state by itself;
// the caller has to pass false.
void signindialog::SetBusy(bool busy)
{
    for (QWidget* input : std::initializer_list<QWidget*>{m_email, m_password, m_ok})
        input->setEnabled(!busy);
}

void signindialog::OnOKClick()
{
    // An earlier message must not remain beside an attempt that passes.
    ShowError("");
    const std::string email = GetEmail();
    const std::string password = GetPassword();
    // The first failed check ends the attempt, so a bad e-mail with an empty password shows only
    // "Invalid email".
    if (!IsValidEmail(email.c_str()))
        return ShowError(Tr("Invalid email").toStdString());
    if (password.empty())
        return ShowError(Tr("Wrong password").toStdString());
    emit OKClicked();
}

bool signindialog::eventFilter(QObject* object, QEvent* event)
{
    if ((object == m_email || object == m_password) && IsEnterKeyPress(event)) {
        OnOKClick();
        // Returning true consumes the key press; otherwise the dialog would handle the same Enter
        // again.
        return true;
    }
    return QDialog::eventFilter(object, event);
}

}  // namespace coop
