/*
 * Builds the two-step form in the constructor and puts local checks between its buttons and its
 * signals. A click on either action button first clears both message lines, then the typed fields
 * are tested, and only input that passes makes the dialog emit a signal. A listener can then read
 * the fields through the getters and write an outcome to the line beside the button concerned.
 * Both steps read the address from the one email field, so it must still be filled in for the
 * second.
 */
#include "PasswordRestoreDialog.h"

#include "CoopUtils.h"
#include "FormStyle.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace coop {

// The two loops treat the front and the back separately, each dropping all blanks before any line
// feeds. " \nabc\n " becomes "abc", while in "\n abc" the blank behind the line feed stays, since
// the blank pass is over by then.
std::string TrimToken(std::string token)
{
    // When the token holds nothing but c, the search gives npos; clamped to the length, it erases
    // the whole token.
    for (const char c : {' ', '\n'})
        token.erase(0, std::min(token.find_first_not_of(c), token.size()));
    // For a token that is empty or holds nothing but c the search gives npos, and npos + 1 wraps
    // to 0, so everything is erased.
    for (const char c : {' ', '\n'})
        token.erase(token.find_last_not_of(c) + 1);
    return token;
}

namespace {

// The form's texts are translated in the form's own name.
QString Tr(const char* text) { return QCoreApplication::translate("passwordrestoredialog", text); }

QLabel* WrappedLabel(const QString& text, const char* name, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setWordWrap(true);
    return label;
}

QWidget* Gap(const char* name, QWidget* parent)
{
    auto* gap = new QWidget(parent);
    gap->setObjectName(QLatin1String(name));
    gap->setMinimumHeight(10);
    return gap;
}

}  // namespace

passwordrestoredialog::passwordrestoredialog()
{
    setObjectName(QStringLiteral("passwordrestoredialog"));
    resize(254, 325);
    setWindowTitle(Tr("Forgot password?"));
    QVBoxLayout* column = FramedColumn(this, new QVBoxLayout(), "verticalLayout", "verticalLayout_2");
    // The widget that the returned column sits on becomes the parent of the fields and buttons
    // below.
    QWidget* frame = column->parentWidget();

    auto* cancel = new QPushButton(Tr("<-- Go back"), frame);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    cancel->setMinimumWidth(70);
    column->addWidget(cancel);
    column->addWidget(Gap("widget", frame));
    QLabel* explanation = WrappedLabel(Tr("1. If you forgot your password, please type your email to the field "
                                          "below and press 'Request token'. You'll receive an email with a token "
                                          "to change password. "),
                                       "label", frame);
    explanation->setTextFormat(Qt::PlainText);
    column->addWidget(explanation);
    auto* emailRow = new QHBoxLayout();
    emailRow->setObjectName(QStringLiteral("horizontalLayout"));
    emailRow->setSpacing(6);
    auto* emailLabel = new QLabel(Tr("Email"), frame);
    emailLabel->setObjectName(QStringLiteral("label_8"));
    m_email = new QLineEdit(frame);
    m_email->setObjectName(QStringLiteral("lineEditEmail"));
    m_email->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    emailRow->addWidget(emailLabel);
    emailRow->addWidget(m_email);
    column->addLayout(emailRow);

    auto* requestRow = new QWidget(frame);
    requestRow->setObjectName(QStringLiteral("widget_3"));
    auto* requestLayout = new QHBoxLayout(requestRow);
    requestLayout->setObjectName(QStringLiteral("horizontalLayout_3"));
    requestLayout->setSpacing(6);
    requestLayout->setContentsMargins(0, 0, 0, 0);
    requestLayout->setSizeConstraint(QLayout::SetMinimumSize);
    // Empty until a message is shown, but its expanding width already holds the button at the
    // right end of the row.
    m_requestMessage = WrappedLabel(QString(), "label_3", requestRow);
    m_requestMessage->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* request = new QPushButton(Tr("Request token"), requestRow);
    request->setObjectName(QStringLiteral("requestTokenButton"));
    request->setMinimumWidth(70);
    requestLayout->addWidget(m_requestMessage);
    requestLayout->addWidget(request);
    column->addWidget(requestRow);
    column->addWidget(Gap("widget_2", frame));
    column->addWidget(
        WrappedLabel(Tr("2. Type received to your email token and new password into fields below:"), "label_4", frame));

    auto* form = new QFormLayout();
    form->setObjectName(QStringLiteral("formLayout_2"));
    form->setSpacing(6);
    auto* tokenLabel = new QLabel(Tr("Token"), frame);
    tokenLabel->setObjectName(QStringLiteral("label_5"));
    m_token = new QLineEdit(frame);
    m_token->setObjectName(QStringLiteral("lineEdit"));
    auto* passwordLabel = new QLabel(Tr("New password"), frame);
    passwordLabel->setObjectName(QStringLiteral("label_7"));
    m_password = new QLineEdit(frame);
    m_password->setObjectName(QStringLiteral("lineEdit_2"));
    // Hides the characters on screen only; text() still gives what was typed.
    m_password->setEchoMode(QLineEdit::Password);
    form->addRow(tokenLabel, m_token);
    form->addRow(passwordLabel, m_password);
    column->addLayout(form);

    auto* changeRow = new QHBoxLayout();
    changeRow->setObjectName(QStringLiteral("horizontalLayout_2"));
    changeRow->setSpacing(6);
    m_changeMessage = new QLabel(frame);
    m_changeMessage->setObjectName(QStringLiteral("label_6"));
    m_changeMessage->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* change = new QPushButton(Tr("Change password"), frame);
    change->setObjectName(QStringLiteral("enterTokenButton"));
    changeRow->addWidget(m_changeMessage);
    changeRow->addWidget(change);
    column->addLayout(changeRow);

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(request, &QPushButton::clicked, this, &passwordrestoredialog::onRequestTokenButtonClick);
    connect(change, &QPushButton::clicked, this, &passwordrestoredialog::onEnterTokenButtonClick);
}

