// The frame a still picture layer hands out: read-only RGBA copies of its
// pictures, with the data item's metadata, in a pile of their own.
#pragma once

#include "LayerImports.h"

#include <vk/IMetadataContainer.h>
#include <vk/server/IFramePileFactory.h>

#include <PictureKit/IPictureKit.h>

#include <initializer_list>
#include <vector>

namespace layers {

// One picture gives a plain pile, two (left and right) a stereo pile. A
// missing picture goes to the pile factory as it is, which refuses it.
inline int MakeStillFrame(qvl::IObject* item, std::initializer_list<qvl::IImage*> pictures,
                          vk::server::IConstFramePile** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    qvl::Ref<qvl::ISimpleMap> metadata;
    if (qvl::Ref<vk::IMetadataContainer> container = qvl::QueryRef<vk::IMetadataContainer>(item)) {
        qvl::Ref<qvl::ISimpleMap> map;
        if (container->GetMetadata(map.OutParam()) >= 0 && qvl::QueryRef<qvl::ISimpleMap1>(map.Get()))
            metadata = map;
    }
    qvl::Ref<vk::server::IFramePileFactory2> piles = AppImport<vk::server::IFramePileFactory2>("FramePileFactory");
    QVL_RETURN_EPOINTER_IF_NULL(piles.Get());
    qvl::Ref<PictureKit::IPictureKit3> kit = AppImport<PictureKit::IPictureKit3>("ImageUtils");
    QVL_RETURN_EPOINTER_IF_NULL(kit.Get());
    qvl::Ref<qvl::IImageFactory> pool = AppImport<qvl::IImageFactory>("ImagePool");
    std::vector<qvl::Ref<qvl::IConstImage>> frozen;
    for (qvl::IImage* picture : pictures) {
        frozen.emplace_back();
        if (picture != nullptr)
            QVL_FORWARD_FAILURE(
                kit->GetConstImageInFormat(pool.Get(), picture, qvl::IF_RGBA, frozen.back().OutParam()));
    }
    if (frozen.size() == 1)
        return piles->CreateConstStack(frozen[0].Get(), metadata.Get(), out);
    return piles->CreateConstStereoStack(frozen[0].Get(), frozen[1].Get(), metadata.Get(), out);
}

}  // namespace layers
