#include "ErrorMessageBox.h"

#include <QCheckBox>
#include <QGridLayout>

ErrorMessageBox::ErrorMessageBox(const QString& text, QWidget* parent)
    : QMessageBox(QMessageBox::Warning, "Error", text, QMessageBox::Ok, parent,
                  Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    // The text is what was logged, file names and reasons as they came: a
    // name with "<" in it is no markup that would hide part of it.
    setTextFormat(Qt::PlainText);
    m_checkBox = new QCheckBox("Do not show this error again during current session", this);
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(m_checkBox, 1, 0, 1, -1);
    else if (layout() != nullptr)
        layout()->addWidget(m_checkBox);
}

bool ErrorMessageBox::IsSuppressChecked() const { return m_checkBox->isChecked(); }
