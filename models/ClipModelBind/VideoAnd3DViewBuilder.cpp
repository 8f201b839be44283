/*
 * Builds a view from a collection that holds exactly one movie and at least one 3D model, and
 * declines everything else. CollectMovieAndModels both decides whether a collection qualifies and
 * fixes the opening order, so the query and the build cannot disagree. The build then opens the
 * items one by one through the imported application and finally selects the movie's layer.
 */
#include "VideoAnd3DViewBuilder.h"

#include <qvl/helpers/Logger.h>
#include <vk/ITriModel.h>
#include <vk/IVideoData.h>
#include <vk/client/IApplication.h>
#include <vk/client/IDataView.h>

namespace clipmodelbind {

using namespace qvl;

namespace {

// The builder's diagnostics and its trace line name the source and the lines
// they have always named, so that the logs of every installation read alike.
constexpr const char* kFile = "Src/VideoAnd3DViewBuilder";

}  // namespace

// IObject and IObjectBase are answered through the IViewBuilder2 part, which names one path
// although the class inherits several interfaces.
int CVideoAnd3DViewBuilder::QueryInterface(const char* id, void** out)
{
    return QueryFromTable(
        id, out,
        {QueryPart<vk::IViewBuilder2>(vk::IViewBuilder2::IID(), this),
         QueryPart<vk::IViewBuilder2>(vk::IViewBuilder::IID(), this),
         QueryPart<vk::IViewBuilder2>(IObject::IID(), this), QueryPart<vk::IViewBuilder2>(IObjectBase::IID(), this),
         QueryPart<IImportsContainer>(IImportsContainer::IID(), this)});
}

// Answers false without looking at the data, in step with BuildViewForData, which supports no
// single item.
int CVideoAnd3DViewBuilder::CanBuildViewForData(vk::IData*, bool* out)
{
    QVL_CHECK_PRECOND_AT(out != nullptr, kFile, 18);
    *out = false;
    return STATUS_OK;
}

int CVideoAnd3DViewBuilder::IsDefaultBuilder(bool* out)
{
    QVL_CHECK_PRECOND_AT(out != nullptr, kFile, 37);
    *out = false;
    return STATUS_OK;
}

bool CVideoAnd3DViewBuilder::CollectMovieAndModels(ICollection* collection, std::vector<Ref<vk::IData>>* order)
{
    // The first movie found is followed by all the models, and the final size check rejects
    // whatever else is there. Model, movie, model gives three entries for three items and passes;
    // movie, model, photo and movie, movie, model each give two for three and fail. After a false
    // result the list may be partly filled.
    order->clear();
    const int count = collection->GetCount();
    if (count < 2)
        return false;
    for (int i = 0; i < count; ++i) {
        Ref<vk::IData> item = collection->GetItemRef<vk::IData>(i);
        if (!QueryRef<vk::IVideoData>(item.Get()))
            continue;
        order->push_back(item);
        for (int j = 0; j < count; ++j) {
            Ref<vk::IData> model = collection->GetItemRef<vk::IData>(j);
            if (QueryRef<vk::ITriModel>(model.Get()))
                order->push_back(model);
        }
        return static_cast<int>(order->size()) == count;
    }
    return false;
}

int CVideoAnd3DViewBuilder::CanBuildViewForDataCollection(ICollection* collection, bool* out)
{
    QVL_CHECK_PRECOND_AT(collection != nullptr && out != nullptr, kFile, 84);
    std::vector<Ref<vk::IData>> order;
    *out = CollectMovieAndModels(collection, &order);
    return STATUS_OK;
}

// A collection that does not qualify fails before anything is opened. A failure while opening ends
// the loop at once, and the items opened before it are not taken out here.
int CVideoAnd3DViewBuilder::BuildViewForDataCollection(ICollection* collection, vk::ICommandLineParameters* options,
                                                       vk::IDataView* view)
{
    QVL_CHECK_PRECOND_AT(view != nullptr && collection != nullptr, kFile, 98);
    Ref<vk::IApplication5> application = QueryRef<vk::IApplication5>(GetImport<vk::IApplication>("Application").Get());
    QVL_RETURN_FAIL_IF_NULL_AT(application, kFile, 101);
    internal::LogStream<CVideoAnd3DViewBuilder>("Main", LOG_TRACE, "CVideoAnd3DViewBuilder::BuildViewForDataCollection",
                                                kFile, 103)
            .Stream()
        << "Order movie to first open position and 3d models after it";
    std::vector<Ref<vk::IData>> order;
    QVL_RETURN_FAIL_IF_AT(!CollectMovieAndModels(collection, &order), kFile, 106);
    for (Ref<vk::IData>& item : order)
        QVL_FORWARD_FAILURE_AT(application->OpenDataInView(item.Get(), options, view), kFile, 109);
    // Each opened item selects its new layer; the movie is the one the user
    // works with first.
    if (Ref<vk::IDataView2> view2 = QueryRef<vk::IDataView2>(view)) {
        // Selecting is an extra: if the layer is not found, the build still succeeds. The front
        // entry exists because a qualifying collection has at least two items.
        bool found = false;
        Ref<vk::IDataViewLayer> layer;
        if (view2->FindLayerByData(order.front().Get(), &found, layer.OutParam()) >= 0 && found && layer)
            view2->SelectLayer(layer.Get());
    }
    return STATUS_OK;
}

}  // namespace clipmodelbind
