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
    // A collection that cannot be made or filled has told so already.
    qvl::Ref<qvl::ICollection> collection;
    const int made = CollectionOf(Factory::Collections().Get(), images, collection.OutParam());
    if (made < 0)
        return made;
    return (factory->*make)(collection.Get(), metadata, out);
}

// The image of a stack as its own kind hands it out.
inline qvl::Ref<qvl::IImage> ImageOf(IFramePile* source, int index) { return source->GetImage(index); }
inline qvl::Ref<qvl::IConstImage> ImageOf(IConstFramePile* source, int index) { return source->GetConstImage(index); }

// The source stack's images, in order, in a new collection; every failure
// has told its own line.
template <class Source>
int ImagesOf(Source* source, qvl::ICollection** out)
{
    qvl::Ref<qvl::ICollection> images;
    const int made = NewCollection(images.OutParam());
    if (made < 0)
        return made;
    for (int i = 0; i < source->GetCount(); ++i) {
        auto image = ImageOf(source, i);
        QVL_RETURN_FAIL_IF(!image);
        QVL_FORWARD_FAILURE(images->Add(image.Get()));
    }
    *out = images.Detach();
    return qvl::STATUS_OK;
}

}  // namespace server
}  // namespace vk
