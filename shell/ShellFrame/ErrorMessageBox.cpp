#include "ErrorMessageBox.h"

#include <qvl/utils/StringUtils.h>

#include <QCheckBox>
#include <QGridLayout>
#include <QTimer>

ErrorMessageBox::ErrorMessageBox(const QString& text, QWidget* parent)
    : QMessageBox(QMessageBox::Warning, "Error", text, QMessageBox::Ok, parent,
                  Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint),
      m_countTimer(new QTimer(this)),
      m_errors{text.toStdString()}
{
    m_countTimer->setSingleShot(true);
    m_countTimer->setInterval(kCountRefreshMs);
    connect(m_countTimer, &QTimer::timeout, this, &ErrorMessageBox::ShowErrors);
    m_checkBox = new QCheckBox("Do not show this error again during current session", this);
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(m_checkBox, 1, 0, 1, -1);
    else if (layout() != nullptr)
        layout()->addWidget(m_checkBox);
}

void ErrorMessageBox::AddError(const QString& text)
{
    m_errors.push_back(text.toStdString());
    if (m_errors.size() <= kNamedErrors) {
        ShowErrors();
        return;
    }
    if (!m_countTimer->isActive())
        m_countTimer->start();
}

void ErrorMessageBox::ShowErrors()
{
    std::string shown = JoinFirstItems(m_errors, kNamedErrors, "\n\n", "\n\n");
    if (m_errors.size() > kNamedErrors)
        shown += "; the log holds every one.";
    setText(QString::fromStdString(shown));
    ++m_textUpdates;
}

bool ErrorMessageBox::IsSuppressChecked() const { return m_checkBox->isChecked(); }
