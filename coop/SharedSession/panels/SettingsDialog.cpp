/*
 * Shows a slider for the cursor size and a button that opens a folder editor supplied from
 * outside. Slider moves are reported at once by signal, not held back until OK, and the label
 * beside the slider follows them. The editor is one function shared by all these dialogs, so it
 * can be installed before any of them exists.
 */
#include "SettingsDialog.h"

#include "FormStyle.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace coop {

namespace {

// The form's texts are translated in the form's own name.
QString Tr(const char* text) { return QCoreApplication::translate("SettingsDialog", text); }

// A static inside the function is built on first use, so the editor can be set at any point of
// start-up. It is returned by reference for the setter to assign to, and stays empty until then.
std::function<void(QWidget*, const QString&)>& LocalFoldersEditor()
{
    static std::function<void(QWidget*, const QString&)> editor;
    return editor;
}

}  // namespace

void SettingsDialog::SetLocalFoldersEditor(std::function<void(QWidget* parent, const QString& info)> editor)
{
    LocalFoldersEditor() = std::move(editor);
}

SettingsDialog::SettingsDialog(int size, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SettingsDialog"));
    setWindowModality(Qt::WindowModal);
    resize(299, 133);
    setWindowTitle(Tr("Cooperative mode settings"));
    auto* column = Margined(new QVBoxLayout(this), "verticalLayout");
    auto* group = new QGroupBox(Tr("Settings"), this);
    group->setObjectName(QStringLiteral("groupBox_2"));
    auto* groupColumn = Margined(new QVBoxLayout(group), "verticalLayout_6");
    auto* row = new QHBoxLayout();
    row->setObjectName(QStringLiteral("horizontalLayout_6"));
    auto* label = new QLabel(Tr("Mouse cursors size"), group);
    label->setObjectName(QStringLiteral("label"));
    m_slider = new QSlider(Qt::Horizontal, group);
    m_slider->setObjectName(QStringLiteral("horizontalSliderMouseCursorsSize"));
    m_slider->setRange(1, 30);
    m_slider->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_sizeLabel = new QLabel(group);
    m_sizeLabel->setObjectName(QStringLiteral("labelMouseCursorsSize"));
    auto* unit = new QLabel(Tr("px"), group);
    unit->setObjectName(QStringLiteral("label_2"));
    row->addWidget(label);
    row->addWidget(m_slider);
    row->addWidget(m_sizeLabel);
    row->addWidget(unit);
    groupColumn->addLayout(row);
    auto* folders = new QPushButton(Tr("Select Local Folders"), group);
    folders->setObjectName(QStringLiteral("pushButtonLocalFolders"));
    groupColumn->addWidget(folders);
    column->addWidget(group);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    box->setObjectName(QStringLiteral("buttonBox"));
    column->addWidget(box);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);

    // A size out of range is shown as given; the slider rests at the nearer
    // bound and nothing is announced until it moves.
    m_sizeLabel->setText(QString::number(static_cast<unsigned>(size)));
    // For a size of 40 the label reads 40 while the slider stands at 30. Were the slot connected
    // before this call, it would rewrite the label to 30 and emit that size.
    m_slider->setValue(size);
    connect(m_slider, &QSlider::valueChanged, this, &SettingsDialog::onMouseCursorsSizeChanged);
    connect(folders, &QPushButton::clicked, this, &SettingsDialog::onLocalFoldersClicked);
}

void SettingsDialog::onMouseCursorsSizeChanged(int in_iNewValue)
{
    m_sizeLabel->setText(QString::number(static_cast<unsigned>(in_iNewValue)));
    // When the slider itself made the call it already holds this value; setting an equal value
    // emits nothing, so this does not loop.
    m_slider->setValue(in_iNewValue);
    emit mouseCursorsSizeChanged(in_iNewValue);
}

void SettingsDialog::onLocalFoldersClicked()
{
    // Calling an empty std::function would throw, so without an installed editor the button does
    // nothing.
    if (LocalFoldersEditor())
        LocalFoldersEditor()(this, Tr("Root folders are used to search videos and other data."));
}

}  // namespace coop
