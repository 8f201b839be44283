// The steps that both stack factories share.
#pragma once

#include "FramePile.h"

#include <qvl/interfaces/IPlugin.h>

#include <initializer_list>

namespace vk {
namespace server {

// A new empty map from the map factory of the version 1.0 factory.
qvl::Ref<qvl::ISimpleMap> NewStackMap();
// A new collection from the version 1.0 factory's collection factory.
int NewCollection(qvl::ICollection** out);
// A new collection from the given collection factory, holding the items.
int CollectionOf(qvl::ICollectionFactory* factory, std::initializer_list<qvl::IObject*> items, qvl::ICollection** out);

// A stack of the collection's images; metadata null keeps the stack's own
// empty map.
template <class Pile, class Out>
int StackFromCollection(qvl::ICollection* images, qvl::ISimpleMap* metadata, Out** out)
{
    qvl::Ref<Pile> pile(new Pile(NewStackMap().Get()));
    QVL_FORWARD_FAILURE(pile->Init(images, metadata));
    if (out == nullptr)
        return qvl::STATUS_NULL_POINTER;
    *out = pile.Detach();
    return qvl::STATUS_OK;
}

// A stack of the given images, made by the factory's from-collection call.
template <class Factory, class Metadata, class Out>
int StackOfImages(Factory* factory, std::initializer_list<qvl::IObject*> images, Metadata metadata, Out** out,
                  int (Factory::*make)(qvl::ICollection*, Metadata, Out**))
{
    qvl::Ref<qvl::ICollection> collection;
    QVL_FORWARD_FAILURE(CollectionOf(Factory::Collections().Get(), images, collection.OutParam()));
    return (factory->*make)(collection.Get(), metadata, out);
}

// The source stack's images, in order, in a new collection.
template <class Source>
int ImagesOf(Source* source, qvl::ICollection** out)
{
    qvl::Ref<qvl::ICollection> images;
    QVL_FORWARD_FAILURE(NewCollection(images.OutParam()));
    for (int i = 0; i < source->GetCount(); ++i) {
        qvl::Ref<qvl::IImageBase> image;
        source->GetImageBase(i, image.OutParam());
        QVL_RETURN_FAIL_IF(!image);
        QVL_FORWARD_FAILURE(images->Add(image.Get()));
    }
    *out = images.Detach();
    return qvl::STATUS_OK;
}

}  // namespace server
}  // namespace vk
