/*
 * Keeps a RAW conversion panel in the processing dock in step with the selected data. A selection
 * leads to its pipeline, the pipeline to its converter, and the converter to an optional client
 * that supplies a custom processor; an event at each stage restarts the work from there. The later
 * stages end in RebuildPanel, which makes a new form instead of updating the old one. The handlers
 * are connected with owner-thread delivery, which matters because they create and remove widgets.
 */
#include "GammaRAWConverterGUIPlugin.h"

#include "RawConversionForm.h"

#include <vk/client/IApplication.h>

#include <QWidget>

namespace {

const char* const kProcessingDockTab = "com.velquor.vk.client.tabs.processing/1.0";
const char* const kPanelId = "com.velquor.vk.client.panel.rawconv/1.0";

}  // namespace

GammaRAWConverterGUIPlugin::GammaRAWConverterGUIPlugin() = default;

// Takes the panel down first, while the objects its form was built for are still referenced here.
GammaRAWConverterGUIPlugin::~GammaRAWConverterGUIPlugin()
{
    m_panel.Reset();
    m_processorClient.ReleaseConnections();
    m_processorClient = nullptr;
    m_converter = nullptr;
    m_pipeline = nullptr;
    m_storageHosts = nullptr;
}

// Both base ids are answered with the IGUIPlugin part, so asking this object for IObject gives one
// and the same pointer each time, as comparing identities requires.
int GammaRAWConverterGUIPlugin::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<vk::client::IGUIPlugin>(vk::client::IGUIPlugin::IID(), this),
                                qvl::QueryPart<qvl::IImportsContainer>(qvl::IImportsContainer::IID(), this),
                                qvl::QueryPart<vk::client::IGUIPlugin>(qvl::IObject::IID(), this),
                                qvl::QueryPart<vk::client::IGUIPlugin>(qvl::IObjectBase::IID(), this)});
}

// The import must be in place before this call. Without storage hosts it still returns STATUS_OK,
// but no selection is followed and no panel appears.
int GammaRAWConverterGUIPlugin::Initialize()
{
    m_storageHosts = GetImport<vk::IStorageHosts>("StorageHosts").Get();
    if (m_storageHosts)
        m_storageHosts.Connect<vk::IStorageHosts>(&vk::IStorageHosts::NewDataSelected, this,
                                                  &GammaRAWConverterGUIPlugin::OnNewDataSelected,
                                                  qvl::DELIVERY_OWNER_THREAD);
    return qvl::STATUS_OK;
}

// Disconnects the two sources that start a rebuild from new data or a new converter. The panel and
// the processor client are let go in the destructor.
int GammaRAWConverterGUIPlugin::Uninitialize()
{
    m_storageHosts.ReleaseConnections();
    m_storageHosts = nullptr;
    m_pipeline.ReleaseConnections();
    m_pipeline = nullptr;
    return qvl::STATUS_OK;
}

void GammaRAWConverterGUIPlugin::OnNewDataSelected(qvl::NotifyData& data)
{
    // The old panel and pipeline go before the new argument is examined, so a selection that
    // carries no pipeline leaves neither behind.
    m_panel.Reset();
    m_pipeline.ReleaseConnections();
    m_pipeline = nullptr;
    qvl::Ref<vk::server::IImagePipeline> pipeline = qvl::QueryRef<vk::server::IImagePipeline>(data.argument);
    if (!pipeline)
        return;
    m_pipeline = pipeline.Get();
    m_pipeline.Connect<vk::server::IImagePipeline>(&vk::server::IImagePipeline::RawConverterUpdatedEvent, this,
                                                   &GammaRAWConverterGUIPlugin::OnRawConverterUpdated,
                                                   qvl::DELIVERY_OWNER_THREAD);
    // The event only announces later changes, so the converter the pipeline already has must be
    // fetched here.
    FollowConverter();
}

void GammaRAWConverterGUIPlugin::OnRawConverterUpdated(qvl::NotifyData&) { FollowConverter(); }

// The converter is still the same one, so its references and connections stay and only the form is
// made again.
void GammaRAWConverterGUIPlugin::OnCustomRawProcessorChanged(qvl::NotifyData&)
{
    m_panel.Reset();
    RebuildPanel();
}

// Runs for a new pipeline and for each converter update. The panel is reset before anything is
// looked up, so the early returns leave no form of the previous converter on show.
void GammaRAWConverterGUIPlugin::FollowConverter()
{
    m_panel.Reset();
    if (!m_pipeline)
        return;
    qvl::Ref<vk::IRawConverterAlgorithm> converter;
    m_pipeline->GetRawConverter(converter.OutParam());
    qvl::Ref<vk::IGammaRawConverterAlgorithm> gamma = qvl::QueryRef<vk::IGammaRawConverterAlgorithm>(converter.Get());
    if (!gamma)
        return;
    m_converter = gamma.Get();
    // The former client has to be disconnected before the member is overwritten, or its events
    // would go on triggering rebuilds. The new converter need not offer a client; the member then
    // stays null.
    m_processorClient.ReleaseConnections();
    m_processorClient = nullptr;
    if (auto client = qvl::QueryRef<rawprocessors::ICustomRawProcessorClient1>(gamma.Get())) {
        m_processorClient = client.Get();
        m_processorClient.Connect<rawprocessors::ICustomRawProcessorClient1>(
            &rawprocessors::ICustomRawProcessorClient1::CustomRawProcessorChangedEvent, this,
            &GammaRAWConverterGUIPlugin::OnCustomRawProcessorChanged, qvl::DELIVERY_OWNER_THREAD);
    }
    RebuildPanel();
}

// Looks the application and its accordion up on each call and returns without building a form when
// either is absent.
void GammaRAWConverterGUIPlugin::RebuildPanel()
{
    qvl::Ref<vk::IApplication2> application =
        qvl::QueryRef<vk::IApplication2>(GetImport<vk::IApplication>("Application").Get());
    qvl::Ref<vk::IAccordion> accordion;
    if (application)
        application->GetAccordion(kProcessingDockTab, accordion.OutParam());
    if (!accordion)
        return;
    // Locking gives references that hold the converter and the client while the form is built.
    // With no client, processor stays null and the form is built without one.
    qvl::Ref<vk::IGammaRawConverterAlgorithm> converter = m_converter.Lock();
    qvl::Ref<qvl::IObject> processor;
    if (qvl::Ref<rawprocessors::ICustomRawProcessorClient1> client = m_processorClient.Lock())
        client->GetCustomRawProcessor(processor.OutParam());
    // The same container is handed to every form, so entries from the previous one must go first.
    m_restricted->clear();
    QWidget* form = rawpanel::BuildRawConversionForm(converter.Get(), processor.Get(), m_restricted);
    m_form = form;
    // The member has to be null before AddDialog, because the test after it takes a null panel to
    // mean that the form was not accepted. A leftover panel would hide that and leak the form.
    m_panel.Reset();
    accordion->AddDialog("RAW Conversion", kPanelId, 0, form, true, m_panel.OutParam());
    // A panel that no accordion took would be left without an owner.
    if (!m_panel)
        delete form;
}
