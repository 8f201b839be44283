/*
 * Drives the comparison of two selected 3D-model layers from the application's events.
 * InitializeAppGUI listens for view activation, OnViewActivated listens for layer selection in
 * that view, and both kinds of event end in UpdateGUI, which tears the old comparison down and
 * builds a new one if the selection allows it. BuildGUI makes guards, scale, processor, instrument
 * and overlay in that order, as the later ones take the earlier ones. While OnStartComparison
 * runs, m_comparing holds UpdateGUI back and m_updatePending remembers that it was asked for.
 */
#include "MeshDiff.h"

#include "OSGUtils.h"
#include "Utils.h"

#include <qvl/Result.h>
#include <qvl/interfaces/ICollection.h>
#include <qvl/interfaces/IImage.h>
#include <qvl/interfaces/IString.h>
#include <vk/client/I3DModelDataViewLayer.h>
#include <vk/client/IApplication.h>

#include <QActionGroup>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>

namespace meshdiff {

namespace {

constexpr const char* kViewDataDockTab = "com.velquor.vk.client.view.data/1.0";
constexpr const char* kPanelId = "com.velquor.vk.client.panel.comparison3Dmodels/1.0";
// Repeats the shortcuts set in BuildScaleMenu; the two have to be changed together.
constexpr const char* kScaleHint = "Scale alignment: Left(Ctrl-L) Right(Ctrl-R) Top(Ctrl-T) Bottom(Ctrl-B)";

// A null layer, a failing call and a null title all set *ok to false and give an empty string.
QString TitleOf(vk::IDataViewLayer* layer, bool* ok)
{
    qvl::Ref<qvl::IString> title;
    *ok = layer != nullptr && layer->GetTitle(title.OutParam()) >= 0 && title;
    return *ok ? QString::fromUtf8(title->GetString()) : QString();
}

}  // namespace

CMeshDiff::CMeshDiff() = default;

CMeshDiff::~CMeshDiff()
{
    // At unload the imports are gone (asking for one would make the
    // singleton anew): only this object's own parts are released here.
    ReleaseComparison();
    RemoveScaleOverlay();
    // ReleasePanel would ask for the Application import to reach the status bar, so the part that
    // works without imports is called directly.
    ReleaseMenuAndPanel();
}

int CMeshDiff::QueryInterface(const char* id, void** out)
{
    // Both base ids are answered with the IGUIPlugin part, so a query for either gives the same
    // pointer.
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<vk::client::IGUIPlugin>(vk::client::IGUIPlugin::IID(), this),
                                qvl::QueryPart<vk::client::IGUIPlugin>(qvl::IObject::IID(), this),
                                qvl::QueryPart<vk::client::IGUIPlugin>(qvl::IObjectBase::IID(), this),
                                qvl::QueryPart<qvl::IImportsContainer>(qvl::IImportsContainer::IID(), this)});
}

int CMeshDiff::InitializeAppGUI()
{
    QVL_LOG_INFO(CMeshDiff) << "CMeshDiff init...";
    qvl::Ref<vk::IViewTabsArea> area;
    if (auto application = GetImport<vk::IApplication>("Application"))
        application->GetViewTabsArea(area.OutParam());
    auto area8 = area ? qvl::QueryRef<vk::IViewTabsArea8>(area.Get()) : qvl::Ref<vk::IViewTabsArea8>();
    if (area8.Get() != m_tabsArea.Get())
        m_tabsArea = area8.Get();
    // A missing application or tabs area ends up here as an empty reference. Without the area
    // there would be no activation events, so the initialization fails.
    QVL_RETURN_EPOINTER_IF_NULL(m_tabsArea.Get());
    m_tabsArea.Connect<vk::IViewTabsArea>(&vk::IViewTabsArea::ViewActivated, this, &CMeshDiff::OnViewActivated,
                                          qvl::DELIVERY_OWNER_THREAD);
    return 0;
}

// Unlike the destructor this goes through ReleasePanel, which still asks for the main window to
// clear the status bar.
int CMeshDiff::Uninitialize()
{
    ReleaseComparison();
    RemoveScaleOverlay();
    ReleasePanel();
    return 0;
}

