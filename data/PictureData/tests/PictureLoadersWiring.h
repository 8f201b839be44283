// The picture and stereo-pair loaders over the real image utilities, wired as
// the component manager wires them; the utilities are handed back for the
// savers that a test wires as well.
#pragma once

#include "ImageLoader.h"
#include "StereoImageLoader.h"

#include <ImageFactory.h>
#include <PictureKit.h>
#include <PictureKitWiring.h>
#include <ShellAndFiles.h>

#include <gtest/gtest.h>

namespace picturedatatest {

inline void WirePictureLoaders(qvl::Ref<PictureKit::CPictureKit>* kitOut)
{
    using testing_support::ProxyOf;
    qvl::Ref<qvl::IImageFactory> images(new qvl::ImageFactory());
    qvl::Ref<PictureKit::CPictureKit> kit;
    PictureKit::CPictureKit::GetInstance(&kit);
    ASSERT_EQ(0, testing_support::WirePictureKit(kit.Get(), images.Get(), qvltest::Env("QVL_BIN_DIR")));
    qvl::Ref<vk::CImageLoader> loader;
    vk::CImageLoader::GetInstance(&loader);
    loader->SetImport("Image", ProxyOf(images.Get()).Get());
    loader->SetImport("ImageUtils", ProxyOf(static_cast<PictureKit::IPictureKit3*>(kit.Get())).Get());
    qvl::Ref<vk::CStereoImageLoader> stereo;
    vk::CStereoImageLoader::GetInstance(&stereo);
    stereo->SetImport("Image", ProxyOf(images.Get()).Get());
    stereo->SetImport("ImageUtils", ProxyOf(static_cast<PictureKit::IPictureKit3*>(kit.Get())).Get());
    if (kitOut != nullptr)
        *kitOut = kit;
}

}  // namespace picturedatatest
