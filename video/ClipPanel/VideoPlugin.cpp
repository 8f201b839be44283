/*
 * Shows the video controls for the active view and takes them away when it no longer has a video
 * layer. The tabs area reports each activated view, the view reports its layer changes, and both
 * paths lead to UpdateControls, which removes the old controls and builds new ones for the chosen
 * layer. The widgets are tracked by guarded pointers and the panels and tool bar by handles, and
 * RemoveControls has to release both. The mouse instrument is given the same layer as the
 * controls.
 */
#include <vk/client/ApplicationParts.h>
#include "VideoPlugin.h"

#include "SettingsWidgetQT.h"
#include "VideoLayers.h"
#include "VideoMouseNavigationInstrument.h"
#include "VideoPlayToolbar.h"
#include "VideoPlayWidget.h"

#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace {

// The plug-in's check lines name it, and the line of each check, as their
// readers know them.
const char* const kFile = "src/VideoPlugin";
constexpr int kNoTabsAreaLine = 30;
constexpr int kNoAccordionLine = 117;
constexpr int kNoMainWindowLine = 177;
constexpr int kNoMenuBarLine = 180;
const char* const kDataDockTab = "com.velquor.vk.client.view.data/1.0";
// The view tab's tool bar area below the views on the right, which the zoom
// and magnifier tool bars share.
const int kToolbarArea = 1;

// Does nothing when there is no instrument instance. Null takes the layer away and hides the
// instrument.
void HandLayerToInstrument(vk::IVideoDataViewLayer1* layer)
{
    qvl::Ref<CVideoMouseNavigationInstrument> instrument;
    CVideoMouseNavigationInstrument::GetInstance(&instrument);
    if (instrument)
        instrument->SetVideoLayer(layer);
}

}  // namespace

int CVideoPlugin::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<vk::client::IGUIPlugin>(vk::client::IGUIPlugin::IID(), this),
                                qvl::QueryPart<vk::client::IGUIPlugin>(qvl::IObject::IID(), this),
                                qvl::QueryPart<vk::client::IGUIPlugin>(qvl::IObjectBase::IID(), this),
                                qvl::QueryPart<qvl::IImportsContainer>(qvl::IImportsContainer::IID(), this)});
}

int CVideoPlugin::Initialize()
{
    qvl::Ref<vk::IApplication> application = Application();
    m_tabsArea = vk::TabsAreaOf<vk::IViewTabsArea2>(application.Get()).Get();
    QVL_RETURN_EPOINTER_IF_NULL_AT(m_tabsArea.Get(), kFile, kNoTabsAreaLine);
    // The handler creates and deletes widgets, which Qt allows only on the GUI thread, so the
    // delivery thread matters here.
    m_tabsArea.Connect<vk::IViewTabsArea>(&vk::IViewTabsArea::ViewActivated, this, &CVideoPlugin::OnViewActivated,
                                          qvl::DELIVERY_OWNER_THREAD);
    return qvl::STATUS_OK;
}

int CVideoPlugin::Uninitialize()
{
    m_tabsArea = nullptr;
    m_activeView = nullptr;
    RemoveControls();
    return qvl::STATUS_OK;
}

// The old controls go first, whatever was activated. If the argument is no IDataView2, the plug-in
// is left without an active view and without controls.
void CVideoPlugin::OnViewActivated(qvl::NotifyData& data)
{
    RemoveControls();
    m_activeView = nullptr;
    qvl::Ref<vk::IDataView2> view = qvl::QueryRef<vk::IDataView2>(data.argument);
    if (!view)
        return;
    m_activeView = view.Get();
    for (auto operation : {&vk::IDataView2::LayerAdded, &vk::IDataView2::LayerDeleted, &vk::IDataView2::LayerSelected})
        m_activeView.Connect<vk::IDataView2>(operation, this, &CVideoPlugin::OnLayersChanged,
                                             qvl::DELIVERY_OWNER_THREAD);
    UpdateControls();
}

VideoPlayWidget* CVideoPlugin::PlayPanel() const { return m_playWidget.data(); }

SettingsWidgetQT* CVideoPlugin::SourcePanel() const { return m_sourceWidget.data(); }

