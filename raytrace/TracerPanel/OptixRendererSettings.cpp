/*
 * Builds the form in code and passes values between its three fields and the renderer. LoadValues
 * carries them from the renderer and its view scene to the widgets, at construction and after each
 * update; the slots carry edits the other way. The renderer is held weakly, so each access goes
 * through Renderer or ViewScene and copes with an empty result. m_updating marks a load in
 * progress, during which OnRiUpdated writes nothing back.
 */
#include "OptixRendererSettings.h"

#include "OpticsLimits.h"

#include <qvl/Delivery.h>
#include <qvl/ScopeGuard.h>
#include <qvl/utils/TypedNumbers.h>

#include <QColorDialog>
#include <QCoreApplication>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The form's texts are translated in the form's own context.
QString Translated(const char* text) { return QCoreApplication::translate("COptixRendererSettings", text); }

}  // namespace

COptixRendererSettings::COptixRendererSettings(vk::IOptixRenderer3* renderer, QWidget* parent) : QWidget(parent)
{
    setObjectName("SettingsOptixRenderer");
    setWindowTitle(Translated("COptixRendererSettings"));
    resize(254, 171);
    auto* layout = new QFormLayout(this);
    layout->setObjectName("formLayout");
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);
    auto* label = new QLabel(Translated("RI"), this);
    label->setObjectName("label");
    m_editRI = new QLineEdit(this);
    m_editRI->setObjectName("editRI");
    m_editRI->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    layout->addRow(label, m_editRI);
    auto* label2 = new QLabel(Translated("Inclusions color"), this);
    label2->setObjectName("label_2");
    m_buttonChangeColor = new QPushButton(this);
    m_buttonChangeColor->setObjectName("buttonChangeColor");
    layout->addRow(label2, m_buttonChangeColor);
    auto* label3 = new QLabel(Translated("Reflection count"), this);
    label3->setObjectName("labReflectionCount");
    m_spinReflectionCount = new QtUtils::TypedSpinBox(this);
    m_spinReflectionCount->setObjectName("spinReflectionCount");
    layout->addRow(label3, m_spinReflectionCount);

    m_renderer = qvl::QueryRef<vk::I3DRenderer>(renderer).Get();
    // The first load comes before the connections, so filling the fields does not call the slots.
    LoadValues();
    connect(m_editRI, &QLineEdit::editingFinished, this, &COptixRendererSettings::OnRiUpdated);
    connect(m_buttonChangeColor, &QPushButton::clicked, this, &COptixRendererSettings::OnChangeColorClick);
    // The string form picks the int signal by its signature, without naming an overload.
    connect(m_spinReflectionCount, SIGNAL(valueChanged(int)), this, SLOT(OnReflectionChanged(int)));
    // Delivery on the owner's thread is asked for because the handler changes widgets, which Qt
    // allows only on the GUI thread.
    m_renderer.Connect(&vk::I3DRenderer::UpdatedEvent, this, &COptixRendererSettings::OnRendererUpdated,
                       qvl::DELIVERY_OWNER_THREAD);
}

COptixRendererSettings::~COptixRendererSettings() = default;

// Locking stops only the user's edits: LoadValues still refreshes disabled fields.
void COptixRendererSettings::SetLayersLocked(bool locked)
{
    m_editRI->setEnabled(!locked);
    m_buttonChangeColor->setEnabled(!locked);
    m_spinReflectionCount->setEnabled(!locked);
}

// *value is written only on success, so a caller's earlier number survives a refusal.
bool COptixRendererSettings::ParseRefractiveIndex(const QString& text, double* value)
{
    // The point and the user's decimal comma are the decimal separator, so that
    // "1,54" typed under a locale that writes one is the index meant, and no group
    // separator is taken: "2,417" is never 2417. Text that is no number reads as 0,
    // and a number too large for a double as infinite.
    const double parsed = QtUtils::ReadTypedNumber(text);
    if (!tracerpanel::KeepsInSinglePrecision(parsed))
        return false;
    *value = parsed;
    return true;
}

