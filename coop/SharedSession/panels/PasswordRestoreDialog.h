// The password restore page: the user asks for a token sent to the e-mail
// address, then enters it with a new password. The form checks what is typed;
// the session makes the server calls and writes their outcome back.
#pragma once

#include <QDialog>

#include <string>

class QLabel;
class QLineEdit;

namespace coop {

class passwordrestoredialog : public QDialog {
    Q_OBJECT
public:
    passwordrestoredialog();

    std::string GetEmail() const;
    // Leading and trailing blanks and line feeds removed.
    std::string GetToken() const;
    std::string GetNewPassword() const;
    // In the line beside "Request token": red with the error flag, else green.
    void ShowMessage(const std::string& text, bool error);
    // In red, in the line beside "Change password".
    void ShowError(const std::string& text);

signals:
    void onRequestTokenButtonClicked();
    void onEnterTokenButtonClicked();

public slots:
    void onRequestTokenButtonClick();
    void onEnterTokenButtonClick();

private:
    void ClearMessages();

    QLineEdit* m_email;
    QLineEdit* m_token;
    QLineEdit* m_password;
    QLabel* m_requestMessage;
    QLabel* m_changeMessage;
};

// The token as the server wants it: blanks, then line feeds, are removed
// from the front, then from the back, in that order.
std::string TrimToken(std::string token);

}  // namespace coop
