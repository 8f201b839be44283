// The shader files beside the program are found from its real file,
// links resolved and any character allowed in folder names, and read only
// when they are regular files.
#include "VolumeScene.h"

#include <ScratchFolder.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using voxelopacity::LoadShader;
using voxelopacity::RealFolderOf;

TEST(ShaderFolder, TheModulesRealFolderIsUsedWhateverItsPathLooksLike)
{
    // Each test gets a scratch folder of its own; base ends in a slash so that the names below can
    // simply be appended.
    qvltest::ScratchFolder scratch("shaders");
    const std::string base = scratch.String() + "/";
    // A backslash is an ordinary character in a POSIX file name, so "C:\Program Files\FacetDesk"
    // is one folder directly under base and a single mkdir makes it.
    for (const char* folder : {"plain", "with\\backslash", "C:\\Program Files\\FacetDesk", "links"})
        ASSERT_EQ(::mkdir((base + folder).c_str(), 0700), 0) << folder;
    // The folder "links" gets no module file here, since symlink fails when the name it is to
    // create already exists.
    for (const char* folder : {"plain", "with\\backslash", "C:\\Program Files\\FacetDesk"})
        std::ofstream(base + folder + "/VoxelOpacityPanel.qvllib") << "module";
    ASSERT_EQ(::symlink((base + "with\\backslash/VoxelOpacityPanel.qvllib").c_str(),
                        (base + "links/VoxelOpacityPanel.qvllib").c_str()),
              0);
    struct Case {
        std::string module, folder;
    };
    // A linked module yields the folder of the link's target, "links/.." is folded away, and a
    // module that does not exist yields an empty string instead of a guess from its path.
    const Case cases[] = {
        {base + "plain/VoxelOpacityPanel.qvllib", base + "plain/"},
        {base + "with\\backslash/VoxelOpacityPanel.qvllib", base + "with\\backslash/"},
        {base + "C:\\Program Files\\FacetDesk/VoxelOpacityPanel.qvllib", base + "C:\\Program Files\\FacetDesk/"},
        {base + "links/VoxelOpacityPanel.qvllib", base + "with\\backslash/"},
        {base + "links/../plain/VoxelOpacityPanel.qvllib", base + "plain/"},
        {base + "missing/VoxelOpacityPanel.qvllib", ""},
    };
    char real[PATH_MAX];
    // The scratch folder may itself be reached through a link, so the expected folders are put in
    // resolved form too. realpath drops the trailing slash, which is added back.
    ASSERT_NE(::realpath(base.c_str(), real), nullptr);
    const std::string realBase = std::string(real) + "/";
    for (const Case& c : cases) {
        std::string expected = c.folder;
        // Only the base prefix is exchanged. The guard keeps the missing module's expectation
        // empty, where replace would otherwise insert realBase.
        if (!expected.empty())
            expected.replace(0, base.size(), realBase);
        EXPECT_EQ(RealFolderOf(c.module), expected) << c.module;
    }
    // The program here is the test program.
    EXPECT_EQ(voxelopacity::ModuleShaderFolder(), RealFolderOf("/proc/self/exe") + "Shaders/");
}

TEST(ShaderFolder, ShaderFilesReplaceTheBuiltInOnlyWhenTheyAreRegularFiles)
{
    qvltest::ScratchFolder scratch("shaders");
    const std::string folder = scratch.String() + "/";
    std::ofstream(folder + "volume.frag") << "void main() { gl_FragColor = vec4(1.0); }\n";
    // Opening a FIFO for reading blocks until a writer comes, so a loader that tried it would hang
    // here instead of failing.
    ASSERT_EQ(::mkfifo((folder + "volume.vert").c_str(), 0600), 0);
    struct Case {
        std::string folder;
        const char* file;
        std::string expected;
    };
    // The empty folder is what RealFolderOf gives for a module it cannot resolve, so that result
    // can be passed on and ends at the built-in source.
    const Case cases[] = {
        {folder, "volume.frag", "void main() { gl_FragColor = vec4(1.0); }\n"},
        {folder, "volume.vert", "built-in"},  // a FIFO is never opened for reading
        {folder, "missing.frag", "built-in"},
        {"", "volume.frag", "built-in"},
    };
    // The shader type is FRAGMENT for the .vert file as well, because only the source text is
    // compared.
    for (const Case& c : cases)
        EXPECT_EQ(LoadShader(c.folder, c.file, osg::Shader::FRAGMENT, "built-in")->getShaderSource(), c.expected)
            << c.folder << c.file;
}