void CMeshDiff::OnViewActivated(qvl::NotifyData& data)
{
    // No argument, or a view without IDataView12, gives an empty reference; m_activeView is then
    // cleared and UpdateGUI just tears down.
    auto view = data.argument ? qvl::QueryRef<vk::IDataView12>(data.argument) : qvl::Ref<vk::IDataView12>();
    // Connecting only on a change keeps repeated activation of one view from subscribing to it
    // again.
    if (view.Get() != m_activeView.Get()) {
        m_activeView = view.Get();
        if (view)
            m_activeView.Connect<vk::IDataView12>(&vk::IDataView12::LayersSelected, this, &CMeshDiff::OnLayersSelected,
                                                  qvl::DELIVERY_OWNER_THREAD);
    }
    UpdateGUI();
}

void CMeshDiff::OnLayersSelected(qvl::NotifyData&) { UpdateGUI(); }

void CMeshDiff::UpdateGUI()
{
    if (m_comparing) {
        // The running comparison keeps its objects until it returns; the
        // new selection is served then.
        m_updatePending = true;
        return;
    }
    // The old comparison goes whether or not the new selection can be compared. When the last
    // reference to a guard is dropped, its destructor puts the layer back.
    ReleaseComparison();
    RemoveScaleOverlay();
    ReleasePanel();
    qvl::Ref<vk::IDataView12> view = m_activeView.Lock();
    if (!view)
        return;
    qvl::Ref<qvl::ICollection> layers;
    if (view->GetSelectedLayers(layers.OutParam()) < 0) {
        QVL_LOG_ERROR(CMeshDiff) << "OnLayerSelected:: Unable to get layers collection.";
        return;
    }
    if (CanCompare(layers.Get()))
        BuildGUI(layers.Get());
}

// Accepts exactly two 3D-model layers that both have a model. A model in which FindVolumeTile
// finds something is refused.
bool CMeshDiff::CanCompare(qvl::ICollection* layers)
{
    if (layers == nullptr || layers->GetCount() != 2)
        return false;
    for (int i = 0; i < 2; ++i) {
        qvl::Ref<qvl::IObject> item;
        if (layers->GetItem(i, item.OutParam()) < 0 || !item)
            return false;
        if (!qvl::QueryRef<vk::I3DModelDataViewLayer2>(item.Get()))
            return false;
        auto layer = qvl::QueryRef<vk::IDataViewLayer>(item.Get());
        vk::ITriModel1* model = GetLayerModel(layer.Get(), false);
        if (model == nullptr || FindVolumeTile(model) != nullptr)
            return false;
    }
    return true;
}

// Reports failure through an empty reference, so callers test the calculator afterwards. The reset
// at the start keeps an earlier one from passing for a new one.
void CMeshDiff::NewCalculator(qvl::Ref<InclusionScan::IPolyhedronMetricCalculator>& calculator)
{
    calculator.Reset();
    auto factory = GetImport<qvl::IFactory>("Polyhedron3DCalculatorFactory");
    QVL_ASSERT_AND_RETURN_IF_NULL(factory.Get());
    qvl::Ref<qvl::IObject> object;
    QVL_ASSERT_AND_RETURN_IF_FAILED(factory->CreateObject(object.OutParam()));
    calculator = qvl::QueryRef<InclusionScan::IPolyhedronMetricCalculator>(object.Get());
    QVL_ASSERT_AND_RETURN_IF_NULL(calculator.Get());
}

