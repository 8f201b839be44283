/*
 * Offers the rendering engines that accept the layer's model in a combo box and keeps the choice
 * and the layer's renderer in step both ways. A choice by the user goes to the layer as a class
 * id, and a RendererUpdated notification selects the matching entry again. m_bUpdating separates
 * the two directions: it is set while SyncEngine moves the index, so that OnRenderingEngineChanged
 * does not send that move back to the layer. The box is disabled while the view's layers are
 * locked. View and layer are locked for each use, and a handler that finds its object gone does
 * nothing.
 */
#include "C3DViewLayerSettings.h"

#include "RendererFactoryAggregatorPlugin.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QVBoxLayout>

#include <vk/IData.h>
#include <vk/ITriModel.h>
#include <vk/client/IDataViewLayer.h>

#include <cstring>

namespace {

// The check lines name the panel's source as they always have.
constexpr const char* kFile = "Src/C3DViewLayerSettings";

}  // namespace

// The Form only keeps plain pointers; the widgets and layouts made here belong to their Qt
// parents.
void C3DViewLayerSettings::Form::SetupUi(QWidget* widget)
{
    if (widget->objectName().isEmpty())
        widget->setObjectName("C3DViewLayerSettings");
    widget->resize(364, 84);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHorizontalStretch(0);
    policy.setVerticalStretch(0);
    // setSizePolicy replaces the whole policy, so the height-for-width flag is carried over from
    // the present one.
    policy.setHeightForWidth(widget->sizePolicy().hasHeightForWidth());
    widget->setSizePolicy(policy);
    verticalLayout = new QVBoxLayout(widget);
    verticalLayout->setObjectName("verticalLayout");
    verticalLayout->setSpacing(6);
    verticalLayout->setContentsMargins(11, 11, 11, 11);
    groupBox_4 = new QGroupBox(widget);
    groupBox_4->setObjectName("groupBox_4");
    verticalLayout_3 = new QVBoxLayout(groupBox_4);
    verticalLayout_3->setObjectName("verticalLayout_3");
    verticalLayout_3->setSpacing(6);
    verticalLayout_3->setContentsMargins(11, 11, 11, 11);
    comboBoxRenderingEngines = new QComboBox(groupBox_4);
    comboBoxRenderingEngines->setObjectName("comboBoxRenderingEngines");
    verticalLayout_3->addWidget(comboBoxRenderingEngines);
    verticalLayout->addWidget(groupBox_4);
    widget->setWindowTitle(QCoreApplication::translate("C3DViewLayerSettings", "C3DViewLayerSettings"));
    groupBox_4->setTitle(QCoreApplication::translate("C3DViewLayerSettings", "Rendering engines"));
}

// Each check that fails ends the constructor early and leaves a built panel with an empty box.
// With a null view the layer is already connected by then, so its notifications still reach
// SyncEngine, which finds no entries and selects none.
C3DViewLayerSettings::C3DViewLayerSettings(vk::IDataView2* view, vk::I3DModelDataViewLayer3* layer, QWidget* parent)
    : QWidget(parent), m_pUi(new Form)
{
    // Comes first because the handlers connected below use the combo box, even after an early
    // return.
    m_pUi->SetupUi(this);
    setObjectName("Settings3DLayer");
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(layer, kFile, 25);
    m_layer = layer;
    // Delivery on the owner thread matters because the handler changes a widget, which Qt allows
    // only on the GUI thread.
    m_layer.Connect(&vk::I3DModelDataViewLayer2::RendererUpdated, this, &C3DViewLayerSettings::UpdateSelectedEngine,
                    qvl::DELIVERY_OWNER_THREAD);
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(view, kFile, 30);
    m_view = view;
    m_view.Connect(&vk::IDataView2::LayersLockedChanged, this, &C3DViewLayerSettings::OnLayersLockedChanged,
                   qvl::DELIVERY_OWNER_THREAD);

    qvl::Ref<vk::IDataViewLayer> dataLayer = qvl::QueryRef<vk::IDataViewLayer>(layer);
    qvl::Ref<vk::IData> data;
    if (dataLayer)
        dataLayer->GetData(data.OutParam());
    qvl::Ref<vk::ITriModel1> model = qvl::QueryRef<vk::ITriModel1>(data.Get());
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(model, kFile, 38);

    qvl::Ref<CRendererFactoryAggregatorPlugin> aggregator;
    CRendererFactoryAggregatorPlugin::GetInstance(&aggregator);
    qvl::Ref<qvl::ICollection> factories;
    if (aggregator)
        aggregator->GetFactories(factories.OutParam());
    // Without an aggregator or a collection the loop makes no pass and the box stays empty.
    for (int i = 0; factories && i < factories->GetCount(); ++i) {
        qvl::Ref<vk::I3DRendererFactory1> factory = factories->GetItemRef<vk::I3DRendererFactory1>(i);
        bool accepts = false;
        // An engine is offered only if the call succeeds and also sets accepts; a failed call
        // counts as a refusal.
        if (!factory || factory->CanCreate(model.Get(), &accepts) < 0 || !accepts)
            continue;
        qvl::Ref<qvl::IString> classId;
        qvl::Ref<qvl::IString> name;
        // A kind that cannot name itself cannot be chosen by its name.
        if (factory->GetClassId(classId.OutParam()) < 0 || !classId || factory->GetName(name.OutParam()) < 0 || !name)
            continue;
        // The name is only what the user sees. The class id in the item data identifies the
        // engine, so two engines of the same name stay distinct.
        m_pUi->comboBoxRenderingEngines->addItem(QString::fromUtf8(name->GetString()),
                                                 QString::fromUtf8(classId->GetString()));
    }
    SyncEngine();
    SyncLocked();
    // Connected last on purpose: adding the first item to an empty combo box makes it current and
    // emits currentIndexChanged. With the slot already connected, merely opening the panel would
    // switch the layer to the first engine listed.
    connect(m_pUi->comboBoxRenderingEngines, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &C3DViewLayerSettings::OnRenderingEngineChanged);
}

