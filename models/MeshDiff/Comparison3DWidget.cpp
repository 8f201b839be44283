/*
 * Builds the comparison panel in code and turns clicks and edits into signals for its owner; it
 * holds no models and compares nothing itself. The constructor stacks five group boxes, wires the
 * controls to the slots and fills the list of colour tables last. The slots pass events on, with
 * the table's type taken from the list item's data. Compare and Reset scale start disabled and are
 * switched by the owner through the setters.
 */
#include "Comparison3DWidget.h"

#include <qvl/utils/TypedNumbers.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace meshdiff {

namespace {

// Created without an owner; the layout that receives it through addItem takes it over.
QSpacerItem* Spacer() { return new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum); }

// A layout constructed with a widget installs itself on that widget, so this may be called once
// per box.
QHBoxLayout* BoxLayout(QWidget* parent, const char* name)
{
    auto* layout = new QHBoxLayout(parent);
    layout->setObjectName(name);
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);
    return layout;
}

QGroupBox* Group(QWidget* parent, const char* name, int minimumHeight)
{
    auto* box = new QGroupBox(parent);
    box->setObjectName(name);
    box->setMinimumSize(0, minimumHeight);
    // 16777215 is Qt's own maximum widget size, so the width is unlimited while the height stops
    // at 55. A minimum of 55 therefore fixes the height, and 45 leaves ten pixels of play.
    box->setMaximumSize(16777215, 55);
    return box;
}

// The translation context is "ComparisonWidget", not the class name; catalogue entries under
// another context would not be found.
QString Tr(const char* text) { return QCoreApplication::translate("ComparisonWidget", text); }

}  // namespace

