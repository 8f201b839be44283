// Draws a volume tile's 3D image by ray casting through a unit box, with the
// opacity of every sample taken from a one-dimensional lookup table: the
// opacity curve of the volume panel.
#pragma once

#include <osg/Image>
#include <osg/MatrixTransform>
#include <osg/TexGen>
#include <osg/Uniform>
#include <osg/observer_ptr>
#include <osgVolume/Locator>
#include <osgVolume/VolumeTechnique>

#include <vector>

namespace osgVolume {

class AlphaShaderTechnique : public VolumeTechnique {
public:
    AlphaShaderTechnique();
    AlphaShaderTechnique(const AlphaShaderTechnique& other, const osg::CopyOp& copyop = osg::CopyOp::SHALLOW_COPY);
    META_Object(osgVolume, AlphaShaderTechnique);

    void init() override;
    void update(osgUtil::UpdateVisitor* visitor) override;
    void cull(osgUtil::CullVisitor* visitor) override;
    void traverse(osg::NodeVisitor& visitor) override;

    void setLUT(const std::vector<float>& values);
    void setZPlanes(float zMin, float zMax);
    void setAxesPlanes(float x, float y, float z);

    osg::MatrixTransform* getTransform() const { return m_transform.get(); }
    osg::Image* getLUTImage() const { return m_lutImage.get(); }

    static const char* builtInVertexSource();
    static const char* builtInFragmentSource();

protected:
    ~AlphaShaderTechnique() override;

private:
    osg::ref_ptr<osg::MatrixTransform> m_transform;
    osg::ref_ptr<osg::Image> m_lutImage;
    osg::ref_ptr<osg::Uniform> m_zPlanesUniform;
    osg::ref_ptr<osg::Uniform> m_axesPlanesUniform;
};

// Keeps a transform in step with a locator.
class CTransformLocatorCallback : public Locator::LocatorCallback {
public:
    explicit CTransformLocatorCallback(osg::MatrixTransform* transform) : m_transform(transform) {}
    void locatorModified(Locator* locator) override;

private:
    osg::observer_ptr<osg::MatrixTransform> m_transform;
};

// Keeps the texture planes in step with the geometry and image locators.
class CTexGenLocatorCallback : public Locator::LocatorCallback {
public:
    CTexGenLocatorCallback(osg::TexGen* texGen, Locator* geometryLocator, Locator* imageLocator)
        : m_texGen(texGen), m_geometryLocator(geometryLocator), m_imageLocator(imageLocator)
    {
    }
    void locatorModified(Locator* locator) override;

private:
    osg::observer_ptr<osg::TexGen> m_texGen;
    osg::observer_ptr<Locator> m_geometryLocator;
    osg::observer_ptr<Locator> m_imageLocator;
};

}  // namespace osgVolume
