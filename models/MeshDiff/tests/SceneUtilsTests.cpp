// The scene helpers: probe markers in a model's graph, volume nodes and the
// size of a voxel.
#include "ModelGraphs.h"
#include "OSGUtils.h"
#include "Utils.h"

#include <osg/Group>
#include <osg/ValueObject>
#include <osgVolume/Locator>
#include <osgVolume/Volume>
#include <osgVolume/VolumeTile>

#include <gtest/gtest.h>

using namespace meshdiff;

namespace {

osg::ref_ptr<osg::Geode> Tagged(const std::string& type)
{
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->setUserValue("ModelType", type);
    return geode;
}

osg::ref_ptr<osgVolume::VolumeTile> Tile(int width, bool withLocator)
{
    osg::ref_ptr<osg::Image> image = new osg::Image;
    if (width > 0)
        image->allocateImage(width, 4, 4, GL_LUMINANCE, GL_UNSIGNED_BYTE);
    osg::ref_ptr<osgVolume::ImageLayer> layer = new osgVolume::ImageLayer(image);
    if (withLocator)
        layer->setLocator(new osgVolume::Locator(osg::Matrixd::scale(2.0, 2.0, 2.0)));
    osg::ref_ptr<osgVolume::VolumeTile> tile = new osgVolume::VolumeTile;
    tile->setLayer(layer);
    return tile;
}

}  // namespace

TEST(SceneUtils, FindsAddsAndRemovesProbeMarkers)
{
    osg::ref_ptr<osg::Group> root = new osg::Group;
    root->addChild(modeltest::Tetrahedron());
    root->addChild(Tagged("Rough"));
    osg::ref_ptr<osg::Group> nested = new osg::Group;
    nested->addChild(Tagged("TextSelector"));
    root->addChild(nested);
    root->addChild(Tagged("PointSelector"));
    qvl::Ref<vk::ITriModel> model = modeltest::MakeModel(root.get());
    auto model1 = qvl::QueryRef<vk::ITriModel1>(model.Get());

    EXPECT_TRUE(HasSelectionNodes(model1.Get()));
    EXPECT_TRUE(RemoveSelectionNodes(model1.Get()));
    // The marker below another group stays where it is.
    EXPECT_EQ(3u, root->getNumChildren());
    EXPECT_TRUE(HasSelectionNodes(model1.Get()));

    AddSelectionNodes(Tagged("PointSelector"), nullptr, model1.Get(), false);
    AddSelectionNodes(Tagged("PointSelector"), nullptr, model1.Get(), false);
    EXPECT_EQ(5u, root->getNumChildren());
    AddSelectionNodes(Tagged("PointSelector"), nullptr, model1.Get(), true);
    EXPECT_EQ(4u, root->getNumChildren());

    osg::ref_ptr<osg::Group> target = new osg::Group;
    qvl::Ref<vk::ITriModel> copy = modeltest::MakeModel(target.get());
    EXPECT_TRUE(CopySelectionNodes(model1.Get(), qvl::QueryRef<vk::ITriModel1>(copy.Get()).Get()));
    EXPECT_EQ(2u, target->getNumChildren());  // the new point marker and the nested label
    EXPECT_FALSE(
        SetSelectionPointSize(qvl::QueryRef<vk::ITriModel1>(modeltest::MakeModel(new osg::Group).Get()).Get(), 1));
}

TEST(SceneUtils, FindsVolumesAndMeasuresVoxels)
{
    osg::ref_ptr<osg::Group> root = new osg::Group;
    osg::ref_ptr<osgVolume::Volume> volume = new osgVolume::Volume;
    osg::ref_ptr<osgVolume::VolumeTile> tile = Tile(500, true);
    volume->addChild(tile);
    root->addChild(volume);
    qvl::Ref<vk::ITriModel> scan = modeltest::MakeModel(root.get());
    EXPECT_EQ(tile.get(), FindVolumeTile(scan.Get()));
    EXPECT_TRUE(HasVoxelNode(scan.Get()));
    qvl::Ref<vk::ITriModel> mesh = modeltest::MakeModel(modeltest::Tetrahedron());
    EXPECT_FALSE(HasVoxelNode(mesh.Get()));

    EXPECT_DOUBLE_EQ(4.0, GetVoxelSize(tile.get()));
    // A tile without an image width or without a locator has no voxel size,
    // rather than a division by zero or a null dereference.
    EXPECT_EQ(0.0, GetVoxelSize(Tile(0, true).get()));
    EXPECT_EQ(0.0, GetVoxelSize(Tile(500, false).get()));
    EXPECT_EQ(0.0, GetVoxelSize(nullptr));
}

TEST(SceneUtils, PointSizesAndPickReading)
{
    EXPECT_EQ(9, PointSizeForScale(1.0f));
    EXPECT_EQ(5, PointSizeForScale(0.6f));
    EXPECT_EQ(3, PointSizeForScale(0.1f));
    EXPECT_EQ(1, PointSizeForScale(0.0999f));
    double out[3] = {7, 7, 7};
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(-1, ReadPickedPoint(nullptr, out, 0));
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(7, out[0]);
    EXPECT_FALSE(IsDataViewContext(nullptr));
}