// An early return leaves the parts built so far in their members; the release calls at the next
// UpdateGUI clear them. The compare button is enabled in the last step, after everything it relies
// on exists.
void CMeshDiff::BuildGUI(qvl::ICollection* layers)
{
    try {
        auto application = GetImport<vk::IApplication2>("Application");
        QVL_ASSERT_AND_RETURN_IF_NULL(application.Get());
        qvl::Ref<vk::IAccordion> accordion;
        QVL_ASSERT_AND_RETURN_IF_FAILED(application->GetAccordion(kViewDataDockTab, accordion.OutParam()));
        QVL_ASSERT_AND_RETURN_IF_NULL(accordion.Get());
        m_panel = new Comparison3DWidget;
        m_panelHandle.Reset();
        accordion->AddDialog("Comparison 3D models", kPanelId, 100, m_panel.data(), true, m_panelHandle.OutParam());

        // The order in the selection decides the roles: the first layer is the reference, the
        // second is compared with it.
        qvl::Ref<qvl::IObject> reference, compared;
        layers->GetItem(0, reference.OutParam());
        layers->GetItem(1, compared.OutParam());
        m_comparedGuard = qvl::Ref<C3DLayerStateGuard>(
            new C3DLayerStateGuard(qvl::QueryRef<vk::IDataViewLayer>(compared.Get()).Get()));
        // A negative status means an incomplete snapshot, from which the layer could not be put
        // back, so nothing may be changed on it.
        QVL_ASSERT_AND_RETURN_IF(m_comparedGuard->m_status < 0);
        m_referenceGuard = qvl::Ref<C3DLayerStateGuard>(
            new C3DLayerStateGuard(qvl::QueryRef<vk::IDataViewLayer>(reference.Get()).Get()));
        QVL_ASSERT_AND_RETURN_IF(m_referenceGuard->m_status < 0);

        // The colour table comes from the panel, which therefore has to exist before the scale.
        m_scale = qvl::Ref<IVisualScale>(new CVisualScaleWithHistogram(0, m_panel->GetColorTable(), 0.001));
        m_processor = qvl::Ref<CCompareProcessor>(
            new CCompareProcessor(m_referenceGuard.Get(), m_comparedGuard.Get(), m_scale.Get()));
        QVL_ASSERT_AND_RETURN_IF(m_processor->status < 0);
        // This calculator goes to the instrument; OnStartComparison creates another for the
        // processor.
        qvl::Ref<InclusionScan::IPolyhedronMetricCalculator> calculator;
        NewCalculator(calculator);
        if (!calculator)
            return;
        auto modelFactory = GetImport<vk::ITriModelFactory>("TriModelFactory");
        QVL_ASSERT_AND_RETURN_IF_NULL(modelFactory.Get());
        qvl::Ref<vk::IDataView12> view = m_activeView.Lock();
        QVL_ASSERT_AND_RETURN_IF_NULL(view.Get());
        m_instrument = qvl::Ref<CModelDifferenceInstrument>(new CModelDifferenceInstrument(
            view.Get(), GetImport<qvl::IImageFactory>("ImageFactory").Get(), modelFactory.Get(), calculator.Get(),
            m_referenceGuard.Get(), m_comparedGuard.Get(), m_scale.Get()));
        m_overlay = qvl::Ref<DistanceScaleOverlay>(new DistanceScaleOverlay(m_scale.Get(), m_instrument.Get()));
        view->AddOverlay(m_overlay.Get(), -150);
        // The overlay has to be removed from the view that received it. OnViewActivated has
        // already replaced m_activeView when UpdateGUI does the removal, so the view is remembered
        // separately.
        m_overlayView = view.Get();
        ConnectPanel();

        bool ok = false;
        qvl::Ref<vk::IDataViewLayer> referenceLayer = m_referenceGuard->m_layer.Lock();
        qvl::Ref<vk::IDataViewLayer> comparedLayer = m_comparedGuard->m_layer.Lock();
        const QString referenceTitle = TitleOf(referenceLayer.Get(), &ok);
        QVL_ASSERT_AND_RETURN_IF_FALSE(ok);
        const QString comparedTitle = TitleOf(comparedLayer.Get(), &ok);
        QVL_ASSERT_AND_RETURN_IF_FALSE(ok);
        m_panel->SetModelTitles(referenceTitle, comparedTitle);
        m_panel->SetCompareEnabled(true);
    } catch (const std::exception& e) {
        // UpdateGUI has no handler of its own, so exceptions are logged and stopped here.
        QVL_LOG_ERROR(CMeshDiff) << e.what();
    } catch (...) {
        QVL_LOG_ERROR(CMeshDiff) << "Construction GUI error.";
    }
}