// The weak link is locked for this one query, and the reference returned keeps the renderer alive
// while the caller uses it. Callers must test it, since the renderer may have gone.
qvl::Ref<vk::IOptixRenderer3> COptixRendererSettings::Renderer()
{
    return qvl::QueryRef<vk::IOptixRenderer3>(m_renderer.Lock().Get());
}

qvl::Ref<vk::IOptixRendererViewScene1> COptixRendererSettings::ViewScene()
{
    qvl::Ref<vk::IOptixRendererViewScene1> scene;
    if (qvl::Ref<vk::IOptixRenderer3> renderer = Renderer())
        renderer->GetViewScene(scene.OutParam());
    return scene;
}

void COptixRendererSettings::LoadValues()
{
    m_updating = true;
    // The guard clears the flag on the early returns too; left set, it would make OnRiUpdated
    // ignore every later edit.
    qvl::ScopeGuard done([this] { m_updating = false; });
    qvl::Ref<vk::IOptixRenderer3> renderer = Renderer();
    if (!renderer)
        return;
    m_spinReflectionCount->setValue(renderer->GetReflectionCount());
    qvl::Ref<vk::IOptixRendererViewScene1> scene = ViewScene();
    if (!scene)
        return;
    double index = 0.0, absorption = 0.0;
    scene->GetRefractiveIndex(0, &index, &absorption);
    // QString::number writes a point under any locale, and ParseRefractiveIndex reads a point
    // under any locale as well. Six significant digits are shown: 1.5442831 appears as 1.54428.
    m_editRI->setText(QString::number(index, 'g', 6));
    RefreshColorButton();
}

void COptixRendererSettings::RefreshColorButton()
{
    qvl::Ref<vk::IOptixRendererViewScene1> scene = ViewScene();
    if (!scene)
        return;
    float red = 0, green = 0, blue = 0;
    scene->GetInclusionColor(&red, &green, &blue);
    // Channels run from 0 to 1 in the scene and from 0 to 255 here, with the fraction cut off:
    // 0.5, 0 and 1 become 127, 0 and 255, which name() writes as #7f00ff.
    const QColor color(static_cast<int>(red * 255), static_cast<int>(green * 255), static_cast<int>(blue * 255));
    m_buttonChangeColor->setStyleSheet("background-color: " + color.name());
}

// The signal comes on Return or when the field loses focus, so a half-typed index is not sent to
// the scene.
void COptixRendererSettings::OnRiUpdated()
{
    if (m_updating)
        return;
    qvl::Ref<vk::IOptixRendererViewScene1> scene = ViewScene();
    if (!scene)
        return;
    double value = 0.0;
    // An index the scene cannot keep is not passed on, and the field shows the
    // stone's index again.
    if (!ParseRefractiveIndex(m_editRI->text(), &value)) {
        LoadValues();
        return;
    }
    scene->SetRefractiveIndex(0, value, 0.0);
}

void COptixRendererSettings::OnChangeColorClick()
{
    qvl::Ref<vk::IOptixRendererViewScene1> scene = ViewScene();
    if (!scene)
        return;
    float red = 0, green = 0, blue = 0;
    scene->GetInclusionColor(&red, &green, &blue);
    const QColor current(static_cast<int>(red * 255), static_cast<int>(green * 255), static_cast<int>(blue * 255));
    const QColor chosen = QColorDialog::getColor(current, this, QString());
    // A cancelled dialog returns an invalid colour, and the scene keeps the one it has.
    if (!chosen.isValid())
        return;
    scene->SetInclusionColor(static_cast<float>(chosen.redF()), static_cast<float>(chosen.greenF()),
                             static_cast<float>(chosen.blueF()));
    RefreshColorButton();
}

// The count belongs to the renderer and not to its view scene, so it can be set while there is no
// scene yet.
void COptixRendererSettings::OnReflectionChanged(int count)
{
    if (qvl::Ref<vk::IOptixRenderer3> renderer = Renderer())
        renderer->SetReflectionCount(count);
}

void COptixRendererSettings::OnRendererUpdated(qvl::NotifyData&) { LoadValues(); }
