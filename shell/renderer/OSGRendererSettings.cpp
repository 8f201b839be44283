/*
 * Builds the settings panel and keeps its controls and the renderer's state in step in both
 * directions. A user's click goes through a toggled handler to a setter of the renderer; the
 * renderer's Updated event leads back to UpdateFromRenderer, which reloads the controls. The
 * m_updating flag separates the two paths, so that controls set from the renderer do not write to
 * it again. The renderer is locked for each use and may be gone by then, in which case the
 * handlers do nothing.
 */
#include "OSGRendererSettings.h"

#include <qvl/Delivery.h>
#include <qvl/ScopeGuard.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMetaObject>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Indexed by render mode, so the order must match the buttons and names arrays in setupUi and the
// cases in ModeButton.
const char* const kIcons[] = {"points.png", "wire.png", "flat.png", "smooth.png", "textures.png"};

QString Translated(const char* text) { return QCoreApplication::translate("COSGRendererSettings", text); }

}  // namespace

void Ui_COSGRendererSettings::setupUi(QWidget* panel)
{
    if (panel->objectName().isEmpty())
        panel->setObjectName(QString::fromUtf8("COSGRendererSettings"));
    panel->resize(304, 194);
    // Fixed vertically: the panel keeps the height its contents ask for, while its width may
    // follow the accordion.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHorizontalStretch(0);
    policy.setVerticalStretch(0);
    policy.setHeightForWidth(panel->sizePolicy().hasHeightForWidth());
    panel->setSizePolicy(policy);
    verticalLayout = new QVBoxLayout(panel);
    verticalLayout->setSpacing(6);
    verticalLayout->setContentsMargins(11, 11, 11, 11);
    verticalLayout->setObjectName(QString::fromUtf8("verticalLayout"));
    groupBox = new QGroupBox(panel);
    groupBox->setObjectName(QString::fromUtf8("groupBox"));
    horizontalLayout = new QHBoxLayout(groupBox);
    horizontalLayout->setSpacing(6);
    horizontalLayout->setContentsMargins(11, 11, 11, 11);
    horizontalLayout->setObjectName(QString::fromUtf8("horizontalLayout"));
    QToolButton** buttons[] = {&toolButtonPoints, &toolButtonWire, &toolButtonFlat, &toolButtonSmooth,
                               &toolButtonTexture};
    const char* const names[] = {"toolButtonPoints", "toolButtonWire", "toolButtonFlat", "toolButtonSmooth",
                                 "toolButtonTexture"};
    // The loop index is the render mode. Index 1, for instance, takes "wire.png", is named
    // toolButtonWire and is stored in that member; reordering one array alone would put the wrong
    // icon or name on a button.
    for (int mode = 0; mode < 5; ++mode) {
        QToolButton* button = new QToolButton(groupBox);
        button->setObjectName(QString::fromUtf8(names[mode]));
        QIcon icon;
        icon.addFile(QString::fromUtf8(":/VKServerMainFrame/Resources/renderer/") + kIcons[mode], QSize(),
                     QIcon::Normal, QIcon::Off);
        button->setIcon(icon);
        button->setIconSize(QSize(32, 32));
        button->setCheckable(true);
        // Auto-exclusive buttons with the same parent act as a group: checking one unchecks the
        // other. A change of mode therefore emits toggled twice, once with false and once with
        // true.
        button->setAutoExclusive(true);
        horizontalLayout->addWidget(button);
        *buttons[mode] = button;
    }
    // The expanding spacer takes up the spare width and keeps the buttons together at the left.
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    verticalLayout->addWidget(groupBox);
    groupBox_2 = new QGroupBox(panel);
    groupBox_2->setObjectName(QString::fromUtf8("groupBox_2"));
    verticalLayout_2 = new QVBoxLayout(groupBox_2);
    verticalLayout_2->setSpacing(6);
    verticalLayout_2->setContentsMargins(11, 11, 11, 11);
    verticalLayout_2->setObjectName(QString::fromUtf8("verticalLayout_2"));
    checkBoxAxis = new QCheckBox(groupBox_2);
    checkBoxAxis->setObjectName(QString::fromUtf8("checkBoxAxis"));
    verticalLayout_2->addWidget(checkBoxAxis);
    checkBoxBackface = new QCheckBox(groupBox_2);
    checkBoxBackface->setObjectName(QString::fromUtf8("checkBoxBackface"));
    verticalLayout_2->addWidget(checkBoxBackface);
    verticalLayout->addWidget(groupBox_2);
    retranslateUi(panel);
    // Finds child widgets by object name, so it has to come after the names are set.
    QMetaObject::connectSlotsByName(panel);
}

