/*
 * Finds video layers and their controllers through interface queries, and changes a layer by
 * altering a state taken from it and setting that state again. An item that cannot be fetched or
 * is no video layer is skipped, so one bad entry does not end a search. The menu and identity
 * helpers at the end stand apart from this and keep no state either.
 */
#include "VideoLayers.h"

#include <qvl/interfaces/ICollection.h>

#include <QMenu>
#include <QMenuBar>

namespace clippanel {

// A selected layer that is no video does not end the search. With an image and movie A in the
// view, A is chosen even if the image is selected; with movies A and B and the image selected, the
// result is empty.
qvl::Ref<vk::IVideoDataViewLayer1> ChooseVideoLayer(vk::IDataView2* view)
{
    if (view == nullptr)
        return {};
    qvl::Ref<vk::IDataViewLayer> selected;
    if (view->GetSelectedLayer(selected.OutParam()) >= 0) {
        qvl::Ref<vk::IVideoDataViewLayer1> video = qvl::QueryRef<vk::IVideoDataViewLayer1>(selected.Get());
        if (video)
            return video;
    }
    qvl::Ref<qvl::ICollection> layers;
    if (view->GetLayers(layers.OutParam()) < 0 || !layers)
        return {};
    qvl::Ref<vk::IVideoDataViewLayer1> chosen;
    const int count = layers->GetCount();
    for (int i = 0; i < count; ++i) {
        qvl::Ref<qvl::IObject> item;
        if (layers->GetItem(i, item.OutParam()) < 0)
            continue;
        qvl::Ref<vk::IVideoDataViewLayer1> video = qvl::QueryRef<vk::IVideoDataViewLayer1>(item.Get());
        if (!video)
            continue;
        // A second movie and none selected: the controls cannot tell which.
        if (chosen)
            return {};
        chosen = video;
    }
    return chosen;
}

// Nothing is filtered for duplicates: a layer object that two views both list appears twice in the
// result.
std::vector<qvl::Ref<vk::IVideoDataViewLayer1>> CollectVideoLayers(vk::IViewTab* tab)
{
    std::vector<qvl::Ref<vk::IVideoDataViewLayer1>> found;
    if (tab == nullptr)
        return found;
    const int views = tab->GetViewsCount();
    for (int v = 0; v < views; ++v) {
        qvl::Ref<qvl::IObject> object;
        if (tab->GetView(v, object.OutParam()) < 0)
            continue;
        qvl::Ref<vk::IDataView2> view = qvl::QueryRef<vk::IDataView2>(object.Get());
        qvl::Ref<qvl::ICollection> layers;
        if (!view || view->GetLayers(layers.OutParam()) < 0 || !layers)
            continue;
        const int count = layers->GetCount();
        for (int i = 0; i < count; ++i) {
            qvl::Ref<qvl::IObject> item;
            if (layers->GetItem(i, item.OutParam()) < 0)
                continue;
            qvl::Ref<vk::IVideoDataViewLayer1> video = qvl::QueryRef<vk::IVideoDataViewLayer1>(item.Get());
            if (video)
                found.push_back(video);
        }
    }
    return found;
}

qvl::Ref<vk::IVideoDataController> ControllerOf(vk::IVideoDataViewLayer* layer)
{
    qvl::Ref<vk::IVideoDataViewLayer1> video = qvl::QueryRef<vk::IVideoDataViewLayer1>(layer);
    if (!video)
        return {};
    qvl::Ref<qvl::IObject> controller;
    if (video->GetController(controller.OutParam()) < 0)
        return {};
    return qvl::QueryRef<vk::IVideoDataController>(controller.Get());
}

// `state` must not be null when a layer is given. It and the returned face name the same state
// object, so a change made through the face is in `state` when that is set on the layer.
qvl::Ref<vk::IVideoDataViewState> VideoStateOf(vk::IDataViewLayer* layer, qvl::Ref<vk::IDataViewLayerState>* state)
{
    if (layer == nullptr || layer->GetState(state->OutParam()) < 0)
        return {};
    return qvl::QueryRef<vk::IVideoDataViewState>(state->Get());
}

int ChangeVideoState(vk::IDataViewLayer* layer, const std::function<void(vk::IVideoDataViewState*)>& change,
                     const char* file, int line)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(layer, file, line);
    qvl::Ref<vk::IDataViewLayerState> state;
    qvl::Ref<vk::IVideoDataViewState> video = VideoStateOf(layer, &state);
    // The controls report a state that is no video state as an assertion,
    // as each of them checks it.
    if (!video) {
        QVL_CHECK_LINE_("QVL_ASSERT_AND_RETURN_IF_NULL", file, line);
        return qvl::STATUS_NULL_POINTER;
    }
    // `change` runs once, before this function returns, so it may capture locals by reference.
    // SetState follows even if `change` altered nothing.
    change(video.Get());
    return layer->SetState(state.Get());
}

// The search goes by object name, not by the translated title, so it works in every language.
// Naming the new menu is what lets the next call find it instead of adding a second one.
QMenu* FindOrCreateVideoMenu(QMenuBar* bar, bool* created)
{
    if (created != nullptr)
        *created = false;
    QVL_RETURN_NULL_IF(bar == nullptr);
    if (QMenu* menu = bar->findChild<QMenu*>("menuVideo"))
        return menu;
    auto* menu = new QMenu(QMenu::tr("Video"), bar);
    menu->setObjectName("menuVideo");
    QMenu* help = bar->findChild<QMenu*>("menuHelp");
    if (help != nullptr)
        bar->insertMenu(help->menuAction(), menu);
    else
        bar->addMenu(menu);
    if (created != nullptr)
        *created = true;
    return menu;
}

// Two interface pointers to one object can differ in address under multiple inheritance, so both
// are first queried for the same base interface and those results compared.
bool SameObject(qvl::IObjectBase* a, qvl::IObjectBase* b)
{
    if (a == b)
        return true;
    if (a == nullptr || b == nullptr)
        return false;
    qvl::Ref<qvl::IObjectBase> left = qvl::QueryRef<qvl::IObjectBase>(a);
    qvl::Ref<qvl::IObjectBase> right = qvl::QueryRef<qvl::IObjectBase>(b);
    return left && left.Get() == right.Get();
}

}  // namespace clippanel
