#include "VoxelOpacityPanelPlugin.h"

#include "AlphaShaderTechnique.h"
#include "LutWidget.h"
#include "OSGUtils.h"

#include <qvl/interfaces/IVariant.h>
#include <vk/IData.h>
#include <vk/client/ApplicationParts.h>
#include <vk/client/IDataViewLayer.h>

#include <osgVolume/VolumeTile>

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

namespace {
// The check lines name the plug-in's source with the lines they have always had.
const char* const kSource = "VoxelOpacityPanel";

const char* const kDataDockTab = "com.velquor.vk.client.view.data/1.0";
const char* const kPanelId = "com.velquor.vk.client.panel.volumecontrol/1.0";
const char* const kTechniqueName = "AlphaShaderTechnique";

osgVolume::AlphaShaderTechnique* AlphaTechniqueOf(osgVolume::VolumeTile* tile)
{
    return dynamic_cast<osgVolume::AlphaShaderTechnique*>(tile->getVolumeTechnique());
}

}  // namespace

CVoxelOpacityPanelPlugin::CVoxelOpacityPanelPlugin() = default;

CVoxelOpacityPanelPlugin::~CVoxelOpacityPanelPlugin()
{
    m_panel.Reset();
    delete m_panelWidget.data();
    m_model = nullptr;
    m_trackballController = nullptr;
    m_modelLayer = nullptr;
    m_spaceGenerator = nullptr;
    m_tabsArea = nullptr;
}

int CVoxelOpacityPanelPlugin::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<vk::client::IGUIPlugin>(vk::client::IGUIPlugin::IID(), this),
                                qvl::QueryPart<vk::client::IGUIPlugin>(qvl::IObject::IID(), this),
                                qvl::QueryPart<vk::client::IGUIPlugin>(qvl::IObjectBase::IID(), this),
                                qvl::QueryPart<qvl::IImportsContainer>(qvl::IImportsContainer::IID(), this)});
}

voxelopacity::VolumeLevels CVoxelOpacityPanelPlugin::Levels() const
{
    return {m_shadowsShift.load(), m_midtonesShift.load(), m_highlightsShift.load(), m_offset.load()};
}

int CVoxelOpacityPanelPlugin::Initialize()
{
    m_tabsArea = nullptr;
    m_tabsArea = vk::TabsAreaOf<vk::IViewTabsArea2>(GetImport<vk::IApplication>("Application").Get()).Get();
    // Without a tab area the connection reports itself and no panel is ever shown.
    m_tabsArea.Connect<vk::IViewTabsArea2>(&vk::IViewTabsArea2::ViewLayerSelected, this,
                                           &CVoxelOpacityPanelPlugin::OnViewLayerSelected, qvl::DELIVERY_OWNER_THREAD);
    return qvl::STATUS_OK;
}

int CVoxelOpacityPanelPlugin::Uninitialize()
{
    m_model = nullptr;
    m_modelLayer = nullptr;
    m_tabsArea = nullptr;
    return qvl::STATUS_OK;
}

void CVoxelOpacityPanelPlugin::DropPanel()
{
    m_panel.Reset();
    delete m_panelWidget.data();
    m_panelWidget = nullptr;
}

void CVoxelOpacityPanelPlugin::UnbindModel()
{
    if (qvl::Ref<vk::ITriModel1> model = m_model.Lock()) {
        // The tile is drawn anew without the panel's binding.
        osg::Node* node = nullptr;
        const vk::ITriModel* constModel = model.Get();
        if (constModel->GetNode(&node) >= 0)
            if (osgVolume::VolumeTile* tile = meshdiff::FindVolumeTileBelow(node))
                tile->setDirty(true);
    }
    m_model = nullptr;
    m_modelLayer = nullptr;
}

