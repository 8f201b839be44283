// Opening data in views and tabs, and closing it again, on request and when
// the storage hosts report deleted data or a removed data server.
#include "Application.h"

#include <qvl/helpers/ExportProxy.h>
#include <qvl/platform/Platform.h>
#include <qvl/utils/StringUtils.h>
#include <vk/ICaseFile.h>
#include <vk/IDataFolder.h>
#include <vk/IDataServer.h>
#include <vk/ILaunchArgs.h>
#include <vk/ITabBuilder.h>
#include <vk/IVideoData.h>
#include <vk/IViewBuilder.h>
#include <vk/IViewTab.h>
#include <vk/IViewTabsArea.h>
#include <vk/client/IDataView.h>
#include <vk/client/IDataViewLayer.h>
#include <vk/client/IViewStates.h>
#include "tabs/ViewUtils.h"

using qvl::Ref;

namespace {
const char* const kSource = "CApplication";

// An option that is present counts as true unless its value is exactly
// "false" or "0".
bool OptionValue(vk::ICommandLineParameters* options, const char* name)
{
    bool hasValue = false;
    // An option without a value is true, and so is one whose value cannot be read. The comparison
    // below is exact: "0" gives false, but "False" and "no" give true.
    if (options->HasOptionValue(name, &hasValue) < 0 || !hasValue)
        return true;
    Ref<qvl::IString> value;
    if (options->GetOptionValue(name, value.OutParam()) < 0)
        return true;
    const std::string text = qvl::utils::ToStdString(value.Get());
    return text != "false" && text != "0";
}

bool HasOption(vk::ICommandLineParameters* options, const char* name)
{
    bool present = false;
    // A failed query counts as an absent option.
    return options->HasOption(name, &present) >= 0 && present;
}

}  // namespace

int CApplication::OpenData(vk::IData* data, qvl::IObject*)
{
    // The second argument is ignored. The typed null is needed because a bare nullptr would fit
    // both two-argument overloads and not compile.
    return OpenData(data, static_cast<vk::ICommandLineParameters*>(nullptr));
}

Ref<vk::ITabBuilder> CApplication::FindTabBuilder(vk::IData* data)
{
    Ref<qvl::ICollection> builders = GetImportCollection("TabBuilders");
    for (int i = 0; builders && i < builders->GetCount(); ++i) {
        Ref<qvl::IObject> item;
        builders->GetItem(i, item.OutParam());
        // Collection items may be wrappers, so the builder is obtained through ProvidedObject; an
        // item that provides none is skipped.
        Ref<vk::ITabBuilder> builder = qvl::ProvidedObject<vk::ITabBuilder>(item.Get());
        if (!builder)
            continue;
        bool can = false;
        // An error ends the search instead of moving to the next builder. The caller sees the same
        // empty result as for "no builder" and opens the data in a view.
        if (builder->CanBuildTab(data, &can) < 0)
            return {};
        if (can)
            return builder;
    }
    return {};
}

Ref<vk::IViewBuilder> CApplication::FindDefaultViewBuilder()
{
    Ref<qvl::ICollection> builders = GetImportCollection("ViewBuilders");
    for (int i = 0; builders && i < builders->GetCount(); ++i) {
        Ref<qvl::IObject> item;
        builders->GetItem(i, item.OutParam());
        // Only builders with the newer IViewBuilder2 interface can say that they are the default;
        // others are passed over. The data plays no part in this choice, so the caller must be
        // ready for the builder to fail.
        Ref<vk::IViewBuilder2> builder = qvl::ProvidedObject<vk::IViewBuilder2>(item.Get());
        if (!builder)
            continue;
        // Starting from false, a call that fails without writing the flag reads as "not the
        // default".
        bool isDefault = false;
        builder->IsDefaultBuilder(&isDefault);
        if (isDefault)
            return Ref<vk::IViewBuilder>(builder.Get());
    }
    return {};
}

// A tab builder has precedence: the view path is taken only when none offers to build a tab. A
// builder found but failing ends the call with its error, without falling back to a view.
int CApplication::OpenData(vk::IData* data, vk::ICommandLineParameters* options)
{
    Ref<vk::IViewTabsArea> area;
    GetViewTabsArea(area.OutParam());
    // Without the tabs area there is nowhere to open the data.
    Ref<vk::IViewTabsArea2> tabs = qvl::QueryRef<vk::IViewTabsArea2>(area.Get());
    QVL_RETURN_FAIL_IF_NULL_AT(tabs, kSource, __LINE__);

    if (Ref<vk::ITabBuilder> builder = FindTabBuilder(data)) {
        QVL_FORWARD_FAILURE_AT(tabs->AddEmptyTab(), kSource, __LINE__);
        Ref<vk::IViewTab> tab;
        // The tab just added is taken to be the last one: if there are now three tabs, index 2 is
        // fetched.
        QVL_FORWARD_FAILURE_AT(tabs->GetTab(tabs->GetTabsCount() - 1, tab.OutParam()), kSource, __LINE__);
        QVL_RETURN_FAIL_IF_NULL_AT(tab, kSource, __LINE__);
        QVL_FORWARD_FAILURE_AT(builder->BuildTab(data, options, tab.Get()), kSource, __LINE__);
        return qvl::STATUS_OK;
    }
    Ref<vk::IDataView> view;
    // The view is filled before it is added, so a failure here leaves the tabs area unchanged.
    QVL_FORWARD_FAILURE_AT(CreateDataViewForData(data, options, view.OutParam()), kSource, __LINE__);
    tabs->AddTab(view.Get());
    return qvl::STATUS_OK;
}

