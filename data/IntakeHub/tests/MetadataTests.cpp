// The reading of loader manifests' metadata and the extension rules, case by
// case.
#include "LoaderMetadata.h"

#include <gtest/gtest.h>

using Strings = std::vector<std::string>;

TEST(IntakeMetadata, ExtensionsOfFormats)
{
    const struct {
        const char* formats;
        Strings extensions;
    } cases[] = {
        {"JPEG (*.jpg *.jpeg);;Tagged Image File Format (*.tif *.tiff);;Portable Network Graphics (*.png);;"
         "Camera Raw (*.cr2 *.nef *.dng);;Bitmap Picture (*.bmp)",
         {"jpg", "jpeg", "tif", "tiff", "png", "cr2", "nef", "dng", "bmp"}},
        {"Video files(*.mov *.mp4 *.avi);;FLM files (*.flm);;JPG files (*.jpg);;BMP files (*.bmp);;PNG files (*.png);;"
         "JPS files (*.jps);;PNS files (*.pns)",
         {"mov", "mp4", "avi", "flm", "jpg", "bmp", "png", "jps", "pns"}},
        {"Upper (*.JPG *.Png)", {"jpg", "png"}},
        {"All (*.*)", {"*"}},
        {"Joined (*.a;*.b)", {"a;*.b"}},
        {"No pattern here", {}},
        {"", {}},
        {"Bare *.stl *.obj", {"stl", "obj"}},
        {"Repeat (*.x);;Again (*.x)", {"x", "x"}},
        {"Single;semicolon (*.a);;Next (*.b)", {"a", "b"}},
        // The greedy match runs to the last parenthesis of the item.
        {"Nested (*.a (*.b))", {"a", "b)"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.extensions, intake::FormatExtensions(c.formats)) << c.formats;
    EXPECT_TRUE(intake::FormatExtensions(nullptr).empty());
}

TEST(IntakeMetadata, InterfacesSplitAtEverySemicolon)
{
    EXPECT_EQ(Strings({"a/1.0"}), intake::InterfaceIds("a/1.0"));
    EXPECT_EQ(Strings({"a/1.0", "b/1.0"}), intake::InterfaceIds("a/1.0;b/1.0"));
    EXPECT_EQ(Strings({"", " b", ""}), intake::InterfaceIds("; b;"));
    EXPECT_EQ(Strings({""}), intake::InterfaceIds(""));
    EXPECT_TRUE(intake::InterfaceIds(nullptr).empty());
}

TEST(IntakeMetadata, Priorities)
{
    const struct {
        const char* text;
        bool valid;
        int value;
    } cases[] = {
        {nullptr, true, 0},
        {"100", true, 100},
        {"+0100", true, 100},
        {"-5", true, -5},
        {"0", true, 0},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483647 - 1},
        {"2147483648", false, 0},
        {"", false, 0},
        {"+", false, 0},
        {" 1", false, 0},
        {"1 ", false, 0},
        {"1.5", false, 0},
        {"high", false, 0},
        {"0x10", false, 0},
    };
    for (const auto& c : cases) {
        int value = 7;
        EXPECT_EQ(c.valid, intake::ParsePriority(c.text, &value)) << (c.text ? c.text : "(none)");
        EXPECT_EQ(c.value, value) << (c.text ? c.text : "(none)");
    }
}

TEST(IntakeMetadata, ExtensionsOfPaths)
{
    const struct {
        const char* path;
        const char* extension;
    } cases[] = {
        {"/stones/a.jpg", "jpg"},
        {"/stones/A.JPG", "jpg"},
        {"/stones/a.tar.GZ", "gz"},
        {"/stones/noext", ""},
        {"/st.ones/noext", "ones/noext"},
        {"/stones/a.", ""},
        {"", ""},
        {"C:\\x\\b.Png", "png"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.extension, intake::PathExtension(c.path)) << c.path;
}

TEST(IntakeMetadata, TargetPathsOfSavesByData)
{
    const struct {
        const char* path;
        const char* target;
    } cases[] = {
        {"/out/model.obj", "/out/model.stl"},       {"/out/model", "/out/model.stl"},
        {"/out.d/model", "/out.d/model.stl"},       {"/out/a.d\\model", "/out/a.stl"},
        {"/out.d/a\\model", "/out.d/a\\model.stl"}, {"/out/model.", "/out/model.stl"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.target, intake::WithExtension(c.path, "stl")) << c.path;
}