// The connections are direct, so the handlers run inside the panel's signal and return before the
// panel carries on.
void CMeshDiff::ConnectPanel()
{
    Comparison3DWidget* panel = m_panel.data();
    connect(
        panel, &Comparison3DWidget::Start, this, [this] { OnStartComparison(); }, Qt::DirectConnection);
    connect(
        panel, &Comparison3DWidget::InterchangeModels, this, [this] { OnInterchangeModels(); }, Qt::DirectConnection);
    connect(
        panel, &Comparison3DWidget::ResetScale, this, [this] { OnResetScale(); }, Qt::DirectConnection);
    // These two are matched by their text at run time: a changed signature still compiles, but the
    // connection then fails.
    connect(panel, SIGNAL(ChangedColorScale(int)), this, SLOT(OnChangeColorScale(int)), Qt::DirectConnection);
    connect(panel, SIGNAL(ChangedSensitivity(double)), this, SLOT(OnChangedSensitivity(double)), Qt::DirectConnection);
}

// Runs the comparison and, if it succeeds, offers the scale menu and the hint. Exceptions are
// caught inside, so the code after the handlers, which clears m_comparing, is reached on those
// paths too.
void CMeshDiff::OnStartComparison()
{
    // The progress dialog's event loop can deliver another start while one is running.
    if (m_comparing)
        return;
    qvl::Ref<InclusionScan::IPolyhedronMetricCalculator> calculator;
    NewCalculator(calculator);
    if (!calculator)
        return;
    auto factory = GetImport<vk::ITriModelFactory>("TriModelFactory");
    QVL_ASSERT_AND_RETURN_IF_NULL(factory.Get());
    // Selection events that the progress dialog's loop delivers may not
    // release these while the worker uses them.
    qvl::Ref<CCompareProcessor> processor = m_processor;
    qvl::Ref<C3DLayerStateGuard> referenceGuard = m_referenceGuard, comparedGuard = m_comparedGuard;
    qvl::Ref<IVisualScale> scale = m_scale;
    // A QPointer turns null when the widget is destroyed, which is why it is tested again after
    // Compare.
    QPointer<Comparison3DWidget> panel = m_panel;
    if (!processor)
        return;
    int result = -1;
    m_comparing = true;
    try {
        result = processor->Compare(factory.Get(), calculator.Get());
        if (result < 0) {
            QVL_LOG_ERROR(CMeshDiff) << "Initialization model comparison error.";
            if (panel)
                panel->SetResetScaleEnabled(false);
        } else {
            // From now on OnInterchangeModels repeats the comparison after swapping the models.
            m_comparisonStarted = true;
            BuildScaleMenu();
            if (panel)
                panel->SetResetScaleEnabled(true);
            QMainWindow* window = nullptr;
            if (auto application = GetImport<vk::IApplication>("Application"))
                application->GetMainWindow(&window);
            if (window != nullptr && window->statusBar() != nullptr)
                window->statusBar()->showMessage(kScaleHint);
        }
    } catch (const std::exception& e) {
        if (panel)
            panel->SetResetScaleEnabled(false);
        QVL_LOG_ERROR(CMeshDiff) << e.what();
    } catch (...) {
        if (panel)
            panel->SetResetScaleEnabled(false);
        QVL_LOG_ERROR(CMeshDiff) << "Unknown start comparison 3D models process error.";
    }
    // Has to be cleared before UpdateGUI is called, which would otherwise just mark itself as
    // pending again.
    m_comparing = false;
    if (m_updatePending) {
        m_updatePending = false;
        UpdateGUI();
    }
}