int CApplication::CreateDataViewForData(vk::IData* data, vk::IDataView** out)
{
    return CreateDataViewForData(data, nullptr, out);
}

// The out pointer is set only once the data is open in the new view. If opening fails, the local
// reference drops the view and the caller's pointer is untouched.
int CApplication::CreateDataViewForData(vk::IData* data, vk::ICommandLineParameters* options, vk::IDataView** out)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(data, kSource, __LINE__);
    QVL_RETURN_EPOINTER_IF_NULL_AT(out, kSource, __LINE__);
    Ref<vk::IDataView> view;
    QVL_FORWARD_FAILURE_AT(CreateDataView(view.OutParam()), kSource, __LINE__);
    QVL_FORWARD_FAILURE_AT(OpenDataInView(data, options, view.Get()), kSource, __LINE__);
    *out = view.Detach();
    return qvl::STATUS_OK;
}

int CApplication::OpenDataInView(vk::IData* data, vk::IDataView* view) { return OpenDataInView(data, nullptr, view); }

// Tries three ways to show the data, in order: the default builder if complex builders are on, the
// first listed builder that matches the data, and a plain layer. Afterwards invert and stereo
// settings are applied, except when the default builder succeeded, which returns at once and
// leaves the options to that builder.
int CApplication::OpenDataInView(vk::IData* data, vk::ICommandLineParameters* options, vk::IDataView* view)
{
    Ref<vk::IInternalDataView> internal = qvl::QueryRef<vk::IInternalDataView>(view);
    // The view must offer IInternalDataView, since the layer and state calls below depend on it.
    QVL_CHECK_PRECOND_AT(data != nullptr && internal, kSource, __LINE__);

    bool complex = false;
    QVL_FORWARD_FAILURE_AT(GetUsingComplexViewBuilders(&complex), kSource, __LINE__);
    if (complex) {
        Ref<vk::IViewBuilder> builder = FindDefaultViewBuilder();
        // Failure of the default builder is not an error: control falls through to the listed
        // builders. In the loop below, however, a failing builder ends the whole call.
        if (builder && builder->BuildViewForData(data, options, view) >= 0)
            return qvl::STATUS_OK;
    }

    bool built = false;
    Ref<qvl::ICollection> builders = GetImportCollection("ViewBuilders");
    for (int i = 0; !built && builders && i < builders->GetCount(); ++i) {
        Ref<qvl::IObject> item;
        builders->GetItem(i, item.OutParam());
        Ref<qvl::IExportProxy> proxy = qvl::QueryRef<qvl::IExportProxy>(item.Get());
        // The proxy's "interface" metadata names the interface a builder serves. Checking it
        // against the data first means that builders for other kinds of data are never fetched or
        // asked. Items without a proxy or without this entry are skipped.
        const char* served = proxy ? proxy->GetMetadataValue("interface") : nullptr;
        if (served == nullptr || *served == '\0' || !qvl::AnswersInterface(data, served))
            continue;
        Ref<vk::IViewBuilder> builder = qvl::ProvidedObject<vk::IViewBuilder>(item.Get());
        if (!builder)
            continue;
        bool can = false;
        QVL_FORWARD_FAILURE_AT(builder->CanBuildViewForData(data, &can), kSource, __LINE__);
        if (can) {
            QVL_FORWARD_FAILURE_AT(builder->BuildViewForData(data, options, view), kSource, __LINE__);
            // Ends the loop, so the first willing builder wins and the order of the collection
            // matters.
            built = true;
        }
    }

    if (!built) {
        Ref<vk::IDataViewLayer> layer;
        // No builder took the data, so it becomes a layer of its own, added before it is selected.
        QVL_FORWARD_FAILURE_AT(CreateDataViewLayer(data, options, layer.OutParam()), kSource, __LINE__);
        QVL_RETURN_FAIL_IF_NULL_AT(layer, kSource, __LINE__);
        QVL_FORWARD_FAILURE_AT(internal->AddLayer(layer.Get()), kSource, __LINE__);
        QVL_FORWARD_FAILURE_AT(internal->SelectLayer(layer.Get()), kSource, __LINE__);
    }

    Ref<vk::IDataViewState> state;
    internal->GetState(state.OutParam());
    // A view without a state still counts as opened; the invert and stereo options are then
    // ignored.
    if (!state)
        return qvl::STATUS_OK;
    bool changed = false;
    if (Ref<vk::IVideoData4> video = qvl::QueryRef<vk::IVideoData4>(data)) {
        bool inverted = false, fromMetadata = false;
        QVL_FORWARD_FAILURE_AT(video->GetInvertedFrames(&inverted, &fromMetadata), kSource, __LINE__);
        // Video whose frames are marked inverted starts in invert mode, even without options.
        if (inverted) {
            state->SetInvertMode(true);
            changed = true;
        }
    }
    if (options != nullptr) {
        if (HasOption(options, "invert")) {
            // Coming after the video's own setting, the option overrides it: inverted frames with
            // "invert" set to "0" end up with invert mode off.
            QVL_FORWARD_FAILURE_AT(state->SetInvertMode(OptionValue(options, "invert")), kSource, __LINE__);
            changed = true;
        }
        if (HasOption(options, "stereo")) {
            int mode = 0;
            QVL_FORWARD_FAILURE_AT(internal->GetStereoMode(&mode), kSource, __LINE__);
            internal->SetStereoMode(mode);
            QVL_FORWARD_FAILURE_AT(state->SetStereo(OptionValue(options, "stereo")), kSource, __LINE__);
            // This branch returns early, so it hands the state back itself, including any invert
            // change made above.
            internal->SetState(state.Get());
            return qvl::STATUS_OK;
        }
    }
    // The state is handed back only if something was changed, so a view opened without such
    // settings keeps the state it had.
    if (changed)
        internal->SetState(state.Get());
    return qvl::STATUS_OK;
}

