// Writes a small X-ray scan as the scanning station leaves one: the volume
// as an OpenSceneGraph model (a group holding an osgVolume::Volume whose tile holds one
// 8-bit 3D image of `kSections` sections) and the same sections as an image
// set, one numbered picture per section, which plays as the scan's movie.
// The scanned stone is a round brilliant's outline (a cylinder of 3 mm
// radius tapering to a point below) with a spherical cavity and a thin
// crack inside.
//
//     ScanSample FOLDER    (writes FOLDER/scan-sample.osgt and
//                           FOLDER/slices/scan_MONO_0001.png ...)
#include <osg/Group>
#include <osg/Image>
#include <osg/ref_ptr>
#include <osgDB/Options>
#include <osgDB/WriteFile>
#include <osgVolume/Layer>
#include <osgVolume/Locator>
#include <osgVolume/Property>
#include <osgVolume/Volume>
#include <osgVolume/VolumeTile>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr int kSize = 96;      // voxels across
constexpr int kSections = 48;  // sections, bottom to top
constexpr double kSpan = 8.0;  // mm across and high

// The density at a point in mm, the stone's centre at the origin.
unsigned char Density(double x, double y, double z)
{
    const double r = std::sqrt(x * x + y * y);
    // Crown above the girdle at z = 0.8, pavilion down to the culet at -3.
    const double radius = z >= 0.8 ? 3.0 - (z - 0.8) * 1.1 : 3.0 * (z + 3.0) / 3.8;
    if (z < -3.0 || z > 2.4 || r > radius)
        return 12;  // air
    const double cx = x - 0.7, cy = y + 0.4, cz = z + 0.2;
    if (cx * cx + cy * cy + cz * cz < 0.8 * 0.8)
        return 40;  // the cavity
    if (std::fabs(x + y - 1.6) < 0.08 && z > -1.0 && z < 1.2 && r < 2.2)
        return 60;  // the crack
    return static_cast<unsigned char>(200 - 20 * r / 3.0);
}

template <typename Write>
bool WriteFile(const std::string& target, const Write& write)
{
    // Written under a temporary name first, so that an interrupted run leaves
    // no half file that the build would take as made.
    const std::string extension = target.substr(target.find_last_of('.') + 1);
    const std::string partial = target + ".part." + extension;
    if (!write(partial) || std::rename(partial.c_str(), target.c_str()) != 0) {
        std::remove(partial.c_str());
        std::fprintf(stderr, "ScanSample: cannot write %s\n", target.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    std::setlocale(LC_NUMERIC, "C");  // numbers are read and printed the C way
    if (argc != 2) {
        std::fprintf(stderr, "usage: ScanSample FOLDER\n");
        return 2;
    }
    const fs::path folder = argv[1];
    std::error_code error;
    fs::create_directories(folder / "slices", error);
    if (error) {
        std::fprintf(stderr, "ScanSample: cannot make %s: %s\n", folder.c_str(), error.message().c_str());
        return 1;
    }

    osg::ref_ptr<osg::Image> volume = new osg::Image;
    volume->allocateImage(kSize, kSize, kSections, GL_LUMINANCE, GL_UNSIGNED_BYTE);
    const double step = kSpan / kSize, high = kSpan / kSections;
    for (int s = 0; s < kSections; ++s) {
        osg::ref_ptr<osg::Image> slice = new osg::Image;
        slice->allocateImage(kSize, kSize, 1, GL_LUMINANCE, GL_UNSIGNED_BYTE);
        for (int row = 0; row < kSize; ++row)
            for (int column = 0; column < kSize; ++column) {
                const unsigned char value = Density((column + 0.5) * step - kSpan / 2, (row + 0.5) * step - kSpan / 2,
                                                    (s + 0.5) * high - kSpan / 2);
                *volume->data(column, row, s) = value;
                *slice->data(column, row) = value;
            }
        char name[32];
        std::snprintf(name, sizeof(name), "scan_MONO_%04d.png", s + 1);
        const std::string path = (folder / "slices" / name).string();
        if (!WriteFile(path, [&](const std::string& to) { return osgDB::writeImageFile(*slice, to); }))
            return 1;
    }

    osg::ref_ptr<osgVolume::ImageLayer> layer = new osgVolume::ImageLayer(volume.get());
    osg::ref_ptr<osgVolume::Locator> locator = new osgVolume::Locator;
    locator->setTransformAsExtents(-kSpan / 2, -kSpan / 2, kSpan / 2, kSpan / 2, -kSpan / 2, kSpan / 2);
    layer->setLocator(locator.get());
    osg::ref_ptr<osgVolume::CompositeProperty> properties = new osgVolume::CompositeProperty;
    properties->addProperty(new osgVolume::AlphaFuncProperty(0.1f));
    layer->setProperty(properties.get());
    osg::ref_ptr<osgVolume::VolumeTile> tile = new osgVolume::VolumeTile;
    tile->setLocator(locator.get());
    tile->setLayer(layer.get());
    osg::ref_ptr<osgVolume::Volume> volumeNode = new osgVolume::Volume;
    volumeNode->addChild(tile.get());
    // The station's files hold the volume below a group of their own.
    osg::ref_ptr<osg::Group> root = new osg::Group;
    root->setName("Sample scan");
    root->addChild(volumeNode.get());

    osg::ref_ptr<osgDB::Options> options = new osgDB::Options("WriteImageHint=IncludeData");
    const std::string model = (folder / "scan-sample.osgt").string();
    return WriteFile(model, [&](const std::string& to) { return osgDB::writeNodeFile(*root, to, options.get()); }) ? 0
                                                                                                                   : 1;
}