void CMeshDiff::BuildScaleMenu()
{
    // A later comparison of the same pair keeps the menu and the alignment chosen in it.
    if (m_menuBuilt)
        return;
    QMainWindow* window = nullptr;
    if (auto application = GetImport<vk::IApplication>("Application"))
        application->GetMainWindow(&window);
    if (window == nullptr)
        return;
    // An earlier attempt may have made actions and then stopped for want of a menu; they go before
    // new ones take their shortcuts.
    for (QPointer<QAction>& action : m_actions)
        delete action.data();
    delete m_alignGroup.data();
    m_alignGroup = new QActionGroup(this);
    const struct {
        const char* text;
        QKeySequence shortcut;
    } entries[5] = {{"Align &Left", QKeySequence("Ctrl+L")},
                    {"Align &Right", QKeySequence("Ctrl+R")},
                    {"Align &Top", QKeySequence("Ctrl+T")},
                    {"Align &Bottom", QKeySequence("Ctrl+B")},
                    {"Change scale &mode", QKeySequence("Ctrl+Q")}};
    for (int i = 0; i < 5; ++i) {
        // The window is the parent and outlives a comparison, so ReleaseMenuAndPanel deletes the
        // actions explicitly.
        auto* action = new QAction(QString::fromLatin1(entries[i].text), window);
        action->setShortcut(entries[i].shortcut);
        action->setShortcutContext(Qt::ApplicationShortcut);
        m_actions[i] = action;
        // The first four positions double as the alignment values passed to SetAlignment, 0 for
        // left to 3 for bottom, so the order of the entries matters.
        if (i < 4) {
            action->setCheckable(true);
            connect(action, &QAction::triggered, this, [this, i] {
                // The scale is looked up when the action is triggered, because it may have been
                // released or replaced since the menu was built.
                if (m_scale)
                    m_scale->SetAlignment(i);
            });
        } else {
            connect(action, &QAction::triggered, this, &CMeshDiff::OnChangeScaleMode);
        }
    }
    QMenuBar* bar = window->menuBar();
    QVL_ASSERT_AND_RETURN_IF(bar == nullptr);
    // Found by object name. If it is missing, m_menuBuilt stays false and the next comparison
    // tries again.
    QMenu* viewMenu = bar->findChild<QMenu*>("menuView");
    QVL_ASSERT_AND_RETURN_IF(viewMenu == nullptr);
    for (int i = 0; i < 4; ++i)
        m_alignGroup->addAction(m_actions[i]);
    m_alignGroup->setExclusive(true);
    // Marks Left as the current choice. setChecked does not emit triggered, so SetAlignment is not
    // called by this.
    m_actions[0]->setChecked(true);
    m_menu = viewMenu->addMenu("Model comparison");
    for (int i = 0; i < 4; ++i)
        m_menu->addAction(m_actions[i]);
    m_menu->addSeparator();
    m_menu->addAction(m_actions[4]);
    m_menuBuilt = true;
}

// Needs m_scale as well as the guards; OnInterchangeModels ensures that by testing m_instrument,
// which is made after the scale. A negative result from Restore leaves the roles as they were.
int CMeshDiff::InterchangeLayers()
{
    QVL_RETURN_FAIL_IF_NULL(m_comparedGuard.Get());
    QVL_RETURN_FAIL_IF_NULL(m_referenceGuard.Get());
    QVL_RETURN_FAIL_IF_FAILED(m_comparedGuard->Restore());
    // The guards trade contents and stay where they are, so the processor and the instrument were
    // built with the same two objects that now hold the swapped layers.
    m_referenceGuard->Swap(*m_comparedGuard);
    QVL_RETURN_FAIL_IF_FAILED(m_scale->SetData(nullptr, 0, nullptr));
    // After the swap this is the former reference layer.
    qvl::Ref<vk::IDataViewLayer> layer = m_comparedGuard->m_layer.Lock();
    return EnsureLayerVisible(layer.Get());
}

void CMeshDiff::OnInterchangeModels()
{
    try {
        // The intersection state is read before the swap and set again at the end, after the new
        // comparison if there is one.
        IntersectionState state;
        if (!m_instrument || m_instrument->GetIntersectionState(&state) < 0) {
            QVL_LOG_ERROR(CMeshDiff) << "Cannot get the intersection state.";
            return;
        }
        if (InterchangeLayers() < 0) {
            QVL_LOG_ERROR(CMeshDiff) << "Interchanging model error.";
            return;
        }
        if (m_comparisonStarted)
            OnStartComparison();
        // m_instrument is tested again because OnStartComparison may have served a pending
        // selection change, which releases the instrument and may build another.
        if (state.valid && m_instrument && m_instrument->SetIntersectionState(&state) < 0)
            QVL_LOG_ERROR(CMeshDiff) << "Cannot set the intersection state: some pointer is null";
    } catch (const std::exception& e) {
        QVL_LOG_ERROR(CMeshDiff) << e.what();
    } catch (...) {
        QVL_LOG_ERROR(CMeshDiff) << "Unknown interchanging of model and metrics error.";
    }
}

