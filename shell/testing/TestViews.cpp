/*
 * Builds layer collections for the view double, and turns a selection request into its stored
 * selection plus a LayersSelected event.
 */
#include "TestViews.h"

#include "tabs/ViewTabUtils.h"

#include <Collection.h>

namespace tabstest {

// The caller owns the returned reference and must adopt it or hand it out.
qvl::ICollection* CTestView::Collect(const std::vector<qvl::Ref<vk::IDataViewLayer>>& items)
{
    qvl::Ref<qvl::ICollection> collection(new qvl::Collection);
    for (const auto& item : items)
        collection->Add(item.Get());
    return collection.Detach();
}

int CTestView::SelectLayers(qvl::ICollection* chosen, bool)
{
    // Cleared first, so a null or empty collection deselects everything, and the event still
    // fires.
    selected.clear();
    for (int i = 0; chosen != nullptr && i < chosen->GetCount(); ++i)
        if (qvl::Ref<vk::IDataViewLayer> layer = chosen->GetItemRef<vk::IDataViewLayer>(i))
            selected.push_back(layer.Get());
    std::vector<qvl::Ref<vk::IDataViewLayer>> held(selected.begin(), selected.end());
    qvl::Ref<qvl::ICollection> layersOut = qvl::Ref<qvl::ICollection>::Adopt(Collect(held));
    qvl::Ref<qvl::IObject> message = viewtabs::MakeLayerMessage(View(), layersOut.Get());
    Fire(vk::IDataView12::IID(), "LayersSelected", message.Get());
    return 0;
}

}  // namespace tabstest
