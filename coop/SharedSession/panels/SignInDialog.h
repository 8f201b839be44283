// The sign-in page of the cooperative dock panel: e-mail address and
// password, checked here and handed to the session, which signs in.
#pragma once

#include <QDialog>

#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace coop {

class signindialog : public QDialog {
    Q_OBJECT
public:
    signindialog();

    std::string GetEmail() const;
    std::string GetPassword() const;
    void SetEmail(const std::string& email);
    void SetPassword(const std::string& password);
    void ShowError(const std::string& text);
    // While the session signs in: "OK" and the fields take no input.
    void SetBusy(bool busy);

    bool eventFilter(QObject* object, QEvent* event) override;

signals:
    void OKClicked();
    void forgetPasswordClicked();

private slots:
    void OnOKClick();

private:
    QLineEdit* m_email;
    QLineEdit* m_password;
    QPushButton* m_forget;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    QLabel* m_error;
};

}  // namespace coop
