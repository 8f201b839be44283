// What the tests of the 3D renderer and the 3D model layer share: the shell
// core's imports, a unit cube written as a model file by OpenSceneGraph's own
// writer and read back by the model loader, cameras that look at it, and the
// folder where the rendered pictures are kept for a reader to look at.
#pragma once

#include "HostDouble.h"
#include "RendererImports.h"
#include "TestModels.h"
#include "TestProxy.h"
#include "TestApplication.h"

#include "renderer/OSGRendererState.h"
#include "renderer/SimpleCamera.h"
#include "renderer/SimpleViewport.h"

#include <MeshIntake.h>

#include <vk/ITriModel.h>

#include <qvl/Delivery.h>
#include <qvl/platform/Platform.h>
#include <qvl/utils/QVLSerializerUtils.h>

#include <QImage>

#include <osg/Geode>
#include <osg/Geometry>
#include <osgDB/WriteFile>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace renderertest {

using qvl::Ref;

using shelltest::UnitCube;
using shelltest::WireImports;
using shelltest::WriteModel;

// Writes `node` as a model file and reads it back through the model loader.
inline Ref<vk::ITriModel1> ModelFile(osg::Node* node, const std::string& path)
{
    EXPECT_TRUE(WriteModel(node, path)) << path;
    Ref<vk::CMeshIntake> loader;
    vk::CMeshIntake::GetInstance(&loader);
    Ref<vk::IData> data;
    EXPECT_EQ(0, loader->LoadData(path.c_str(), data.OutParam())) << path;
    return qvl::QueryRef<vk::ITriModel1>(data.Get());
}

// A camera on the z axis above the cube's centre, looking along -z.
inline Ref<vk::ICamera> CameraAlongMinusZ(int width, int height, double distance = 4.0)
{
    const osg::Matrixd view =
        osg::Matrixd::lookAt(osg::Vec3d(0.5, 0.5, 1.0 + distance), osg::Vec3d(0.5, 0.5, 0.0), osg::Vec3d(0, 1, 0));
    const osg::Matrixd projection = osg::Matrixd::perspective(30.0, static_cast<double>(width) / height, 0.5, 100.0);
    return Ref<vk::ICamera>(new CSimpleCamera(view.ptr(), projection.ptr()));
}

// Runs posted notifications and the Qt event loop until `done` holds.
template <class F>
bool Pump(F&& done, int rounds = 200)
{
    for (int i = 0; i < rounds && !done(); ++i) {
        qvl::PumpNotificationMessages();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return done();
}

// Keeps a picture of four bytes a pixel as a PNG in the test program's
// artefact folder (QVL_TEST_ARTEFACTS), when it has one.
inline void KeepPicture(const void* pixels, int width, int height, int stride, bool bottomUp, const std::string& name)
{
    const char* folder = std::getenv("QVL_TEST_ARTEFACTS");
    if (folder == nullptr || pixels == nullptr)
        return;
    std::filesystem::create_directories(folder);
    QImage picture(static_cast<const uchar*>(pixels), width, height, stride, QImage::Format_RGBA8888);
    (bottomUp ? picture.mirrored() : picture)
        .save(QString::fromStdString((std::filesystem::path(folder) / (name + ".png")).string()));
}

inline void KeepPicture(qvl::IConstImage* image, const std::string& name)
{
    if (image != nullptr)
        KeepPicture(image->GetData(), image->GetWidth(), image->GetHeight(), image->GetWidth() * 4,
                    image->GetOrientation() == qvl::IO_BOTTOMLEFT, name);
}

// The pixel (x, y) of a picture, y counted from its lowest row.
inline const unsigned char* Pixel(qvl::IConstImage* image, int x, int y)
{
    return static_cast<const unsigned char*>(image->GetData()) + (static_cast<size_t>(y) * image->GetWidth() + x) * 4;
}

}  // namespace renderertest
