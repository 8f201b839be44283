// The plug-in wired as the loading tests need it: its imports, and the
// loader handed the real image utilities.
#pragma once

#include "ClipSourceWiring.h"

#include <ImageFactory.h>
#include <PictureKit.h>
#include <PictureKitWiring.h>
#include <ShellAndFiles.h>

#include <gtest/gtest.h>

namespace cliptest {

inline void WireLoaderWithPictureKit(qvl::Ref<PictureKit::CPictureKit>& kit)
{
    Wire();
    PictureKit::CPictureKit::GetInstance(&kit);
    qvl::Ref<qvl::ImageFactory> images;
    qvl::ImageFactory::GetInstance(&images);
    ASSERT_EQ(0, testing_support::WirePictureKit(kit.Get(), images.Get(), qvltest::Env("QVL_BIN_DIR")));
    qvl::Ref<vk::CVideoDataLoader> loader;
    vk::CVideoDataLoader::GetInstance(&loader);
    SetImport(loader.Get(), "ImageUtils", static_cast<PictureKit::IPictureKit3*>(kit.Get()));
}

}  // namespace cliptest
