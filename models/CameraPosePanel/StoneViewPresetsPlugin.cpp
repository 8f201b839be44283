/*
 * Follows the active data view and shows a preset panel for its stones. Activating a view connects
 * to its layer events; these lead to UpdatePresetsPanel, which drops the old panel, works out the
 * model meant and shows the preset stored for it. A choice in the panel goes to OnPresetChanged,
 * which changes the layers and then records the preset in the view's user data. Two flags,
 * m_applying and m_viewOperation, hold back the rebuilding meanwhile. BuildViewForData sets up
 * layers the same way, without a panel or a record.
 */
#include "StoneViewPresetsPlugin.h"

#include "StonePresetApplier.h"
#include "StoneViewPresets.h"
#include "StoneViewUtils.h"

#include <qvl/ScopeGuard.h>
#include <qvl/interfaces/IUserDataContainer.h>
#include <vk/IData.h>
#include <vk/client/ApplicationParts.h>

#include <algorithm>

// The source that this file's check lines name.
namespace {
const char* const kCheckSource = "CStoneViewPresetsPlugin";
}  // namespace

namespace {

const char* const kDataDockTab = "com.velquor.vk.client.view.data/1.0";
const char* const kPanelId = "com.velquor.vk.client.panel.stoneviewpresets/1.0";
const int kPanelOrder = -1000;
// The two answers of GetUserData that this code tells apart. GetStoredPreset returns them as its
// own result, so a hit there is 102 and not STATUS_OK.
const int kFound = 102;
const int kAbsent = 101;

}  // namespace

// Reading and storing must both use this key. It begins with the class id, which keeps it apart
// from keys built on other ids.
std::string CStoneViewPresetsPlugin::PresetsKey() { return std::string(ClassID()) + "\\Presets"; }

CStoneViewPresetsPlugin::CStoneViewPresetsPlugin() = default;

CStoneViewPresetsPlugin::~CStoneViewPresetsPlugin()
{
    m_view = nullptr;
    m_model = nullptr;
    m_widget = nullptr;
    m_panel.Reset();
    m_tabsArea = nullptr;
}

StoneViewPresets* CStoneViewPresetsPlugin::Widget() const { return m_widget.data(); }

int CStoneViewPresetsPlugin::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<vk::client::IGUIPlugin>(vk::client::IGUIPlugin::IID(), this),
                                qvl::QueryPart<vk::client::IGUIPlugin>(qvl::IObject::IID(), this),
                                qvl::QueryPart<vk::client::IGUIPlugin>(qvl::IObjectBase::IID(), this),
                                qvl::QueryPart<vk::IViewBuilder>(vk::IViewBuilder::IID(), this),
                                qvl::QueryPart<qvl::IImportsContainer>(qvl::IImportsContainer::IID(), this)});
}

int CStoneViewPresetsPlugin::Initialize()
{
    m_tabsArea = nullptr;
    m_tabsArea = vk::TabsAreaOf<vk::IViewTabsArea3>(GetImport<vk::IApplication>("Application").Get()).Get();
    QVL_RETURN_EPOINTER_IF_NULL_AT(m_tabsArea.Get(), kCheckSource, __LINE__);
    m_tabsArea.Connect<vk::IViewTabsArea>(&vk::IViewTabsArea::ViewActivated, this,
                                          &CStoneViewPresetsPlugin::OnViewActivated, qvl::DELIVERY_OWNER_THREAD);
    // Delivered direct, so that m_viewOperation is already set when the layer events of a copy,
    // move or swap come in, and is cleared as soon as the operation reports its end.
    for (auto starting : {&vk::IViewTabsArea3::ViewPreCopying, &vk::IViewTabsArea3::ViewPreMoving,
                          &vk::IViewTabsArea3::ViewPreSwapping})
        m_tabsArea.Connect<vk::IViewTabsArea3>(starting, this, &CStoneViewPresetsPlugin::OnViewOperationStarting,
                                               qvl::DELIVERY_DIRECT);
    for (auto done :
         {&vk::IViewTabsArea3::ViewCopied, &vk::IViewTabsArea3::ViewMoved, &vk::IViewTabsArea3::ViewSwapped})
        m_tabsArea.Connect<vk::IViewTabsArea3>(done, this, &CStoneViewPresetsPlugin::OnViewOperationDone,
                                               qvl::DELIVERY_DIRECT);
    return qvl::STATUS_OK;
}