Comparison3DWidget::Comparison3DWidget(QWidget* parent) : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName("ComparisonWidget");
    resize(335, 305);
    setMinimumSize(335, 180);
    setMaximumSize(450, 350);
    setWindowTitle(Tr("Comparison 3D models"));
    auto* vertical = new QVBoxLayout(this);
    vertical->setObjectName("verticalLayout");
    vertical->setSpacing(6);
    vertical->setContentsMargins(11, 11, 11, 11);

    QGroupBox* work = Group(this, "gbWork", 45);
    work->setLayoutDirection(Qt::LeftToRight);
    work->setAlignment(Qt::AlignJustify | Qt::AlignVCenter);
    QHBoxLayout* buttons = BoxLayout(work, "horizontalLayout");
    m_compare = new QPushButton(Tr("Compare"), work);
    m_compare->setObjectName("pbCompare");
    m_compare->setEnabled(false);
    m_exchange = new QPushButton(Tr("Interchange"), work);
    m_exchange->setObjectName("pbExchange");
    m_resetScale = new QPushButton(Tr("Reset scale"), work);
    m_resetScale->setObjectName("pbResetScale");
    m_resetScale->setEnabled(false);
    buttons->addItem(Spacer());
    buttons->addWidget(m_compare);
    buttons->addItem(Spacer());
    buttons->addWidget(m_exchange);
    buttons->addItem(Spacer());
    buttons->addWidget(m_resetScale);
    buttons->addItem(Spacer());
    vertical->addWidget(work);

    // Each call also appends its box to the vertical layout, so the order of the calls is the
    // order on screen.
    auto lineGroup = [&](const char* boxName, const char* layoutName, const char* editName, const char* title,
                         const char* placeholder) {
        QGroupBox* box = Group(this, boxName, 55);
        box->setTitle(Tr(title));
        QHBoxLayout* layout = BoxLayout(box, layoutName);
        auto* edit = new QLineEdit(box);
        edit->setObjectName(editName);
        edit->setMinimumWidth(50);
        edit->setReadOnly(true);
        edit->setPlaceholderText(Tr(placeholder));
        layout->addWidget(edit);
        vertical->addWidget(box);
        return edit;
    };
    m_reference = lineGroup("gbReference", "horizontalLayout_2", "ledReferenceModel",
                            "Reference model:", "select reference model");
    m_compared =
        lineGroup("gbCompared", "horizontalLayout_3", "ledComparedModel", "Compared model:", "select compared model");

    QGroupBox* options = Group(this, "gbOptions", 55);
    options->setTitle(Tr("Quality map"));
    QHBoxLayout* optionsLayout = BoxLayout(options, "horizontalLayout_4");
    auto* ramps = new QLabel(Tr("Preset Ramps"), options);
    ramps->setObjectName("labPresetRamps");
    QSizePolicy fixed(QSizePolicy::Fixed, QSizePolicy::Preferred);
    // setSizePolicy replaces the whole policy, so the label's height-for-width flag is carried
    // over into the new one.
    fixed.setHeightForWidth(ramps->sizePolicy().hasHeightForWidth());
    ramps->setSizePolicy(fixed);
    m_presetRamps = new QComboBox(options);
    m_presetRamps->setObjectName("cbPresetRamps");
    optionsLayout->addWidget(ramps);
    optionsLayout->addWidget(m_presetRamps);
    vertical->addWidget(options);

    QGroupBox* equalizer = Group(this, "gbEqualizer", 55);
    equalizer->setTitle(Tr("Equalizer"));
    QHBoxLayout* equalizerLayout = BoxLayout(equalizer, "horizontalLayout_5");
    auto* zero = new QLabel(Tr("Zero sensitivity"), equalizer);
    zero->setObjectName("labZeroSensitivity");
    // Typed as every number of the program is typed: "0.002" is never 2 mm.
    m_zeroSensitivity = new QtUtils::TypedDoubleSpinBox(equalizer);
    m_zeroSensitivity->setObjectName("dbsZeroSensitivity");
    // The decimals must be set first: a spin box rounds its value to them, and with Qt's default
    // of two, 0.001 would become 0.
    m_zeroSensitivity->setDecimals(5);
    m_zeroSensitivity->setSingleStep(0.0005);
    m_zeroSensitivity->setValue(0.001);
    equalizerLayout->addWidget(zero);
    equalizerLayout->addWidget(m_zeroSensitivity);
    equalizerLayout->addItem(Spacer());
    vertical->addWidget(equalizer);
    QMetaObject::connectSlotsByName(this);

    // The slots do not follow Qt's on_object_signal naming, so these connections are what wires
    // them. The sensitivity already has its start value and sends no signal for it.
    connect(m_compare, SIGNAL(clicked(bool)), this, SLOT(OnRestart(bool)));
    connect(m_exchange, SIGNAL(clicked(bool)), this, SLOT(OnExchangePress(bool)));
    connect(m_resetScale, SIGNAL(clicked(bool)), this, SLOT(OnResetScale(bool)));
    connect(m_zeroSensitivity, SIGNAL(valueChanged(double)), this, SLOT(OnChangeSensitivity(double)));
    connect(m_presetRamps, SIGNAL(currentIndexChanged(int)), this, SLOT(OnChangeColorScale(int)));

    // An empty combo box makes its first item current, so the panel starts with table 3. That
    // change is signalled during construction, before an owner can connect, so the owner has to
    // read GetColorTable for the start value. Position and type differ: index 0 holds table 3,
    // index 1 table 1 and index 3 table 4, which is why the type is stored as item data.
    for (ColorTableType type : {3, 1, 2, 4, 5, 6, 7, 8, 9, 10})
        m_presetRamps->addItem(QString::fromStdString(GetColorTableName(type)), type);
}

void Comparison3DWidget::SetModelTitles(const QString& reference, const QString& compared)
{
    m_reference->setText(reference);
    m_compared->setText(compared);
}

void Comparison3DWidget::SetCompareEnabled(bool enabled) { m_compare->setEnabled(enabled); }

void Comparison3DWidget::SetResetScaleEnabled(bool enabled) { m_resetScale->setEnabled(enabled); }

ColorTableType Comparison3DWidget::GetColorTable() const { return m_presetRamps->currentData(Qt::UserRole).toInt(); }

void Comparison3DWidget::OnRestart(bool) { emit Start(); }

void Comparison3DWidget::OnExchangePress(bool)
{
    // The panel swaps the titles itself before it emits, so a listener already sees the new order
    // and has to swap the models to match.
    const QString reference = m_reference->text();
    m_reference->setText(m_compared->text());
    m_compared->setText(reference);
    emit InterchangeModels();
}

void Comparison3DWidget::OnResetScale(bool) { emit ResetScale(); }

void Comparison3DWidget::OnChangeSensitivity(double value) { emit ChangedSensitivity(value); }

// Qt reports index -1 when the list has no current item; that has no data and would be sent as
// table 0.
void Comparison3DWidget::OnChangeColorScale(int index)
{
    emit ChangedColorScale(m_presetRamps->itemData(index, Qt::UserRole).toInt());
}

}  // namespace meshdiff
