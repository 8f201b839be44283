// A synthetic scan volume and an off-screen 64 x 64 picture of a scene, for
// the tests of both volume panels (run under xvfb-run).
#pragma once

#include <osg/Group>
#include <osg/Image>
#include <osgViewer/Viewer>
#include <osgVolume/Layer>
#include <osgVolume/Volume>
#include <osgVolume/VolumeTile>

#include <stdexcept>

namespace volumetest {

// A model root with a size^3 luminance volume over the unit cube: a ball of
// full intensity, radius size / 4, at the centre; every other voxel 0.
inline osg::ref_ptr<osg::Group> MakeBallScan(int size, osgVolume::VolumeTile** tileOut = nullptr)
{
    osg::ref_ptr<osg::Image> image = new osg::Image;
    image->allocateImage(size, size, size, GL_LUMINANCE, GL_UNSIGNED_BYTE, 1);
    const double c = (size - 1) / 2.0, r = size / 4.0;
    for (int z = 0; z < size; ++z)
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const double d2 = (x - c) * (x - c) + (y - c) * (y - c) + (z - c) * (z - c);
                *image->data(x, y, z) = d2 <= r * r ? 255 : 0;
            }
    osg::ref_ptr<osgVolume::ImageLayer> layer = new osgVolume::ImageLayer(image.get());
    osg::ref_ptr<osgVolume::Locator> locator = new osgVolume::Locator(osg::Matrix::identity());
    layer->setLocator(locator.get());
    osg::ref_ptr<osgVolume::VolumeTile> tile = new osgVolume::VolumeTile;
    tile->setLocator(locator.get());
    tile->setLayer(layer.get());
    osg::ref_ptr<osgVolume::Volume> volume = new osgVolume::Volume;
    volume->addChild(tile.get());
    osg::ref_ptr<osg::Group> root = new osg::Group;
    root->addChild(volume.get());
    if (tileOut != nullptr)
        *tileOut = tile.get();
    return root;
}

// The scene seen from (0.5, 0.5, 3) towards the cube's centre on black, as
// RGBA bytes; row 0 is the bottom row.
inline osg::ref_ptr<osg::Image> RenderScene(osg::Node* scene, int size = 64)
{
    osg::ref_ptr<osg::GraphicsContext::Traits> traits = new osg::GraphicsContext::Traits;
    traits->readDISPLAY();
    traits->width = size;
    traits->height = size;
    traits->red = traits->green = traits->blue = traits->alpha = 8;
    traits->depth = 24;
    traits->pbuffer = true;
    traits->doubleBuffer = false;
    // A server that has just started may refuse the first pbuffer.
    osg::ref_ptr<osg::GraphicsContext> context;
    for (int attempt = 0; attempt < 3 && !context.valid(); ++attempt)
        context = osg::GraphicsContext::createGraphicsContext(traits.get());
    if (!context.valid())
        throw std::runtime_error("no off-screen OpenGL context (is there an X display?)");
    osgViewer::Viewer viewer;
    viewer.setThreadingModel(osgViewer::ViewerBase::SingleThreaded);
    osg::Camera* camera = viewer.getCamera();
    camera->setGraphicsContext(context.get());
    camera->setViewport(0, 0, size, size);
    camera->setClearColor(osg::Vec4(0, 0, 0, 1));
    camera->setComputeNearFarMode(osg::CullSettings::DO_NOT_COMPUTE_NEAR_FAR);
    camera->setProjectionMatrixAsPerspective(30.0, 1.0, 0.5, 10.0);
    camera->setViewMatrixAsLookAt(osg::Vec3(0.5f, 0.5f, 3.0f), osg::Vec3(0.5f, 0.5f, 0.5f), osg::Vec3(0, 1, 0));
    osg::ref_ptr<osg::Image> picture = new osg::Image;
    picture->allocateImage(size, size, 1, GL_RGBA, GL_UNSIGNED_BYTE);
    camera->attach(osg::Camera::COLOR_BUFFER, picture.get());
    viewer.setSceneData(scene);
    viewer.realize();
    // The first frame builds the techniques (the tiles are dirty); the
    // second draws with everything in place.
    viewer.frame();
    viewer.frame();
    return picture;
}

inline const unsigned char* Pixel(const osg::Image* picture, int x, int y) { return picture->data(x, y); }

}  // namespace volumetest
