// The modal box that shows one logged error, or the errors of one failure,
// with the check box that hides the same error for the rest of the session.
#pragma once

#include <QMessageBox>

class QCheckBox;

class ErrorMessageBox : public QMessageBox {
    Q_OBJECT
public:
    ErrorMessageBox(const QString& text, QWidget* parent);
    bool IsSuppressChecked() const;

private:
    QCheckBox* m_checkBox;
};
