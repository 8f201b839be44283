// The section highlight node drawn off screen over the synthetic ball scan.
#include "SectionHighlight.h"

#include <VolumeRenderRig.h>

#include <gtest/gtest.h>
#include <osg/ValueObject>

using namespace volumetest;

namespace {

// Builds a fresh scan of 32 slices for each picture, so no highlight from an earlier section can
// remain in it.
osg::ref_ptr<osg::Image> RenderSection(int section)
{
    osgVolume::VolumeTile* tile = nullptr;
    osg::ref_ptr<osg::Group> root = MakeBallScan(32, &tile);
    osg::ref_ptr<osg::MatrixTransform> node;
    // Here -1 is the good answer: it means the node was newly made, while 1 means an existing one
    // was found.
    EXPECT_EQ(scanpick::FindOrCreateSectionNode(root.get(), tile, &node), -1);
    scanpick::SetSectionNumber(node.get(), section);
    root->addChild(node.get());
    return RenderScene(root.get());
}

// Counts the pixels of the 64 x 64 picture with any colour at all; 0 means that the picture is
// entirely black.
int Lit(const osg::Image* picture)
{
    int lit = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const unsigned char* p = Pixel(picture, x, y);
            lit += p[0] + p[1] + p[2] > 0 ? 1 : 0;
        }
    return lit;
}

}  // namespace

TEST(SectionHighlight, TheSelectedSliceThroughTheBallShowsYellow)
{
    // Slice 16 is the middle of the 32; 12 and 19 cut the ball on either side of it.
    for (int section : {12, 16, 19}) {
        osg::ref_ptr<osg::Image> picture = RenderSection(section);
        const unsigned char* centre = Pixel(picture.get(), 32, 32);
        EXPECT_GT(centre[0], 200) << section;
        EXPECT_GT(centre[1], 200) << section;
        EXPECT_LT(centre[2], 30) << section << ": the blue channel never reaches the highlight";
        // Column 32, row 4 is near the picture's edge, beyond the ball. Black there shows that the
        // highlight follows the ball's outline and does not fill the whole slice.
        const unsigned char* outside = Pixel(picture.get(), 32, 4);
        EXPECT_EQ(outside[0] + outside[1] + outside[2], 0) << section;
    }
}

TEST(SectionHighlight, SlicesOutsideTheBallOrTheVolumeShowNothing)
{
    // Slice 0 lies in front of the ball's reach; -10 hides the highlight;
    // 32 and beyond start at the border of the texture.
    for (int section : {-10, -1, 0, 32, 40})
        EXPECT_EQ(Lit(RenderSection(section).get()), 0) << section;
}

TEST(SectionHighlight, OneNodePerModelFoundByNameAndLeftOutOfSavedFiles)
{
    osgVolume::VolumeTile* tile = nullptr;
    osg::ref_ptr<osg::Group> root = MakeBallScan(8, &tile);
    osg::ref_ptr<osg::MatrixTransform> first;
    ASSERT_EQ(scanpick::FindOrCreateSectionNode(root.get(), tile, &first), -1);
    EXPECT_EQ(first->getName(), "SelectedSection");
    // Starts false, so the value checked below must have come from the node.
    bool nonRetentive = false;
    EXPECT_TRUE(first->getUserValue("NonRetentive", nonRetentive));
    EXPECT_TRUE(nonRetentive);
    EXPECT_EQ(root->getNumChildren(), 1u) << "the caller adds the node";
    root->addChild(first.get());
    osg::ref_ptr<osg::MatrixTransform> again;
    // The node is now a child of the root, so the search finds it and returns that same object,
    // not a second one.
    EXPECT_EQ(scanpick::FindOrCreateSectionNode(root.get(), tile, &again), 1);
    EXPECT_EQ(again.get(), first.get());

    // A tile without an image cannot be highlighted, and nothing is handed out.
    osg::ref_ptr<osgVolume::VolumeTile> empty = new osgVolume::VolumeTile;
    // The tile does have a layer, but the layer holds no image; that alone must lead to -7.
    empty->setLayer(new osgVolume::ImageLayer);
    osg::ref_ptr<osg::Group> other = new osg::Group;
    osg::ref_ptr<osg::MatrixTransform> none;
    EXPECT_EQ(scanpick::FindOrCreateSectionNode(other.get(), empty.get(), &none), -7);
    EXPECT_FALSE(none.valid());
}