void Ui_COSGRendererSettings::retranslateUi(QWidget* panel)
{
    panel->setWindowTitle(Translated("COSGRendererSettings"));
    groupBox->setTitle(Translated("Style"));
    // The text is only a placeholder, as a QToolButton shows just its icon by default.
    for (QToolButton* button : {toolButtonPoints, toolButtonWire, toolButtonFlat, toolButtonSmooth, toolButtonTexture})
        button->setText(Translated("..."));
    groupBox_2->setTitle(Translated("Options"));
    checkBoxAxis->setText(Translated("Show origin and axis"));
    checkBoxBackface->setText(Translated("Backface culling"));
}

COSGRendererSettings::COSGRendererSettings(vk::IFastGenericOSGRenderer* renderer, QWidget* parent)
    : QWidget(parent), m_ui(new Ui_COSGRendererSettings), m_renderer(renderer)
{
    m_ui->setupUi(this);
    setObjectName(QString::fromUtf8("SettingsOSGRenderer"));
    // The mode controls start disabled and are still so after UpdateFromRenderer if the renderer
    // is gone or does not offer I3DRenderer3.
    SetModeControlsEnabled(false);
    UpdateFromRenderer();
    // Connected after the first UpdateFromRenderer, so loading the initial state calls none of
    // these handlers.
    connect(m_ui->checkBoxAxis, &QCheckBox::toggled, this, [this](bool checked) { OnAxisToggled(checked); });
    connect(m_ui->checkBoxBackface, &QCheckBox::toggled, this,
            [this](bool checked) { OnBackfaceCullingToggled(checked); });
    connect(m_ui->toolButtonPoints, &QToolButton::toggled, this, &COSGRendererSettings::OnPointsToggled);
    connect(m_ui->toolButtonWire, &QToolButton::toggled, this, &COSGRendererSettings::OnWireToggled);
    connect(m_ui->toolButtonFlat, &QToolButton::toggled, this, &COSGRendererSettings::OnFlatToggled);
    connect(m_ui->toolButtonSmooth, &QToolButton::toggled, this, &COSGRendererSettings::OnSmoothToggled);
    connect(m_ui->toolButtonTexture, &QToolButton::toggled, this, &COSGRendererSettings::OnTextureToggled);
    // The handler changes widgets, which Qt allows only in the GUI thread, hence the delivery on
    // the owner's thread.
    m_renderer.Connect(&vk::I3DRenderer::UpdatedEvent, this, &COSGRendererSettings::OnRendererUpdated,
                       qvl::DELIVERY_OWNER_THREAD);
}

COSGRendererSettings::~COSGRendererSettings()
{
    // Every widget made in setupUi has a parent within the panel, so Qt deletes them with the
    // panel and not through m_ui.
    m_ui.reset();
    m_renderer = nullptr;
}

// Returns null for a mode without a button. The loops over modes 0 to 4 use the result unchecked,
// so each of these values needs a case here.
QToolButton* COSGRendererSettings::ModeButton(int mode) const
{
    switch (mode) {
    case vk::kRenderModePoints:
        return m_ui->toolButtonPoints;
    case vk::kRenderModeWire:
        return m_ui->toolButtonWire;
    case vk::kRenderModeFlat:
        return m_ui->toolButtonFlat;
    case vk::kRenderModeSmooth:
        return m_ui->toolButtonSmooth;
    case vk::kRenderModeTextured:
        return m_ui->toolButtonTexture;
    default:
        return nullptr;
    }
}

void COSGRendererSettings::SetLocked(bool locked)
{
    m_ui->checkBoxAxis->setEnabled(!locked);
    SetModeControlsEnabled(!locked);
}

void COSGRendererSettings::SetModeControlsEnabled(bool enabled)
{
    for (int mode = 0; mode < 5; ++mode)
        ModeButton(mode)->setEnabled(enabled);
    m_ui->checkBoxBackface->setEnabled(enabled);
}