C3DViewLayerSettings::~C3DViewLayerSettings()
{
    // Frees only the struct of pointers; the widgets themselves are deleted by the QWidget
    // destructor as children.
    delete m_pUi;
    m_view = nullptr;
    m_layer = nullptr;
}

QComboBox* C3DViewLayerSettings::Engines() const { return m_pUi->comboBoxRenderingEngines; }

void C3DViewLayerSettings::UpdateSelectedEngine(qvl::NotifyData&) { SyncEngine(); }

void C3DViewLayerSettings::SyncEngine()
{
    qvl::Ref<vk::I3DModelDataViewLayer3> layer = m_layer.Lock();
    if (!layer)
        return;
    // Set only after the lock has succeeded, so the early return above cannot leave the flag on
    // and block the user's choices.
    m_bUpdating = true;
    qvl::Ref<vk::I3DRenderer1> renderer;
    layer->GetRenderer(renderer.OutParam());
    renderer = qvl::QueryRef<vk::I3DRenderer1>(renderer.Get());
    QComboBox* combo = m_pUi->comboBoxRenderingEngines;
    int current = -1;
    if (renderer) {
        // Ends at the first match: with entries A, B, C and renderer B, current becomes 1 and C is
        // not looked at. A renderer that gives no class id ends the search with -1.
        for (int i = 0; i < combo->count() && current < 0; ++i) {
            qvl::Ref<qvl::IString> classId;
            if (renderer->GetClassId(classId.OutParam()) < 0 || !classId || classId->GetString() == nullptr)
                break;
            // Compared as UTF-8 bytes, so the ids must agree exactly, including case.
            if (combo->itemData(i).toString().toUtf8() == QByteArray(classId->GetString()))
                current = i;
        }
    }
    // With -1 the box shows no selection, as when the layer's renderer is not among the engines
    // offered.
    combo->setCurrentIndex(current);
    m_bUpdating = false;
}

void C3DViewLayerSettings::OnLayersLockedChanged(qvl::NotifyData&) { SyncLocked(); }

void C3DViewLayerSettings::SyncLocked()
{
    qvl::Ref<vk::IDataView2> view = m_view.Lock();
    if (!view)
        return;
    bool locked = false;
    // If the query fails, the box keeps the enabled state it had.
    QVL_ASSERT_AND_RETURN_IF_FAILED_AT(view->GetLayersLocked(&locked), kFile, 132);
    m_pUi->comboBoxRenderingEngines->setEnabled(!locked);
}

void C3DViewLayerSettings::OnRenderingEngineChanged(int in_iIndex)
{
    qvl::Ref<vk::I3DModelDataViewLayer3> layer = m_layer.Lock();
    // A cleared selection arrives as index -1, which has no class id to pass on.
    if (m_bUpdating || !layer || in_iIndex < 0)
        return;
    // Held in a local because constData() points into it and must stay valid during the call
    // below.
    const QByteArray classId = m_pUi->comboBoxRenderingEngines->itemData(in_iIndex).toString().toUtf8();
    QVL_ASSERT_AND_RETURN_IF_FAILED_AT(layer->SetRendererByClassId(classId.constData()), kFile, 120);
}