void CVoxelOpacityPanelPlugin::OnViewLayerSelected(qvl::NotifyData& data)
{
    DropPanel();
    UnbindModel();
    qvl::Ref<vk::IDataViewLayerMessage> message = qvl::QueryRef<vk::IDataViewLayerMessage>(data.argument);
    if (!message)
        return;
    qvl::Ref<qvl::IObject> layer, view;
    message->GetLayer(layer.OutParam());
    message->GetSender(view.OutParam());
    if (!layer || !view)
        return;
    qvl::Ref<vk::IDataViewLayer> dataLayer = qvl::QueryRef<vk::IDataViewLayer>(layer.Get());
    if (!dataLayer)
        return;
    qvl::Ref<vk::IData> layerData;
    QVL_ASSERT_AND_RETURN_IF_FAILED_AT(dataLayer->GetData(layerData.OutParam()), kSource, 215);
    SelectLayer(layer.Get(), layerData.Get(), view.Get());
}

int CVoxelOpacityPanelPlugin::SelectLayer(qvl::IObject* layerObject, vk::IData* data, qvl::IObject* view)
{
    qvl::Ref<vk::I3DModelDataViewLayer2> modelLayer = qvl::QueryRef<vk::I3DModelDataViewLayer2>(layerObject);
    qvl::Ref<vk::ITriModel1> model = qvl::QueryRef<vk::ITriModel1>(data);
    if (!modelLayer || !model)
        return qvl::STATUS_FAIL;
    osg::Node* node = nullptr;
    const vk::ITriModel* constModel = model.Get();
    osgVolume::VolumeTile* tile = constModel->GetNode(&node) >= 0 ? meshdiff::FindVolumeTileBelow(node) : nullptr;
    if (tile == nullptr)
        return qvl::STATUS_FAIL;
    osgVolume::AlphaShaderTechnique* technique = AlphaTechniqueOf(tile);
    if (technique == nullptr || technique->getName() != kTechniqueName) {
        tile->setVolumeTechnique(new osgVolume::AlphaShaderTechnique);
        tile->setDirty(true);
    }
    m_model = model.Get();
    if (tile->getLayer() != nullptr)
        ReadVolumeAlphaLevels(tile->getLayer()->getProperty());
    m_modelLayer = modelLayer.Get();

    // The linker plug-in hands the view's generator out as a plain object.
    qvl::Ref<qvl::IObject> found;
    if (qvl::Ref<vk::I3DSpaceGenerator> generators = GetImport<vk::I3DSpaceGenerator>("SpaceGenerator"))
        generators->GetViewSpaceGenerator(view, found.OutParam());
    qvl::Ref<vk::IView3DSpaceGenerator> generator = qvl::QueryRef<vk::IView3DSpaceGenerator>(found.Get());
    if (generator.Get() != m_spaceGenerator.Get()) {
        m_spaceGenerator = nullptr;
        m_spaceGenerator = generator.Get();
        if (generator)
            m_spaceGenerator.Connect<vk::IView3DSpaceGenerator>(&vk::IView3DSpaceGenerator::ControllerUpdatedEvent,
                                                                this, &CVoxelOpacityPanelPlugin::OnControllerUpdated,
                                                                qvl::DELIVERY_OWNER_THREAD);
    }
    qvl::NotifyData none{nullptr, nullptr, nullptr, nullptr, 0};
    OnControllerUpdated(none);
    BuildGUI();
    return qvl::STATUS_OK;
}

void CVoxelOpacityPanelPlugin::OnControllerUpdated(qvl::NotifyData&)
{
    qvl::Ref<vk::I3DSpaceTrackballViewController> controller;
    if (qvl::Ref<vk::IView3DSpaceGenerator> generator = m_spaceGenerator.Lock())
        generator->GetTrackballController(controller.OutParam());
    if (controller.Get() == m_trackballController.Get())
        return;
    m_trackballController = nullptr;
    m_trackballController = controller.Get();
    if (controller)
        m_trackballController.Connect<vk::I3DSpaceTrackballViewController>(
            &vk::I3DSpaceTrackballViewController::TrackballModeChangedEvent, this,
            &CVoxelOpacityPanelPlugin::OnTrackballModeChanged, qvl::DELIVERY_OWNER_THREAD);
}