// An unknown mode leaves the checked button as it was. Otherwise the exclusive group unchecks the
// previous button.
void COSGRendererSettings::SelectModeButton(int mode)
{
    if (QToolButton* button = ModeButton(mode))
        button->setChecked(true);
}

void COSGRendererSettings::UpdateModeAvailability()
{
    qvl::Ref<vk::IFastGenericOSGRenderer> renderer = m_renderer.Lock();
    qvl::Ref<vk::I3DRenderer3> modes = qvl::QueryRef<vk::I3DRenderer3>(renderer.Get());
    if (!modes)
        return;
    for (int mode = 0; mode < 5; ++mode)
        ModeButton(mode)->setEnabled(modes->IsModeAvailable(mode));
    // Disabled first, so the box stays off if either read below fails. It is enabled only when
    // IsFullModeSet accepts the options of the current mode, which need not be wire.
    m_ui->checkBoxBackface->setEnabled(false);
    int32_t current = 0;
    int32_t word = 0;
    if (renderer->GetRenderMode(&current) >= 0 && renderer->GetRenderModeOptions(current, &word) >= 0)
        m_ui->checkBoxBackface->setEnabled(modes->IsFullModeSet(word));
}

void COSGRendererSettings::UpdateFromRenderer()
{
    m_updating = true;
    // The guard clears the flag on every way out, including the early return for a missing
    // renderer; a flag left set would make the panel ignore all further clicks.
    qvl::ScopeGuard done([this] { m_updating = false; });
    qvl::Ref<vk::IFastGenericOSGRenderer> renderer = m_renderer.Lock();
    if (!renderer)
        return;
    bool axis = false;
    renderer->GetAxisDisplay(&axis);
    int32_t options = 0;
    renderer->GetRenderModeOptions(vk::kRenderModeWire, &options);
    // Either hidden-line bit counts as culling off. The cull bit itself is not consulted, so an
    // options word of 0 shows the box ticked. The word is always the wire mode's, whatever mode is
    // current.
    const bool cullingOff = (options & (vk::kWireHiddenLines | vk::kWireHiddenLinesReset)) != 0;
    int32_t mode = vk::kRenderModeWire;
    renderer->GetRenderMode(&mode);
    SelectModeButton(mode);
    UpdateModeAvailability();
    m_ui->checkBoxAxis->setChecked(axis);
    m_ui->checkBoxBackface->setChecked(!cullingOff);
}

void COSGRendererSettings::OnRendererUpdated(qvl::NotifyData&) { UpdateFromRenderer(); }

void COSGRendererSettings::OnAxisToggled(bool checked)
{
    if (m_updating)
        return;
    if (qvl::Ref<vk::IFastGenericOSGRenderer> renderer = m_renderer.Lock())
        renderer->SetAxisDisplay(checked);
}

void COSGRendererSettings::OnBackfaceCullingToggled(bool checked)
{
    if (m_updating)
        return;
    qvl::Ref<vk::IFastGenericOSGRenderer> renderer = m_renderer.Lock();
    if (!renderer)
        return;
    int32_t word = 0;
    renderer->GetRenderModeOptions(vk::kRenderModeWire, &word);
    // The cull and hidden-line bits are kept mutually exclusive, the reset bit is cleared both
    // ways and other bits survive. Ticking the box with only kWireHiddenLines set gives only
    // kWireCullBackFaces, which UpdateFromRenderer reads back as ticked; unticking restores
    // kWireHiddenLines, read back as unticked.
    if (checked)
        word = (word & ~(vk::kWireHiddenLines | vk::kWireHiddenLinesReset)) | vk::kWireCullBackFaces;
    else
        word = (word & ~(vk::kWireCullBackFaces | vk::kWireHiddenLinesReset)) | vk::kWireHiddenLines;
    renderer->SetRenderModeOptions(vk::kRenderModeWire, word);
}

void COSGRendererSettings::OnModeToggled(int mode, bool checked)
{
    // Of the two signals a mode change emits, only the newly checked button's may reach the
    // renderer; the other would set the mode being left.
    if (m_updating || !checked)
        return;
    if (qvl::Ref<vk::IFastGenericOSGRenderer> renderer = m_renderer.Lock())
        renderer->SetRenderMode(mode);
}
