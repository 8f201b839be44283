// The modal box that shows logged errors. While it is open, further errors
// join it instead of opening boxes of their own in nested event loops.
#pragma once

#include <QMessageBox>

class QCheckBox;

class ErrorMessageBox : public QMessageBox {
    Q_OBJECT
public:
    ErrorMessageBox(const QString& text, QWidget* parent);
    // Adds one more error to the open box.
    void AddError(const QString& text);
    int ErrorCount() const { return m_count; }
    bool IsSuppressChecked() const;

private:
    QCheckBox* m_checkBox;
    int m_count = 1;
};