void CVoxelOpacityPanelPlugin::OnTrackballModeChanged(qvl::NotifyData& data)
{
    if (!m_panelWidget)
        return;
    auto* group = m_panelWidget->findChild<QGroupBox*>(QStringLiteral("TrackballTargetGroup"));
    if (group == nullptr)
        return;
    qvl::Ref<qvl::IVariant> variant = qvl::QueryRef<qvl::IVariant>(data.argument);
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(variant.Get(), kSource, 662);
    int mode = 0;
    variant->GetInt(&mode);
    group->setEnabled(mode == vk::I3DSpaceTrackballViewController::SELECTED_NODE);
}

void CVoxelOpacityPanelPlugin::BuildGUI()
{
    qvl::Ref<vk::IApplication2> application = GetImport<vk::IApplication2>("Application");
    qvl::Ref<vk::IAccordion> accordion;
    if (application)
        application->GetAccordion(kDataDockTab, accordion.OutParam());
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(accordion.Get(), kSource, 265);

    auto* root = new QWidget;
    auto* rootLayout = new QVBoxLayout(root);
    auto* trackballGroup = new QGroupBox(QStringLiteral("Trackball Target"), root);
    trackballGroup->setObjectName(QStringLiteral("TrackballTargetGroup"));
    rootLayout->addWidget(trackballGroup);
    int mode = -1;
    qvl::Ref<vk::I3DSpaceTrackballViewController> controller = m_trackballController.Lock();
    trackballGroup->setEnabled(controller && controller->GetTrackballMode(&mode) >= 0 &&
                               mode == vk::I3DSpaceTrackballViewController::SELECTED_NODE);
    auto* trackballLayout = new QHBoxLayout(trackballGroup);
    auto* volumeButton = new QRadioButton(QStringLiteral("Volume"), trackballGroup);
    volumeButton->setToolTip(QStringLiteral("Set volume as trackball target node"));
    volumeButton->setChecked(true);
    connect(
        volumeButton, &QRadioButton::toggled, this, [this](bool) { SetTrackballTarget(true); }, Qt::DirectConnection);
    trackballLayout->addWidget(volumeButton);
    auto* boxButton = new QRadioButton(QStringLiteral("BoundingBox"), trackballGroup);
    boxButton->setToolTip(QStringLiteral("Set bounding box as trackball target node"));
    connect(
        boxButton, &QRadioButton::toggled, this, [this](bool) { SetTrackballTarget(false); }, Qt::DirectConnection);
    trackballLayout->addWidget(boxButton);

    auto* levelsGroup = new QGroupBox(QStringLiteral("Volume Alpha Control"), root);
    levelsGroup->setObjectName(QStringLiteral("VolumeAlphaControlGroup"));
    auto* grid = new QGridLayout(levelsGroup);
    rootLayout->addWidget(levelsGroup);
    const voxelopacity::VolumeLevels levels = Levels();
    const auto& sliders = voxelopacity::LevelSliders();
    for (int row = 0; row < static_cast<int>(sliders.size()); ++row) {
        const voxelopacity::LevelSlider& spec = sliders[row];
        const double value = levels.*spec.level;
        grid->addWidget(new QLabel(QString::fromUtf8(spec.name), levelsGroup), row, 0);
        auto* slider = new QSlider(Qt::Horizontal, levelsGroup);
        slider->setObjectName(QString::fromUtf8(spec.name));
        slider->setSingleStep(spec.step);
        slider->setRange(spec.lowest, spec.highest);
        grid->addWidget(slider, row, 1);
        auto* label = new QLabel(QString::fromStdString(voxelopacity::LevelLabelForValue(spec, value)), levelsGroup);
        // The label follows every position, before the level handler runs.
        connect(
            slider, &QSlider::valueChanged, label,
            [label, &spec](int position) {
                label->setText(QString::fromStdString(voxelopacity::LevelLabel(spec, position)));
            },
            Qt::DirectConnection);
        grid->addWidget(label, row, 2);
        slider->setValue(voxelopacity::SliderPosition(spec, value));
        connect(slider, &QSlider::valueChanged, this, [this, row](int position) { OnLevelChanged(row, position); });
    }
    auto* curve = new CLutWidget(levelsGroup);
    curve->setObjectName(QStringLiteral("CurveLUT"));
    grid->addWidget(curve, 4, 0, 1, 3);

    m_panelWidget = root;
    UpdateVolumeAlpha();
    SetTrackballTarget(true);
    m_panel.Reset();
    accordion->AddDialog("Volume Control", kPanelId, 100, root, true, m_panel.OutParam());
}

