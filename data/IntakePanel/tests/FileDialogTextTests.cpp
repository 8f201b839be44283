/*
 * Checks by plain string comparison how file-dialog filters and names are worked out, with no
 * dialog opened and no file created. Format texts are split into extensions, which are then joined
 * into filter entries or used to pick a save name's ending. The tests share no state, so they can
 * run in any order.
 */
#include "FileDialogText.h"

#include <gtest/gtest.h>

namespace {

using Strings = std::vector<std::string>;

// Extensions keep their case and order, and a text without parentheses is read whole. A text with
// no pattern gives an empty list.
TEST(FileDialogText, ExtensionsOfFormatTexts)
{
    const struct {
        const char* formats;
        Strings extensions;
    } cases[] = {
        {"Video files(*.mov *.mp4 *.avi);;FLM files (*.flm)", {"mov", "mp4", "avi", "flm"}},
        {"JPEG Stereoscopic (*.jps);;PNG Stereoscopic (*.pns)", {"jps", "pns"}},
        {"Images (*.PNG *.jpg)", {"PNG", "jpg"}},
        {"no patterns here", {}},
        {"", {}},
        {"*.tif *.tiff", {"tif", "tiff"}},
        // Joined without a space: one extension holding the rest.
        {"Both (*.a;*.b)", {"a;*.b"}},
        // Only the text between the first "(" and the last ")" counts.
        {"Odd (*.x) text (*.y)", {"x)", "y"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CFileDialogText::ParseFormatExtensions(c.formats), c.extensions) << c.formats;
}

TEST(FileDialogText, FilterListHasCombinedEntryFirst)
{
    // "*.png" stands in two groups on purpose: the combined entry repeats it, as extensions are
    // joined in group order without removing duplicates.
    const Strings filters = CFileDialogText::BuildFilterList({
        {"Stereo images", "JPEG Stereoscopic (*.jps);;PNG Stereoscopic (*.pns)"},
        {"Images", "PNG (*.png);;JPEG (*.jpg *.jpeg)"},
        {"Described only", "nothing to match"},
        {"Movies", "Video (*.png *.mov)"},
    });
    const Strings expected = {
        "All supported data (*.jps *.pns *.png *.jpg *.jpeg *.png *.mov)",
        "Stereo images (*.jps *.pns)",
        "Images (*.png *.jpg *.jpeg)",
        "Described only ()",
        "Movies (*.png *.mov)",
    };
    EXPECT_EQ(filters, expected);
    EXPECT_EQ(CFileDialogText::BuildFilterList({}), Strings{"All supported data ()"});
}

TEST(FileDialogText, ExtensionsAndSuffixes)
{
    EXPECT_EQ(CFileDialogText::GetFileExtension("/data/Stone.QVLPRJ"), "qvlprj");
    EXPECT_EQ(CFileDialogText::GetFileExtension("/data/clip.tar.MP4"), "mp4");
    EXPECT_EQ(CFileDialogText::GetFileExtension("/data/noext"), "");

    // Unlike GetFileExtension, which lowers the case, this comparison is case-sensitive. Two names
    // without a suffix match, and the dot in the folder "/d.x" is not taken for one.
    EXPECT_TRUE(CFileDialogText::HaveSameSuffix({"/d/a.mov", "/d/b.mov"}));
    EXPECT_FALSE(CFileDialogText::HaveSameSuffix({"/d/a.mov", "/d/b.MOV"}));
    EXPECT_FALSE(CFileDialogText::HaveSameSuffix({"/d/a", "/d/b.avi"}));
    EXPECT_FALSE(CFileDialogText::HaveSameSuffix({"/d/b.avi", "/d/a"}));
    EXPECT_TRUE(CFileDialogText::HaveSameSuffix({"/d.x/a", "/e/b"}));
}

TEST(FileDialogText, SaveNameFollowsFilterExtension)
{
    // Only the first extension counts, compared without case: "photo.JPG" stays, while
    // "photo.jpeg" becomes "photo.jpg" although the filter lists both.
    const char* jpg = "JPEG (*.jpg *.jpeg)";
    const struct {
        const char* name;
        const char* filter;
        const char* suggestion;
    } cases[] = {
        {"clip.mov", jpg, "clip.jpg"},
        {"stone", jpg, "stone.jpg"},
        {"photo.JPG", jpg, "photo.JPG"},
        {"photo.jpeg", jpg, "photo.jpg"},
        {"dir.v2/stone", jpg, "dir.v2/stone.jpg"},
        {"clip.mov", "no pattern", "clip.mov"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CFileDialogText::SuggestSaveName(c.name, c.filter), c.suggestion) << c.name;
}

}  // namespace