int CApplication::CloseData(vk::IData* data)
{
    // The cast picks one interface base for the helper. The storage hosts may be null here, before
    // they are connected or after the imports are released.
    return ViewUtils::CloseData(static_cast<vk::IApplication8*>(this), data, true, m_storageHosts.Get());
}

int CApplication::CloseDataContainer(vk::IDataServer* server)
{
    return ViewUtils::CloseDataContainer(static_cast<vk::IApplication8*>(this), server, true, m_storageHosts.Get());
}

void CApplication::OnDataDeleted(qvl::NotifyData& data)
{
    // Null after DisconnectStorageHosts, so an event arriving that late is dropped.
    if (!m_storageHosts)
        return;
    m_lastStorageEventThread = qvl::platform::GetCurrentThreadId();
    // The event's argument is a pair of the data and its server; only the data is used here. An
    // argument of another kind ends the handler with nothing closed.
    Ref<vk::IDataAndServerPair> pair = qvl::QueryRef<vk::IDataAndServerPair>(data.argument);
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(pair, kSource, __LINE__);
    Ref<vk::IData> deleted;
    pair->GetData(deleted.OutParam());
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(deleted, kSource, __LINE__);
    ViewUtils::CloseData(static_cast<vk::IApplication8*>(this), deleted.Get(), true, m_storageHosts.Get());
}

void CApplication::OnDataServerRemoved(qvl::NotifyData& data)
{
    if (!m_storageHosts)
        return;
    m_lastStorageEventThread = qvl::platform::GetCurrentThreadId();
    Ref<vk::IDataServer> server = qvl::QueryRef<vk::IDataServer>(data.argument);
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(server, kSource, __LINE__);
    // Data held directly by the server is closed first and data in its projects after that. Data
    // listed in both places is passed to CloseData twice.
    for (int i = 0; i < server->GetDataCount(); ++i) {
        Ref<vk::IData> item;
        server->GetData(i, item.OutParam());
        // A missing item ends the whole handler, so later items and all projects are left as they
        // are.
        QVL_ASSERT_AND_RETURN_IF_NULL_AT(item, kSource, __LINE__);
        ViewUtils::CloseData(static_cast<vk::IApplication8*>(this), item.Get(), true, m_storageHosts.Get());
    }
    // Only servers with IDataServer3 have projects to go through; for others the collection stays
    // null and the loop below does not run.
    Ref<vk::IDataServer3> withProjects = qvl::QueryRef<vk::IDataServer3>(server.Get());
    Ref<qvl::ICollection> projects;
    if (withProjects)
        withProjects->GetProjects(projects.OutParam());
    for (int p = 0; projects && p < projects->GetCount(); ++p) {
        Ref<qvl::IObject> project;
        projects->GetItem(p, project.OutParam());
        // A project that is not a data folder leaves its collection null, and the loop moves on to
        // the next project.
        Ref<vk::IDataFolder> folder = qvl::QueryRef<vk::IDataFolder>(project.Get());
        Ref<qvl::ICollection> all;
        if (folder)
            folder->GetAllData(all.OutParam());
        for (int i = 0; all && i < all->GetCount(); ++i) {
            Ref<qvl::IObject> item;
            all->GetItem(i, item.OutParam());
            Ref<vk::IData> shown = qvl::QueryRef<vk::IData>(item.Get());
            QVL_ASSERT_AND_RETURN_IF_NULL_AT(shown, kSource, __LINE__);
            ViewUtils::CloseData(static_cast<vk::IApplication8*>(this), shown.Get(), true, m_storageHosts.Get());
        }
    }
}