void CMeshDiff::OnChangeColorScale(int table)
{
    try {
        // A missing scale, or one without IColorVisualScale, gives an empty reference and the
        // choice is ignored.
        if (auto colour = m_scale ? qvl::QueryRef<IColorVisualScale>(m_scale.Get()) : qvl::Ref<IColorVisualScale>())
            colour->SetColorScheme(table);
    } catch (const std::exception& e) {
        QVL_LOG_ERROR(CMeshDiff) << e.what();
    } catch (...) {
        QVL_LOG_ERROR(CMeshDiff) << "Unknown color scheme setup error.";
    }
}

void CMeshDiff::OnChangedSensitivity(double value)
{
    try {
        // Handled like the colour scheme: without a scale that supports it, the value is dropped
        // silently.
        if (auto colour = m_scale ? qvl::QueryRef<IColorVisualScale>(m_scale.Get()) : qvl::Ref<IColorVisualScale>())
            colour->SetSensitivity(value);
    } catch (const std::exception& e) {
        QVL_LOG_ERROR(CMeshDiff) << e.what();
    } catch (...) {
        QVL_LOG_ERROR(CMeshDiff) << "Unknown indifference setting error.";
    }
}

void CMeshDiff::OnResetScale()
{
    try {
        // Without a scale there is nothing to reset, which is not logged as an error.
        if (m_scale && m_scale->Reset() < 0)
            QVL_LOG_ERROR(CMeshDiff) << "Model reseting failed";
    } catch (const std::exception& e) {
        QVL_LOG_ERROR(CMeshDiff) << e.what();
    } catch (...) {
        QVL_LOG_ERROR(CMeshDiff) << "Unknown start comparison 3D models process error.";
    }
}

void CMeshDiff::OnChangeScaleMode()
{
    auto histogram = m_scale ? qvl::QueryRef<IHistogramScale>(m_scale.Get()) : qvl::Ref<IHistogramScale>();
    if (!histogram) {
        QVL_LOG_ERROR(CMeshDiff) << "Scale with histogram is not supported.";
        return;
    }
    int mode = 0;
    if (histogram->GetMode(&mode) < 0)
        QVL_LOG_ERROR(CMeshDiff) << "Cannot get histogram mode!";
    // Switches between modes 1 and 2; a mode other than 2, such as the initial 0 left by a failed
    // query, leads to 2.
    if (histogram->SetMode(mode == 2 ? 1 : 2) < 0)
        QVL_LOG_ERROR(CMeshDiff) << "Cannot change histogram mode!";
}

// Drops this object's references; a part that is still held elsewhere, as by the locals of
// OnStartComparison, lives on until they go. Clearing m_comparisonStarted means that interchanging
// a new pair does not start a comparison by itself.
void CMeshDiff::ReleaseComparison()
{
    m_referenceGuard.Reset();
    m_comparedGuard.Reset();
    m_processor.Reset();
    m_scale.Reset();
    m_instrument.Reset();
    m_comparisonStarted = false;
}

void CMeshDiff::RemoveScaleOverlay()
{
    if (!m_overlay)
        return;
    // If the view is gone there is nothing to remove the overlay from, and dropping the reference
    // is enough.
    if (auto view = m_overlayView.Lock())
        view->RemoveOverlay(m_overlay.Get());
    m_overlayView = nullptr;
    m_overlay.Reset();
}

// Uses no imports, so the destructor can call it. The widget is not deleted here: its handle is
// released and the pointer cleared.
void CMeshDiff::ReleaseMenuAndPanel()
{
    m_panelHandle.Reset();
    m_panel = nullptr;
    for (QPointer<QAction>& action : m_actions) {
        delete action.data();
        action = nullptr;
    }
    delete m_menu.data();
    delete m_alignGroup.data();
    // Lets BuildScaleMenu make a new menu for the next comparison.
    m_menuBuilt = false;
}

void CMeshDiff::ReleasePanel()
{
    ReleaseMenuAndPanel();
    // Takes the shortcut hint off the status bar, since the shortcuts went with the actions.
    // Without a main window this step is skipped.
    QMainWindow* window = nullptr;
    if (auto application = GetImport<vk::IApplication>("Application"))
        application->GetMainWindow(&window);
    if (window != nullptr && window->statusBar() != nullptr)
        window->statusBar()->clearMessage();
    m_menuBuilt = false;
}

}  // namespace meshdiff
