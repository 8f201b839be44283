// The modal box that shows logged errors. While it is open, further errors
// join it instead of opening boxes of their own in nested event loops; past
// the first few it names, it only counts them.
#pragma once

#include <QMessageBox>

#include <string>
#include <vector>

class QCheckBox;

class ErrorMessageBox : public QMessageBox {
    Q_OBJECT
public:
    // The box names this many errors; the others are counted.
    static constexpr size_t kNamedErrors = 10;

    ErrorMessageBox(const QString& text, QWidget* parent);
    // Adds one more error to the open box. Past the errors it names, its
    // text changes once per pass of the event loop, however many errors
    // come in that pass: a burst of errors costs no layout per error.
    void AddError(const QString& text);
    int ErrorCount() const { return static_cast<int>(m_errors.size()); }
    bool IsSuppressChecked() const;

private:
    void ShowErrors();

    QCheckBox* m_checkBox;
    std::vector<std::string> m_errors;
    bool m_countPending = false;
};
