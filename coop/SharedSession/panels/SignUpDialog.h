// The sign-up page of the cooperative dock panel: a new account's e-mail
// address, password, display name and colour.
#pragma once

#include <QColor>
#include <QDialog>

#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace coop {

class signUpDialog : public QDialog {
    Q_OBJECT
public:
    signUpDialog();

    std::string GetEmail() const;
    std::string GetPassword() const;
    std::string GetName() const;
    QColor GetColor() const { return m_color; }
    void SetEmail(const std::string& email);

    bool eventFilter(QObject* object, QEvent* event) override;

private slots:
    void OnOKClick();
    void onChangeColorClick();

private:
    void ShowColor();

    QLineEdit* m_email;
    QLineEdit* m_password;
    QLineEdit* m_name;
    QPushButton* m_colorButton;
    QLabel* m_error;
    QColor m_color;
};

}  // namespace coop