CVideoPlayToolbar* CVideoPlugin::Toolbar() const { return m_toolbarWidget.data(); }

void CVideoPlugin::OnLayersChanged(qvl::NotifyData&) { UpdateControls(); }

// Rebuilds from scratch on each layer change instead of adjusting the widgets, so callers need not
// know what was shown before. Because RemoveControls hands the instrument null first, a rebuild
// for the same layer still makes it raise ActiveStateChanged for both steps.
void CVideoPlugin::UpdateControls()
{
    RemoveControls();
    qvl::Ref<vk::IDataView2> view = m_activeView.Lock();
    if (!view)
        return;
    qvl::Ref<vk::IVideoDataViewLayer1> layer = clippanel::ChooseVideoLayer(view.Get());
    if (!layer)
        return;
    qvl::Ref<vk::IApplication2> application = qvl::QueryRef<vk::IApplication2>(Application().Get());
    qvl::Ref<vk::IAccordion> accordion;
    if (application)
        application->GetAccordion(kDataDockTab, accordion.OutParam());
    // Checked before any widget is made, so a failure here leaves nothing to clean up.
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(accordion, kFile, kNoAccordionLine);

    // The play panel first: its menu entries come before the source panel's.
    m_playWidget = new VideoPlayWidget(view.Get(), layer.Get());
    m_playPanel.Reset();
    accordion->AddDialog("Video Play", "com.velquor.vk.client.panel.videoplay/1.0", 0, m_playWidget.data(), true,
                         m_playPanel.OutParam());
    m_sourceWidget = new SettingsWidgetQT(view.Get(), layer.Get());
    m_sourcePanel.Reset();
    accordion->AddDialog("Video Source", "com.velquor.vk.client.panel.videosource/1.0", -66, m_sourceWidget.data(),
                         true, m_sourcePanel.OutParam());

    qvl::Ref<vk::IViewTab> tab;
    if (m_tabsArea.Get() != nullptr)
        m_tabsArea->GetActiveTab(tab.OutParam());
    qvl::Ref<vk::IViewTab2> toolbarTab = qvl::QueryRef<vk::IViewTab2>(tab.Get());
    // A tab without IViewTab2 cannot take a tool bar; the two panels already added stay.
    if (!toolbarTab)
        return;
    m_toolbarWidget = new CVideoPlayToolbar(view.Get(), layer.Get());
    m_toolbar.Reset();
    toolbarTab->AddToolbar(kToolbarArea, "Video", "com.velquor.vk.client.toolbar.video/1.0", 0, m_toolbarWidget.data(),
                           m_toolbar.OutParam());
    HandLayerToInstrument(layer.Get());
}

// The order matters: the menu entries are removed while the widgets still exist, then the handles
// are released, which may destroy the widgets. The guarded pointers are null for those already
// destroyed, and deleting null does nothing. With no controls shown, the whole call has no effect
// on widgets.
void CVideoPlugin::RemoveControls()
{
    if (m_playWidget)
        m_playWidget->removeMenuEntries();
    if (m_sourceWidget)
        m_sourceWidget->removeMenuEntries();
    m_sourcePanel.Reset();
    m_playPanel.Reset();
    m_toolbar.Reset();
    // A widget that no handle took over is still ours.
    delete m_playWidget.data();
    delete m_sourceWidget.data();
    delete m_toolbarWidget.data();
    HandLayerToInstrument(nullptr);
}

// The flag is cleared before the first possible return, so a caller that gets null also reads
// false. When it comes back true, the caller has to delete the menu, as VideoPlayWidget does.
QMenu* CVideoPlugin::GetVideoMenu(bool* created)
{
    if (created != nullptr)
        *created = false;
    qvl::Ref<vk::IApplication> application = Application();
    QMainWindow* window = nullptr;
    if (application)
        application->GetMainWindow(&window);
    QVL_RETURN_NULL_IF_AT(window == nullptr, kFile, kNoMainWindowLine);
    // QMainWindow::menuBar() makes an empty bar when the window has none yet, so asking for it can
    // itself add one.
    QVL_RETURN_NULL_IF_AT(window->menuBar() == nullptr, kFile, kNoMenuBarLine);
    return clippanel::FindOrCreateVideoMenu(window->menuBar(), created);
}
