/*
 * Recognises a collection of one picture and at least one contour markup, and opens its items in a
 * given view, picture first. Order does both the deciding and the sorting. The two collection
 * methods each run it afresh, so they follow one rule and share no state.
 */
#include "VideoOrImageAndMarkupsViewBuilder.h"

#include <vk/IContour2dData.h>
#include <vk/IPictureData.h>
#include <vk/IStereoImage.h>
#include <vk/IVideoData.h>
#include <vk/client/IApplication.h>

using namespace qvl;

int CVideoOrImageAndMarkupsViewBuilder::QueryInterface(const char* id, void** out)
{
    // With several interface bases in the class, both object identifiers are answered through
    // IViewBuilder2, so a caller asking for either gets the same pointer.
    return QueryFromTable(
        id, out,
        {QueryPart<vk::IViewBuilder2>(vk::IViewBuilder2::IID(), this),
         QueryPart<vk::IViewBuilder2>(vk::IViewBuilder::IID(), this),
         QueryPart<vk::IViewBuilder2>(IObject::IID(), this), QueryPart<vk::IViewBuilder2>(IObjectBase::IID(), this),
         QueryPart<IImportsContainer>(IImportsContainer::IID(), this)});
}

int CVideoOrImageAndMarkupsViewBuilder::CanBuildViewForData(vk::IData*, bool* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = false;
    return STATUS_OK;
}

int CVideoOrImageAndMarkupsViewBuilder::IsDefaultBuilder(bool* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = false;
    return STATUS_OK;
}

bool CVideoOrImageAndMarkupsViewBuilder::Order(ICollection* collection, std::vector<Ref<vk::IData>>* order)
{
    order->clear();
    const int count = collection->GetCount();
    if (count < 2)
        return false;
    for (int i = 0; i < count && order->empty(); ++i) {
        Ref<vk::IData> item = collection->GetItemRef<vk::IData>(i);
        if (QueryRef<vk::IPictureData>(item.Get()) || QueryRef<vk::IStereoImage>(item.Get()) ||
            QueryRef<vk::IVideoData>(item.Get()))
            order->push_back(item);
    }
    if (order->empty())
        return false;
    for (int i = 0; i < count; ++i) {
        Ref<vk::IData> item = collection->GetItemRef<vk::IData>(i);
        if (QueryRef<vk::IContour2dData>(item.Get()))
            order->push_back(item);
    }
    // A second picture or an item of another kind was passed over by both loops, so the sizes
    // differ: a video, a stereo image and one markup give 2 of 3, hence false. The list then still
    // holds what was gathered.
    return static_cast<int>(order->size()) == count;
}

int CVideoOrImageAndMarkupsViewBuilder::CanBuildViewForDataCollection(ICollection* collection, bool* out)
{
    QVL_CHECK_PRECOND(collection != nullptr && out != nullptr);
    std::vector<Ref<vk::IData>> order;
    *out = Order(collection, &order);
    return STATUS_OK;
}

int CVideoOrImageAndMarkupsViewBuilder::BuildViewForDataCollection(ICollection* collection,
                                                                   vk::ICommandLineParameters* options,
                                                                   vk::IDataView* view)
{
    QVL_CHECK_PRECOND(collection != nullptr && view != nullptr);
    Ref<vk::IApplication5> application = QueryRef<vk::IApplication5>(GetImport<vk::IApplication>("Application").Get());
    QVL_RETURN_FAIL_IF_NULL(application);
    std::vector<Ref<vk::IData>> order;
    QVL_RETURN_FAIL_IF(!Order(collection, &order));
    // The order of opening sets the order of the layers. A failure ends the loop, and the items
    // opened before it are not taken back here.
    for (Ref<vk::IData>& item : order)
        QVL_FORWARD_FAILURE(application->OpenDataInView(item.Get(), options, view));
    return STATUS_OK;
}