int CStoneViewPresetsPlugin::Uninitialize()
{
    // Needs m_view, so it runs before the view is let go. Its status is not used: a failure must
    // not stop the teardown.
    RemoveStalePresets();
    DestroyGUI();
    m_view = nullptr;
    m_model = nullptr;
    delete m_widget.data();
    m_tabsArea = nullptr;
    return qvl::STATUS_OK;
}

void CStoneViewPresetsPlugin::OnViewActivated(qvl::NotifyData& data)
{
    // The panel belongs to the view before, so it goes first, even when the newly activated view
    // is no data view and gets none.
    DestroyGUI();
    m_view = nullptr;
    m_model = nullptr;
    qvl::Ref<vk::IDataView2> view = qvl::QueryRef<vk::IDataView2>(data.argument);
    if (!view)
        return;
    // The handlers lock m_view again on each event and give up when the view is gone.
    m_view = view.Get();
    for (auto event : {&vk::IDataView2::LayerAdded, &vk::IDataView2::LayerDeleted, &vk::IDataView2::LayerSelected})
        m_view.Connect<vk::IDataView2>(event, this, &CStoneViewPresetsPlugin::OnLayersChanged, qvl::DELIVERY_DIRECT);
    m_view.Connect<vk::IDataView2>(&vk::IDataView2::LayersLockedChanged, this,
                                   &CStoneViewPresetsPlugin::OnLayersLockedChanged, qvl::DELIVERY_OWNER_THREAD);
    // The view may hold stone layers already, for which no event will come.
    UpdatePresetsPanel();
}

void CStoneViewPresetsPlugin::OnViewOperationStarting(qvl::NotifyData&) { m_viewOperation = true; }

// Only lifts the block; the panel is rebuilt by the next layer event or activation.
void CStoneViewPresetsPlugin::OnViewOperationDone(qvl::NotifyData&) { m_viewOperation = false; }

void CStoneViewPresetsPlugin::OnLayersChanged(qvl::NotifyData&) { UpdatePresetsPanel(); }

void CStoneViewPresetsPlugin::OnLayersLockedChanged(qvl::NotifyData&) { UpdatePanelEnabled(); }

void CStoneViewPresetsPlugin::UpdatePresetsPanel()
{
    // Layers come and go while a preset is applied or a view is carried
    // over; the panel that started it must not be deleted under it.
    if (m_applying || m_viewOperation)
        return;
    // Done before the checks below, so each early return up to BuildGUI leaves the view without a
    // panel and without a current model.
    DestroyGUI();
    m_model = nullptr;
    qvl::Ref<vk::IDataView2> view = m_view.Lock();
    if (!view)
        return;
    QVL_ASSERT_AND_RETURN_IF_FAILED_AT(RemoveStalePresets(), kCheckSource, __LINE__);
    qvl::Ref<vk::IDataViewLayer> selected;
    QVL_ASSERT_AND_RETURN_IF_FAILED_AT(view->GetSelectedLayer(selected.OutParam()), kCheckSource, __LINE__);
    if (!selected)
        return;
    std::vector<stoneview::StoneModelLayers> stones;
    QVL_ASSERT_AND_RETURN_IF_FAILED_AT(stoneview::CollectStoneModels(view.Get(), &stones), kCheckSource, __LINE__);
    if (stones.empty())
        return;
    BuildGUI();
    // BuildGUI leaves no widget when the application or the accordion is not there.
    if (!m_widget)
        return;

    bool selectedIsStone = false;
    QVL_ASSERT_AND_RETURN_IF_FAILED_AT(stoneview::IsStoneLayer(selected.Get(), &selectedIsStone), kCheckSource,
                                       __LINE__);
    qvl::Ref<vk::ITriModel> model;
    // Picks the model the panel stands for. A selected stone layer names it. With another layer
    // selected, a single stone in the view is taken, while two or more leave it open, and the
    // panel shows the hint with no model and no connection.
    if (selectedIsStone) {
        QVL_ASSERT_AND_RETURN_IF_FAILED_AT(stoneview::GetLayerModel(selected.Get(), model.OutParam()), kCheckSource,
                                           __LINE__);
    } else if (stones.size() > 1) {
        m_widget->ShowSelectLayerHint();
        return;
    } else {
        model = stones.front().model;
    }
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(model.Get(), kCheckSource, __LINE__);
    if (model.Get() != m_model.Get())
        m_model = model.Get();

    // Without a stored entry the list stays at its first item, ModelInclusionsFast; nothing is
    // applied to the view for that.
    int stored = 0;
    if (GetStoredPreset(&stored) == kFound)
        m_widget->SelectPreset(static_cast<stoneview::Preset>(stored));
    // Connected last, so that showing the stored preset does not apply it.
    connect(m_widget.data(), &StoneViewPresets::PresetChanged, this, &CStoneViewPresetsPlugin::OnPresetChanged);
}

