/*
 * Opens a data item in a view along with the items its project links to it. BuildViewForData asks
 * the project for links, lets CollectLinked merge them into one ordered collection, and offers
 * that to the registered view builders. If none accepts, the items are opened one after another in
 * the same view. An item without links goes straight to the application's one-item call. While
 * this runs, complex builders are switched off in the application.
 */
#include "LinkedDataViewBuilder.h"

#include <qvl/helpers/ExportProxy.h>
#include <vk/ICaseFile.h>
#include <vk/IData.h>
#include <vk/IStorageHosts.h>
#include <vk/client/IApplication.h>

#include <qvl/ScopeGuard.h>

int CLinkedDataViewBuilder::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<vk::IViewBuilder2>(vk::IViewBuilder2::IID(), this),
                                qvl::QueryPart<vk::IViewBuilder2>(vk::IViewBuilder::IID(), this),
                                qvl::QueryPart<vk::IViewBuilder2>(qvl::IObject::IID(), this),
                                qvl::QueryPart<vk::IViewBuilder2>(qvl::IObjectBase::IID(), this),
                                qvl::QueryPart<qvl::IImportsContainer>(qvl::IImportsContainer::IID(), this)});
}

// Accepts any non-null item without looking at its links; BuildViewForData handles the unlinked
// case itself.
int CLinkedDataViewBuilder::CanBuildViewForData(vk::IData* data, bool* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = data != nullptr;
    return qvl::STATUS_OK;
}

// The answer depends on the Application import: true while it can be had as IApplication6, false
// otherwise.
int CLinkedDataViewBuilder::IsDefaultBuilder(bool* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = static_cast<bool>(GetImport<vk::IApplication6>("Application"));
    return qvl::STATUS_OK;
}

// Answering false makes the search in BuildViewForData pass over this builder when it meets it
// among the registered ones.
int CLinkedDataViewBuilder::CanBuildViewForDataCollection(qvl::ICollection*, bool* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = false;
    return qvl::STATUS_OK;
}

int CLinkedDataViewBuilder::BuildViewForDataCollection(qvl::ICollection*, vk::ICommandLineParameters*, vk::IDataView*)
{
    return qvl::STATUS_NOT_SUPPORTED;
}

// The result is written to out at the end, so a failure on the way leaves the caller's reference
// untouched.
int CLinkedDataViewBuilder::CollectLinked(vk::IData* data, qvl::ICollection* links, qvl::Ref<qvl::ICollection2>* out)
{
    qvl::Ref<qvl::ICollectionFactory> factory = GetImport<qvl::ICollectionFactory>("CollectionFactory");
    QVL_RETURN_FAIL_IF_NULL(factory.Get());
    qvl::Ref<qvl::ICollection> created;
    QVL_FORWARD_FAILURE(factory->CreateCollection(created.OutParam()));
    qvl::Ref<qvl::ICollection2> collected = qvl::QueryRef<qvl::ICollection2>(created.Get());
    QVL_RETURN_FAIL_IF_NULL(collected.Get());
    QVL_FORWARD_FAILURE(collected->Add(data));

    auto contains = [&](qvl::IObject* item) {
        bool found = false;
        return collected->Contains(item, &found) >= 0 && found;
    };
    for (int l = 0; l < links->GetCount(); ++l) {
        qvl::Ref<vk::IDataLink> link = links->GetItemRef<vk::IDataLink>(l);
        QVL_RETURN_FAIL_IF_NULL(link.Get());
        qvl::Ref<qvl::ICollection2> items;
        QVL_RETURN_FAIL_IF(link->GetItems(items.OutParam()) < 0 || !items);
        int position = -1;
        QVL_FORWARD_FAILURE(items->IndexOf(data, &position));
        // Walks backwards because each item goes in at the very front. For data C in a link A, B,
        // C, D, B is inserted first, then A, giving A, B, C; the next loop appends D. A second
        // link E, C, A then puts E in front of everything and skips A, which is already there.
        for (int i = position - 1; i >= 0; --i) {
            qvl::Ref<qvl::IObject> item;
            items->GetItem(i, item.OutParam());
            if (!contains(item.Get()))
                collected->InsertAt(0, item.Get());
        }
        for (int i = position + 1; i < items->GetCount(); ++i) {
            qvl::Ref<qvl::IObject> item;
            items->GetItem(i, item.OutParam());
            if (!contains(item.Get()))
                collected->Add(item.Get());
        }
    }
    *out = collected;
    return qvl::STATUS_OK;
}