// Of the three getters only the one for the token goes through TrimToken.
std::string passwordrestoredialog::GetEmail() const { return Utf8Of(m_email); }
std::string passwordrestoredialog::GetToken() const { return TrimToken(Utf8Of(m_token)); }
std::string passwordrestoredialog::GetNewPassword() const { return Utf8Of(m_password); }

void passwordrestoredialog::ShowMessage(const std::string& text, bool error)
{
    ShowLabelMessage(m_requestMessage, text, error);
}

void passwordrestoredialog::ShowError(const std::string& text) { ShowLabelMessage(m_changeMessage, text, true); }

// Run at the start of each checked click, so that a message from an earlier attempt does not stand
// beside the new outcome.
void passwordrestoredialog::ClearMessages()
{
    ShowLabelMessage(m_requestMessage, "", true);
    ShowLabelMessage(m_changeMessage, "", true);
}

// A refused address ends here with a message and no signal, so a listener can rely on GetEmail()
// having passed IsValidEmail when the signal comes from this slot.
void passwordrestoredialog::onRequestTokenButtonClick()
{
    ClearMessages();
    if (IsValidEmail(GetEmail().c_str()))
        emit onRequestTokenButtonClicked();
    else
        ShowMessage(Tr("Invalid email").toStdString(), true);
}

// The checks run from the top of the form down and stop at the first failure, so one message shows
// at a time. With a valid address and a token of three blanks, trimming leaves nothing, "Invalid
// token" appears and the password is not looked at.
void passwordrestoredialog::onEnterTokenButtonClick()
{
    ClearMessages();
    if (!IsValidEmail(GetEmail().c_str()))
        return ShowError(Tr("Type your email above").toStdString());
    if (GetToken().empty())
        return ShowError(Tr("Invalid token").toStdString());
    if (GetNewPassword().empty())
        return ShowError(Tr("Invalid password").toStdString());
    emit onEnterTokenButtonClicked();
}

}  // namespace coop
