// The frame a still picture layer hands out: read-only RGBA copies of its
// pictures, with the data item's metadata, in a pile of their own.
#pragma once

#include "LayerImports.h"

#include <vk/IMetadataContainer.h>
#include <vk/server/IFramePileFactory.h>

#include <PictureKit/IPictureKit.h>

namespace layers {

// One picture gives a plain pile, two (left and right) a stereo pile.
inline int MakeStillFrame(qvl::IObject* item, qvl::IImage* first, qvl::IImage* second,
                          vk::server::IConstFramePile** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    QVL_RETURN_EPOINTER_IF_NULL(first);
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
    qvl::Ref<qvl::IConstImage> left, right;
    QVL_FORWARD_FAILURE(kit->GetConstImageInFormat(pool.Get(), first, qvl::IF_RGBA, left.OutParam()));
    if (second == nullptr)
        return piles->CreateConstStack(left.Get(), metadata.Get(), out);
    QVL_FORWARD_FAILURE(kit->GetConstImageInFormat(pool.Get(), second, qvl::IF_RGBA, right.OutParam()));
    return piles->CreateConstStereoStack(left.Get(), right.Get(), metadata.Get(), out);
}

}  // namespace layers
