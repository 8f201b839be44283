// The ray-cast volume drawn off screen: the opacity curve decides what shows.
#include "AlphaShaderTechnique.h"
#include "VolumeLevels.h"
#include "VolumeRenderRig.h"

#include <osg/PolygonMode>

#include <gtest/gtest.h>

using namespace volumetest;

namespace {

osg::ref_ptr<osg::Image> RenderBall(const voxelopacity::VolumeLevels* levels, std::vector<float> table = {},
                                    osg::StateAttribute* above = nullptr)
{
    osgVolume::VolumeTile* tile = nullptr;
    osg::ref_ptr<osg::Group> root = MakeBallScan(32, &tile);
    if (above != nullptr)
        root->getOrCreateStateSet()->setAttribute(above);
    osg::ref_ptr<osgVolume::AlphaShaderTechnique> technique = new osgVolume::AlphaShaderTechnique;
    technique->setLUT(levels != nullptr ? voxelopacity::ComputeLut(*levels, 100) : table);
    tile->setVolumeTechnique(technique.get());
    tile->setDirty(true);
    return RenderScene(root.get());
}

}  // namespace

TEST(AlphaShaderTechnique, DiagonalCurveShowsAnOpaqueCentreAndNothingAround)
{
    voxelopacity::VolumeLevels diagonal;
    osg::ref_ptr<osg::Image> picture = RenderBall(&diagonal);
    const unsigned char* centre = Pixel(picture.get(), 32, 32);
    EXPECT_GT(centre[0], 200) << "centre red";
    EXPECT_GT(centre[1], 200) << "centre green";
    EXPECT_GT(centre[2], 200) << "centre blue";
    // Inside the box but outside the ball, and outside the box.
    for (auto [x, y] : {std::pair{0, 0}, {63, 63}, {0, 63}, {63, 0}, {32, 14}, {14, 32}, {50, 32}}) {
        const unsigned char* p = Pixel(picture.get(), x, y);
        EXPECT_LT(p[0] + p[1] + p[2], 10) << x << "," << y;
    }
}

// The 3D renderer's wire style puts its polygon mode on the scene's root
// without overriding the model's own state.
TEST(AlphaShaderTechnique, TheBallShowsUnderASceneDrawnInLines)
{
    voxelopacity::VolumeLevels diagonal;
    osg::ref_ptr<osg::Image> picture =
        RenderBall(&diagonal, {}, new osg::PolygonMode(osg::PolygonMode::FRONT_AND_BACK, osg::PolygonMode::LINE));
    const unsigned char* centre = Pixel(picture.get(), 32, 32);
    EXPECT_GT(centre[0] + centre[1] + centre[2], 600);
}

TEST(AlphaShaderTechnique, ZeroCurveShowsNothing)
{
    voxelopacity::VolumeLevels hidden;
    hidden.offset = 1.0;
    for (osg::ref_ptr<osg::Image> picture : {RenderBall(&hidden), RenderBall(nullptr, std::vector<float>(100, 0.0f))})
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const unsigned char* p = Pixel(picture.get(), x, y);
                ASSERT_EQ(p[0] + p[1] + p[2], 0) << x << "," << y;
            }
}

TEST(AlphaShaderTechnique, LookupTableAndPlanesSurviveRebuilds)
{
    osg::ref_ptr<osgVolume::AlphaShaderTechnique> technique = new osgVolume::AlphaShaderTechnique;
    EXPECT_EQ(technique->getName(), "AlphaShaderTechnique");
    technique->setLUT(std::vector<float>(100, 0.5f));
    osg::Image* lut = technique->getLUTImage();
    EXPECT_EQ(lut->s(), 100);
    EXPECT_EQ(lut->t(), 1);
    EXPECT_EQ(lut->getDataType(), static_cast<GLenum>(GL_FLOAT));
    technique->setLUT(std::vector<float>(7, 0.25f));
    EXPECT_EQ(lut->s(), 7);
    EXPECT_EQ(reinterpret_cast<const float*>(lut->data())[6], 0.25f);

    // A tile whose layer has no image builds nothing.
    osg::ref_ptr<osgVolume::VolumeTile> empty = new osgVolume::VolumeTile;
    empty->setLayer(new osgVolume::ImageLayer);
    empty->setVolumeTechnique(technique.get());
    technique->init();
    EXPECT_EQ(technique->getTransform(), nullptr);

    osgVolume::VolumeTile* tile = nullptr;
    osg::ref_ptr<osg::Group> root = MakeBallScan(8, &tile);
    tile->setVolumeTechnique(technique.get());
    technique->init();
    osg::ref_ptr<osg::MatrixTransform> first = technique->getTransform();
    ASSERT_TRUE(first.valid());
    EXPECT_EQ(first->getName(), "VolumeMatrixTransform");
    technique->init();
    EXPECT_NE(technique->getTransform(), first.get());
    EXPECT_EQ(technique->getLUTImage(), lut);
    EXPECT_EQ(lut->s(), 7);
}
