// A suite over the real image utilities: its files in a scratch folder of its
// own and the utilities made once for the suite; both go when it ends.
#pragma once

#include "PictureKit.h"

#include <ImageFactory.h>
#include <PictureKitWiring.h>
#include <ScratchFolder.h>
#include <ShellAndFiles.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace picturekittest {

inline bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

class PictureKitSuite : public ::testing::Test {
protected:
    static void MakeFolder(const char* name)
    {
        s_scratch = std::make_unique<qvltest::ScratchFolder>(name);
        s_folder = s_scratch->String();
    }
    // The utilities wired as the component manager wires them, over plain
    // images.
    static void WireKit()
    {
        PictureKit::CPictureKit::GetInstance(&s_kit);
        ASSERT_EQ(
            0, testing_support::WirePictureKit(s_kit.Get(), qvl::Ref<qvl::IImageFactory>(new qvl::ImageFactory()).Get(),
                                               qvltest::Env("QVL_BIN_DIR")));
    }
    static void TearDownTestSuite()
    {
        s_kit->OnShutdown();
        s_kit->ReleaseImports();
        s_kit = nullptr;
        s_scratch.reset();
    }
    static std::string File(const std::string& name) { return s_folder + "/" + name; }

    inline static std::unique_ptr<qvltest::ScratchFolder> s_scratch;
    inline static std::string s_folder;
    inline static qvl::Ref<PictureKit::CPictureKit> s_kit;
};

}  // namespace picturekittest
