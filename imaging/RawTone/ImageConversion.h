// The conversion steps every converter shares: one 16-bit image into an
// 8-bit image of the same size, format and orientation, and an image stack
// image by image in parallel into a new stack.
#pragma once

#include "SampleMapping.h"

#include <vk/server/IFramePileFactory.h>

#include <qvl/helpers/Ref.h>
#include <qvl/interfaces/IImage.h>

#include <functional>

namespace rawtone {

using MapFn = std::function<int(const SampleRegion&)>;
using ImageFn = std::function<int(qvl::IConstImage* in, qvl::IConstImage** out)>;

// An 8-bit input is handed back as it is. A 16-bit input is mapped by `map`
// into a new 8-bit image made by `factory`. Anything else: -7.
int ConvertImage(qvl::IImageFactory* factory, qvl::IConstImage* in, qvl::IConstImage** out, const MapFn& map);

// The stack conversion over the plug-in's collection and stack factories.
class TFramePileHelper {
public:
    TFramePileHelper(qvl::ICollectionFactory* collections, vk::server::IFramePileFactory2* stacks)
        : m_collections(collections), m_stacks(stacks)
    {
    }

    // Converts every image of `in`, each as a read-only image, with
    // `convert` (in parallel when there are several) and makes the output
    // stack from the converted images and a copy of the input's metadata. A
    // failing image fails the whole stack.
    int Convert(vk::server::IFramePileBase* in, const ImageFn& convert, vk::server::IConstFramePile1** out) const;

private:
    qvl::Ref<qvl::ICollectionFactory> m_collections;
    qvl::Ref<vk::server::IFramePileFactory2> m_stacks;
};

// The metadata map of an image or stack that answers IMetadataContainer;
// null otherwise.
qvl::Ref<qvl::ISimpleMap> MetadataOf(qvl::IObject* object);

}  // namespace rawtone