// Runs on the view's lock event and also from BuildGUI, since a new panel starts enabled whatever
// the view's state.
void CStoneViewPresetsPlugin::UpdatePanelEnabled()
{
    qvl::Ref<vk::IDataView2> view = m_view.Lock();
    if (!view || !m_widget)
        return;
    bool locked = false;
    QVL_ASSERT_AND_RETURN_IF_FAILED_AT(view->GetLayersLocked(&locked), kCheckSource, __LINE__);
    m_widget->SetLayersLocked(locked);
}

// Gives two results that callers must both test: the return value tells whether reading worked,
// and answer whether there is a list. With no list it returns STATUS_OK, answer is kAbsent and out
// is not set.
int CStoneViewPresetsPlugin::ReadPresets(vk::IDataView2* view, int* answer,
                                         qvl::Ref<stoneview::CStonePresetDataVector>* out)
{
    qvl::Ref<qvl::IUserDataContainer> userData = qvl::QueryRef<qvl::IUserDataContainer>(view);
    QVL_RETURN_FAIL_IF_NULL_AT(userData.Get(), kCheckSource, __LINE__);
    qvl::Ref<qvl::IObject> value;
    *answer = userData->GetUserData(PresetsKey().c_str(), value.OutParam());
    if (*answer != kFound)
        return qvl::STATUS_OK;
    // StorePreset hands the list over as ICloneable, so it is read back through that interface and
    // then cast to the concrete class. A value of another class gives null and fails the call.
    qvl::Ref<qvl::ICloneable> cloneable = qvl::QueryRef<qvl::ICloneable>(value.Get());
    *out = dynamic_cast<stoneview::CStonePresetDataVector*>(cloneable.Get());
    QVL_RETURN_FAIL_IF_NULL_AT(out->Get(), kCheckSource, __LINE__);
    return qvl::STATUS_OK;
}

// Returns kFound with out set, kAbsent when the view has no list or the list no entry for the
// model, or else a failure or another answer of the container. In all but the first case out keeps
// its value.
int CStoneViewPresetsPlugin::GetStoredPreset(int* out)
{
    qvl::Ref<vk::IDataView2> view = m_view.Lock();
    qvl::Ref<vk::ITriModel> model = m_model.Lock();
    QVL_RETURN_FAIL_IF_AT(!view || !model, kCheckSource, __LINE__);
    qvl::Ref<stoneview::CStonePresetDataVector> presets;
    int answer = 0;
    const int read = ReadPresets(view.Get(), &answer, &presets);
    if (read != qvl::STATUS_OK)
        return read;
    if (answer != kFound)
        return answer;
    // Models are matched by identity, so an equal model held in another object has no entry here.
    for (const auto& entry : presets->entries)
        if (entry->GetModel().Get() == model.Get()) {
            *out = entry->GetPreset();
            return kFound;
        }
    return kAbsent;
}

int CStoneViewPresetsPlugin::StorePreset(int preset)
{
    qvl::Ref<vk::IDataView2> view = m_view.Lock();
    qvl::Ref<vk::ITriModel> model = m_model.Lock();
    QVL_RETURN_FAIL_IF_AT(!view || !model, kCheckSource, __LINE__);
    qvl::Ref<stoneview::CStonePresetDataVector> presets;
    int answer = 0;
    const int read = ReadPresets(view.Get(), &answer, &presets);
    if (read != qvl::STATUS_OK)
        return read;
    if (answer == kAbsent) {
        presets = qvl::Ref<stoneview::CStonePresetDataVector>(new stoneview::CStonePresetDataVector);
        // The empty list is attached first and filled below. Later presets are written straight
        // into the list without another SetUserData, so this relies on the view holding this very
        // object.
        QVL_FORWARD_FAILURE_AT(qvl::QueryRef<qvl::IUserDataContainer>(view.Get())
                                   ->SetUserData(PresetsKey().c_str(), static_cast<qvl::ICloneable*>(presets.Get())),
                               kCheckSource, __LINE__);
    } else {
        QVL_RETURN_FAIL_IF_AT(answer != kFound, kCheckSource, __LINE__);
    }
    // An existing entry is changed in place, which keeps one entry per model and the order of
    // first storing.
    for (const auto& entry : presets->entries)
        if (entry->GetModel().Get() == model.Get()) {
            entry->SetPreset(preset);
            return 0;
        }
    presets->entries.push_back(
        qvl::Ref<stoneview::IStonePresetData>(new stoneview::CStonePresetData(model.Get(), preset)));
    return 0;
}