int CVoxelOpacityPanelPlugin::SetTrackballTarget(bool volume)
{
    qvl::Ref<vk::ITriModel1> model = m_model.Lock();
    QVL_CHECK_PRECOND_AT(model, kSource, 674);
    qvl::Ref<vk::I3DModelDataViewLayer2> layer = m_modelLayer.Lock();
    QVL_CHECK_PRECOND_AT(layer, kSource, 675);
    qvl::Ref<vk::I3DSpaceTrackballViewController> controller = m_trackballController.Lock();
    if (volume) {
        osgVolume::VolumeTile* tile = meshdiff::FindVolumeTile(model.Get());
        QVL_CHECK_PRECOND_AT(tile != nullptr, kSource, 681);
        if (controller)
            QVL_FORWARD_FAILURE_AT(controller->SetCenterNode(tile), kSource, 685);
    } else if (controller) {
        QVL_FORWARD_FAILURE_AT(controller->CenterOnFirstModel(), kSource, 691);
    }
    return qvl::STATUS_OK;
}

std::atomic<double>& CVoxelOpacityPanelPlugin::LevelOf(int row)
{
    std::atomic<double>* levels[] = {&m_shadowsShift, &m_midtonesShift, &m_highlightsShift, &m_offset};
    return *levels[row];
}

void CVoxelOpacityPanelPlugin::OnLevelChanged(int row, int position)
{
    const voxelopacity::LevelSlider& spec = voxelopacity::LevelSliders()[row];
    std::atomic<double>& level = LevelOf(row);
    if (position == voxelopacity::SliderPosition(spec, level.load()))
        return;
    level.store(position / spec.scale);
    UpdateVolumeAlpha();
}

int CVoxelOpacityPanelPlugin::UpdateVolumeAlpha()
{
    qvl::Ref<vk::ITriModel1> model = m_model.Lock();
    QVL_CHECK_PRECOND_AT(model, kSource, 545);
    osgVolume::VolumeTile* tile = meshdiff::FindVolumeTile(model.Get());
    QVL_CHECK_PRECOND_AT(tile != nullptr, kSource, 549);
    osgVolume::Layer* layer = tile->getLayer();
    QVL_CHECK_PRECOND_AT(layer != nullptr, kSource, 550);
    osgVolume::AlphaShaderTechnique* technique = AlphaTechniqueOf(tile);
    QVL_CHECK_PRECOND_AT(technique != nullptr, kSource, 556);
    QVL_CHECK_PRECOND_AT(technique->getName() == kTechniqueName, kSource, 557);

    const voxelopacity::VolumeLevels levels = Levels();
    const std::vector<float> table = voxelopacity::ComputeLut(levels, m_lutSize);
    if (m_panelWidget)
        if (auto* group = m_panelWidget->findChild<QGroupBox*>(QStringLiteral("VolumeAlphaControlGroup")))
            if (auto* curve = dynamic_cast<CLutWidget*>(group->findChild<QWidget*>(QStringLiteral("CurveLUT"))))
                curve->SetLUT(table);
    technique->setLUT(table);
    osg::ref_ptr<osgVolume::CompositeProperty> record = voxelopacity::WriteLevels(layer->getProperty(), levels);
    layer->setProperty(record.get());
    QVL_FORWARD_FAILURE_AT(model->NotifyUpdated(), kSource, 641);
    return qvl::STATUS_OK;
}

int CVoxelOpacityPanelPlugin::ReadVolumeAlphaLevels(osgVolume::Property* property)
{
    QVL_CHECK_PRECOND_AT(property != nullptr, kSource, 441);
    voxelopacity::VolumeLevels levels = Levels();
    voxelopacity::ReadLevels(property, levels);
    m_shadowsShift.store(levels.shadowsShift);
    m_midtonesShift.store(levels.midtonesShift);
    m_highlightsShift.store(levels.highlightsShift);
    m_offset.store(levels.offset);
    return qvl::STATUS_OK;
}