int CLinkedDataViewBuilder::BuildViewForData(vk::IData* data, vk::ICommandLineParameters* options, vk::IDataView* view)
{
    QVL_CHECK_PRECOND(data != nullptr);
    qvl::Ref<vk::IApplication6> app = GetImport<vk::IApplication6>("Application");
    QVL_RETURN_FAIL_IF_NULL(app.Get());

    // The host's one-item road, which this builder calls, must not come back
    // here; the switch is on again whichever way this ends.
    QVL_LOG_TRACE(CLinkedDataViewBuilder) << "Disable using complex builders in CApplication";
    app->SetUsingComplexViewBuilders(false);
    // The guard holds its own reference to the application. It fires after a return expression has
    // been evaluated, so the switch is still off during the calls made in the return statements
    // below.
    qvl::ScopeGuard restore([app] {
        QVL_LOG_TRACE(CLinkedDataViewBuilder) << "Enable using complex builders in CApplication";
        app->SetUsingComplexViewBuilders(true);
    });

    qvl::Ref<vk::IStorageHosts3> hosts = GetImport<vk::IStorageHosts3>("StorageHosts");
    QVL_RETURN_FAIL_IF_NULL(hosts.Get());
    qvl::Ref<vk::ICaseFile> project;
    QVL_FORWARD_FAILURE(hosts->GetProjectOfData(data, project.OutParam()));
    QVL_RETURN_FAIL_IF_NULL(project.Get());
    qvl::Ref<qvl::ICollection> links;
    QVL_RETURN_FAIL_IF(project->GetLinksWith(data, links.OutParam()) < 0 || !links);

    if (links->GetCount() == 0) {
        QVL_LOG_TRACE(CLinkedDataViewBuilder)
            << "Data has no links => open it by custom one-data builder or without builder";
        return app->OpenDataInView(data, options, view);
    }

    qvl::Ref<qvl::ICollection2> collected;
    QVL_FORWARD_FAILURE(CollectLinked(data, links.Get(), &collected));
    // A link that contains nothing but the data itself leaves one item here, and that ends in
    // failure rather than in the one-item path.
    QVL_RETURN_FAIL_IF(collected->GetCount() < 2);

    // The first builder that accepts the whole collection wins, so their order in the import
    // matters. A builder whose check fails ends the search with its error, while a missing import
    // just leads on to the loop below.
    if (qvl::Ref<qvl::ICollection> builders = GetImportCollection("ViewBuilders")) {
        for (int b = 0; b < builders->GetCount(); ++b) {
            qvl::Ref<qvl::IObject> item;
            builders->GetItem(b, item.OutParam());
            qvl::Ref<vk::IViewBuilder2> builder = qvl::ProvidedObject<vk::IViewBuilder2>(item.Get());
            if (!builder)
                continue;
            bool accepts = false;
            QVL_FORWARD_FAILURE(builder->CanBuildViewForDataCollection(collected.Get(), &accepts));
            if (accepts) {
                QVL_LOG_TRACE(CLinkedDataViewBuilder) << "Found view builder for the entire data collection!";
                return builder->BuildViewForDataCollection(collected.Get(), options, view);
            }
        }
    }

    for (int k = 0; k < collected->GetCount(); ++k) {
        qvl::Ref<vk::IData> item = collected->GetItemRef<vk::IData>(k);
        QVL_RETURN_FAIL_IF_NULL(item.Get());
        QVL_LOG_TRACE(CLinkedDataViewBuilder) << "Open data " << k << " by custom one-data builder or without builder";
        // Each item goes into the same view with the same options, in collection order. A failure
        // stops the loop, and items opened before it are not closed again.
        const int opened = app->OpenDataInView(item.Get(), options, view);
        if (opened < 0)
            return opened;
    }
    return qvl::STATUS_OK;
}