int CStoneViewPresetsPlugin::RemoveStalePresets()
{
    qvl::Ref<vk::IDataView2> view = m_view.Lock();
    // Without a view there is nothing to tidy, which counts as success; UpdatePresetsPanel and
    // Uninitialize may call this at any time.
    if (!view)
        return 0;
    std::vector<stoneview::StoneModelLayers> stones;
    QVL_FORWARD_FAILURE_AT(stoneview::CollectStoneModels(view.Get(), &stones), kCheckSource, __LINE__);
    qvl::Ref<stoneview::CStonePresetDataVector> presets;
    int answer = 0;
    const int read = ReadPresets(view.Get(), &answer, &presets);
    if (read != qvl::STATUS_OK)
        return read;
    if (answer == kAbsent)
        return 0;
    QVL_RETURN_FAIL_IF_AT(answer != kFound, kCheckSource, __LINE__);
    // An entry whose model was closed has no model any more: it goes too.
    auto stale = [&stones](const qvl::Ref<stoneview::IStonePresetData>& entry) {
        qvl::Ref<vk::ITriModel> model = entry->GetModel();
        return !model || std::none_of(stones.begin(), stones.end(), [&model](const stoneview::StoneModelLayers& s) {
            return s.model.Get() == model.Get();
        });
    };
    // Edits the stored list in place and keeps the order of the rest: entries for A, B and C in a
    // view that now shows A and C become A and C. This also drops the reference that kept B's
    // model alive.
    presets->entries.erase(std::remove_if(presets->entries.begin(), presets->entries.end(), stale),
                           presets->entries.end());
    return 0;
}

// May be called with no panel, since deleting null does nothing. It must not run while the widget
// is still sending its signal, which is why UpdatePresetsPanel returns early during m_applying.
int CStoneViewPresetsPlugin::DestroyGUI()
{
    delete m_widget.data();
    m_widget = nullptr;
    m_panel.Reset();
    return 0;
}

int CStoneViewPresetsPlugin::BuildGUI()
{
    qvl::Ref<vk::IApplication2> application = GetImport<vk::IApplication2>("Application");
    QVL_RETURN_EPOINTER_IF_NULL_AT(application.Get(), kCheckSource, __LINE__);
    qvl::Ref<vk::IAccordion> accordion;
    application->GetAccordion(kDataDockTab, accordion.OutParam());
    QVL_RETURN_EPOINTER_IF_NULL_AT(accordion.Get(), kCheckSource, __LINE__);
    m_widget = new StoneViewPresets;
    m_panel.Reset();
    QVL_FORWARD_FAILURE_AT(
        accordion->AddDialog("Stone view presets", kPanelId, kPanelOrder, m_widget.data(), true, m_panel.OutParam()),
        kCheckSource, __LINE__);
    // The layers may have been locked before this panel existed, and no event would tell it so.
    UpdatePanelEnabled();
    return 0;
}

int CStoneViewPresetsPlugin::ApplyPresetToView(int preset, vk::ITriModel* model, vk::IDataView2* view)
{
    return stoneview::ApplyPresetToView(GetImport<vk::IApplication2>("Application").Get(), preset, model, view);
}

// Works on the current model and view, and fails when either is gone; ApplyPresetToView takes them
// from the caller, which BuildViewForData needs for a view that need not be active.
int CStoneViewPresetsPlugin::ApplyPreset(int preset)
{
    qvl::Ref<vk::ITriModel> model = m_model.Lock();
    qvl::Ref<vk::IDataView2> view = m_view.Lock();
    QVL_RETURN_FAIL_IF_AT(!model || !view, kCheckSource, __LINE__);
    return ApplyPresetToView(preset, model.Get(), view.Get());
}

