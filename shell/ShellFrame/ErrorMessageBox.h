// The modal box that shows logged errors. While it is open, further errors
// join it instead of opening boxes of their own in nested event loops; past
// the first few it names, it only counts them.
#pragma once

#include <QMessageBox>

#include <string>
#include <vector>

class QCheckBox;
class QTimer;

class ErrorMessageBox : public QMessageBox {
    Q_OBJECT
public:
    // The box names this many errors; the others are counted.
    static constexpr size_t kNamedErrors = 10;

    ErrorMessageBox(const QString& text, QWidget* parent);
    // Past the errors it names, the count in the box's text is brought up to
    // date at most this often.
    static constexpr int kCountRefreshMs = 250;

    // Adds one more error to the open box. Past the errors it names, its
    // text changes at most once every kCountRefreshMs, however many errors
    // come meanwhile, and once more after the last: every change lays the
    // whole box out again, which costs milliseconds, so errors that come one
    // per pass of the event loop (a long list of files that do not open)
    // must not pay it each.
    void AddError(const QString& text);
    int ErrorCount() const { return static_cast<int>(m_errors.size()); }
    // How many times the text was made, its first one included.
    int TextUpdates() const { return m_textUpdates; }
    bool IsSuppressChecked() const;

private:
    void ShowErrors();

    QCheckBox* m_checkBox;
    QTimer* m_countTimer;
    std::vector<std::string> m_errors;
    int m_textUpdates = 1;
};