void CStoneViewPresetsPlugin::OnPresetChanged(stoneview::Preset preset)
{
    qvl::Ref<vk::ITriModel> model = m_model.Lock();
    qvl::Ref<vk::IDataView2> view = m_view.Lock();
    if (!model || !view)
        return;
    int stored = 0;
    // The preset already recorded for this model is not applied again.
    if (GetStoredPreset(&stored) == kFound && stored == preset)
        return;
    m_applying = true;
    // Clears the flag on every way out, including the early returns of the checks below; a flag
    // left set would stop the panel from being rebuilt.
    qvl::ScopeGuard applied([this] { m_applying = false; });
    // Read before the preset is applied, because adding layers can change the selection, which is
    // put back at the end.
    qvl::Ref<vk::IDataViewLayer> selected;
    QVL_ASSERT_AND_RETURN_IF_FAILED_AT(view->GetSelectedLayer(selected.OutParam()), kCheckSource, __LINE__);
    QVL_ASSERT_AND_RETURN_IF_FAILED_AT(ApplyPreset(preset), kCheckSource, __LINE__);
    // Recorded only after it was applied, so a failed preset is not taken for the current one by
    // the comparison above.
    QVL_ASSERT_AND_RETURN_IF_FAILED_AT(StorePreset(preset), kCheckSource, __LINE__);
    // With nothing selected before, the model's first stone layer is selected. The list is read
    // now because applying may just have created that layer.
    if (!selected) {
        std::vector<qvl::Ref<vk::IDataViewLayer>> layers;
        QVL_ASSERT_AND_RETURN_IF_FAILED_AT(stoneview::GetStoneModelLayers(view.Get(), model.Get(), &layers),
                                           kCheckSource, __LINE__);
        QVL_ASSERT_AND_RETURN_IF_AT(layers.empty(), kCheckSource, __LINE__);
        selected = layers.front();
    }
    // Still under m_applying, so the LayerSelected event this raises does not rebuild the panel.
    QVL_ASSERT_AND_RETURN_IF_FAILED_AT(view->SelectLayer(selected.Get()), kCheckSource, __LINE__);
}

// Answers whether the data is a model with a stone part. Data of another kind gives false with
// status 0, while a model without a root node is a failure.
int CStoneViewPresetsPlugin::CanBuildViewForData(vk::IData* data, bool* out)
{
    QVL_CHECK_PRECOND_AT(data != nullptr, kCheckSource, __LINE__);
    QVL_CHECK_PRECOND_AT(out != nullptr, kCheckSource, __LINE__);
    *out = false;
    qvl::Ref<vk::ITriModel> model = qvl::QueryRef<vk::ITriModel>(data);
    // Only models are offered; anything else is simply not ours.
    if (!model)
        return 0;
    osg::Node* root = nullptr;
    static_cast<const vk::ITriModel*>(model.Get())->GetNode(&root);
    QVL_RETURN_EPOINTER_IF_NULL_AT(root, kCheckSource, __LINE__);
    *out = stoneview::HasStonePart(root);
    return 0;
}

int CStoneViewPresetsPlugin::BuildViewForData(vk::IData* data, vk::ICommandLineParameters*, vk::IDataView* view)
{
    qvl::Ref<vk::IDataView2> target = qvl::QueryRef<vk::IDataView2>(view);
    QVL_RETURN_EPOINTER_IF_NULL_AT(target.Get(), kCheckSource, __LINE__);
    qvl::Ref<vk::ITriModel> model = qvl::QueryRef<vk::ITriModel>(data);
    QVL_RETURN_EPOINTER_IF_NULL_AT(model.Get(), kCheckSource, __LINE__);
    // The preset is not stored, as StorePreset works on the active view. A panel opened later
    // finds no entry and shows its first item, which is this same preset.
    QVL_FORWARD_FAILURE_AT(ApplyPresetToView(stoneview::ModelInclusionsFast, model.Get(), target.Get()), kCheckSource,
                           __LINE__);
    std::vector<qvl::Ref<vk::IDataViewLayer>> layers;
    QVL_FORWARD_FAILURE_AT(stoneview::GetStoneModelLayers(target.Get(), model.Get(), &layers), kCheckSource, __LINE__);
    // A model that is no stone gets no stone layer to select.
    QVL_RETURN_FAIL_IF_AT(layers.empty(), kCheckSource, __LINE__);
    // The last layer is the one that draws the inclusions when the model has its usual two, so the
    // view opens with that one selected.
    QVL_FORWARD_FAILURE_AT(target->SelectLayer(layers.back().Get()), kCheckSource, __LINE__);
    return 0;
}
