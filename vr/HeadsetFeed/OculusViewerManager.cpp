/*
 * Shows a pair of images, one per eye, on a quad in the headset. InitViewer builds the chain once:
 * the quad is rendered into an eye texture, and a warp camera draws that texture onto the eye's
 * half of the window. Incoming frames are only copied into staging buffers under m_viewerLock.
 * UpdateEyeViews later moves them into the images and sets the eye cameras from a new head pose,
 * so a caller must run it before drawing each frame.
 */
#include "OculusViewerManager.h"

#include "OculusEventHandler.h"

#include <osg/BufferObject>
#include <osg/Geode>
#include <osg/Geometry>

#include <cstdio>
#include <cstring>

namespace {

// Scene units per image pixel: a 400 x 300 frame makes a quad of 0.2 x 0.15.
constexpr double kScenePerPixel = 0.0005;
const char* const kEyeViewNames[2] = {"LeftEyeView", "RightEyeView"};
const char* const kEyeCameraNames[2] = {"LeftEyeCamera", "RightEyeCamera"};

}  // namespace

COculusViewerManager::COculusViewerManager() { InitViewer(); }

COculusViewerManager::~COculusViewerManager()
{
    // The viewer goes first: it holds the window, whose callbacks use the
    // device kept below.
    m_viewer = nullptr;
}

int COculusViewerManager::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out, {qvl::QueryPart<qvl::IObjectBase>(qvl::IObjectBase::IID(), this)});
}

// The result 0 marks a format that is not supported; SetFrameSize turns it into an error.
int COculusViewerManager::BytesPerPixel(GLenum pixelFormat)
{
    switch (pixelFormat) {
    case GL_RGB:
    case GL_BGR:
        return 3;
    case GL_RGBA:
    case GL_BGRA:
        return 4;
    default:
        return 0;
    }
}

// Both eyes share one quad and one transform, so a single matrix sizes both pictures. Only the
// state set above them differs, giving each eye its own texture.
void COculusViewerManager::BuildFrameScene()
{
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->addDrawable(osg::createTexturedQuadGeometry(osg::Vec3(-0.5f, -0.5f, -0.001f), osg::Vec3(1.0f, 0.0f, 0.0f),
                                                       osg::Vec3(0.0f, 1.0f, 0.0f), 0.0f, 0.0f, 1.0f, 1.0f));
    m_frameTransform = new osg::MatrixTransform;
    m_frameTransform->addChild(geode.get());
    for (int eye = 0; eye < 2; ++eye) {
        m_frameImage[eye] = new osg::Image;
        m_frameImage[eye]->setPixelBufferObject(new osg::PixelBufferObject(m_frameImage[eye].get()));
        m_frameTexture[eye] = new osg::Texture2D;
        // Keeps frames at their own size; otherwise a 400 x 300 image could be rescaled to powers
        // of two on upload.
        m_frameTexture[eye]->setResizeNonPowerOfTwoHint(false);
        m_frameTexture[eye]->setImage(m_frameImage[eye].get());
        osg::ref_ptr<osg::StateSet> state = new osg::StateSet;
        state->setTextureAttributeAndModes(0, m_frameTexture[eye].get(), osg::StateAttribute::ON);
        state->setMode(GL_LIGHTING, osg::StateAttribute::OFF);
        state->setMode(GL_BLEND, osg::StateAttribute::OFF);
        m_frameGroup[eye] = new osg::Group;
        m_frameGroup[eye]->setStateSet(state.get());
        m_frameGroup[eye]->addChild(m_frameTransform.get());
    }
}

// Every early return leaves m_valid unset, and members created later stay null, which
// UpdateEyeViews checks for.
void COculusViewerManager::InitViewer()
{
    BuildFrameScene();
    osg::ref_ptr<osg::Group> root[2] = {new osg::Group, new osg::Group};
    const osg::Node::NodeMask mask = root[0]->getNodeMask() & ~0x1u;
    for (int eye = 0; eye < 2; ++eye) {
        root[eye]->addChild(m_frameGroup[eye].get());
        root[eye]->setNodeMask(mask);
    }

    // The far plane follows from the scene's bound, so the scene must exist first. The unit quad,
    // not yet scaled, has a radius of about 0.71, which puts the far plane at about 4.2.
    m_device = new OculusDevice(0.1f, 6.0f * root[0]->getBound().radius(), 1.0f, true);
    if (!m_device->valid())
        return;

    osg::ref_ptr<osg::Texture2D> eyeTexture[2];
    for (int eye = 0; eye < 2; ++eye) {
        eyeTexture[eye] = new osg::Texture2D;
        eyeTexture[eye]->setTextureSize(m_device->targetWidth() / 2, m_device->targetHeight());
        eyeTexture[eye]->setInternalFormat(GL_RGBA);
    }
    for (int eye = 0; eye < 2; ++eye) {
        m_textureCamera[eye] =
            m_device->makeEyeTextureCamera(eyeTexture[eye].get(), eye, osg::Transform::ABSOLUTE_RF, nullptr);
        // Otherwise OpenSceneGraph would replace the near and far planes of the headset's
        // projection with ones fitted to the scene.
        m_textureCamera[eye]->setComputeNearFarMode(osg::CullSettings::DO_NOT_COMPUTE_NEAR_FAR);
        m_textureCamera[eye]->addChild(root[eye].get());
    }
    osg::ref_ptr<osg::Camera> warpCamera[2];
    for (int eye = 0; eye < 2; ++eye)
        warpCamera[eye] = m_device->makeWarpCamera(0.0, 1.0, 0.0, 1.0, nullptr);
    osg::ref_ptr<osg::Program> program = m_device->makeWarpProgram();
    osg::ref_ptr<osg::Geode> mesh[2];
    // This loop has to precede bindWarpUniforms, which copies the texture scale and offset that
    // makeWarpMesh computes.
    for (int eye = 0; eye < 2; ++eye) {
        mesh[eye] = m_device->makeWarpMesh(eye, program.get(), 0, 0, m_device->targetWidth() / 2,
                                           m_device->targetHeight(), true);
        warpCamera[eye]->addChild(mesh[eye].get());
    }
    for (int eye = 0; eye < 2; ++eye)
        warpCamera[eye]->setPreDrawCallback(new WarpCameraPreDrawCallback(m_device.get()));
    for (int eye = 0; eye < 2; ++eye)
        m_device->bindWarpUniforms(mesh[eye]->getOrCreateStateSet(), program.get(), eyeTexture[eye].get(), eye);
    osg::ref_ptr<osg::Group> eyeGroup[2];
    for (int eye = 0; eye < 2; ++eye) {
        eyeGroup[eye] = new osg::Group;
        eyeGroup[eye]->addChild(m_textureCamera[eye].get());
        eyeGroup[eye]->addChild(warpCamera[eye].get());
    }

    osg::ref_ptr<osg::GraphicsContext::Traits> traits = m_device->windowTraits();
    osg::ref_ptr<osg::GraphicsContext> context =
        traits.valid() ? osg::GraphicsContext::createGraphicsContext(traits.get()) : nullptr;
    if (!context.valid()) {
        std::printf("COculusManager: the headset window could not be opened\n");
        std::fflush(stdout);
        return;
    }
    m_swapCallback = new OculusSwapCallback(m_device.get());
    context->setSwapCallback(m_swapCallback.get());

    m_viewer = new osgViewer::CompositeViewer;
    // Update, cull and draw all run in the thread that calls the viewer, so the context has one
    // user at a time.
    m_viewer->setThreadingModel(osgViewer::ViewerBase::SingleThreaded);
    const int halfWidth = m_device->panelWidth() / 2;
    for (int eye = 0; eye < 2; ++eye) {
        m_view[eye] = new osgViewer::View;
        m_view[eye]->setName(kEyeViewNames[eye]);
        m_viewer->addView(m_view[eye].get());
        m_view[eye]->setSceneData(eyeGroup[eye].get());
        osg::Camera* camera = m_view[eye]->getCamera();
        camera->setName(kEyeCameraNames[eye]);
        camera->setClearColor(osg::Vec4(0.0f, 0.0f, 0.0f, 1.0f));
        // The window spans the whole panel, with one half per eye: at a width of 1920 the right
        // viewport starts at 960.
        camera->setViewport(new osg::Viewport(eye == 0 ? 0 : halfWidth, 0, halfWidth, m_device->panelHeight()));
        camera->setGraphicsContext(context.get());
        // Only the first view gets this matrix, since UpdateEyeViews takes it as the common base
        // for both eyes.
        if (eye == 0)
            camera->setViewMatrixAsLookAt(osg::Vec3d(0.0, 0.0, 0.4), osg::Vec3d(0.0, 0.0, 0.0),
                                          osg::Vec3d(0.0, 1.0, 0.0));
    }
    for (int eye = 0; eye < 2; ++eye)
        m_view[eye]->addEventHandler(new OculusEventHandler(m_device.get()));
    if (!m_viewer->isRealized())
        m_viewer->realize();
    if (!m_viewer->isRealized()) {
        m_viewer = nullptr;
        return;
    }
    // The frame thread makes the context current from now on.
    context->releaseContext();

    m_textureCamera[0]->setProjectionMatrix(m_device->leftProjectionMatrix());
    m_textureCamera[1]->setProjectionMatrix(m_device->rightProjectionMatrix());
    // Sizing and applying at once gives the images memory before the first draw.
    SetFrameSize(GL_RGB, 400, 300);
    ApplyStagedFrames();
    m_device->recenter();
    m_valid = true;
}

// Stages a new format and size; the images themselves change later, in ApplyStagedFrames. It
// returns 0 on success or when nothing changes, -11 for an unsupported format and -7 for a size
// that is not positive.
int COculusViewerManager::SetFrameSize(GLenum pixelFormat, int width, int height)
{
    if (pixelFormat == m_pixelFormat && width == m_width && height == m_height)
        return 0;
    // The copy counts bytes by the format: a format whose pixels are not 3
    // or 4 bytes of 8-bit samples would overrun it.
    const int bytes = BytesPerPixel(pixelFormat);
    if (bytes == 0)
        return -11;
    if (width <= 0 || height <= 0)
        return -7;
    OpenThreads::ScopedLock<OpenThreads::Mutex> lock(m_viewerLock);
    std::printf("COculusManager::SetFrameSize\n");
    std::fflush(stdout);
    m_pixelFormat = pixelFormat;
    m_width = width;
    m_height = height;
    for (Staged& staged : m_staged) {
        // 400 x 300 in GL_RGB takes 360000 bytes, all zero at first. The size_t casts keep large
        // products from overflowing int. A frame still waiting at the old size is dropped.
        staged.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * bytes, 0);
        staged.fresh = false;
    }
    m_sizeStaged = true;
    return 0;
}

// The byte count comes from the staged size, so the caller's buffer must hold at least width x
// height pixels in the current format, without row padding. A frame that arrives before the last
// one was applied replaces it.
int COculusViewerManager::CopyFrame(int eye, const void* pixels)
{
    OpenThreads::ScopedLock<OpenThreads::Mutex> lock(m_viewerLock);
    Staged& staged = m_staged[eye];
    std::memcpy(staged.pixels.data(), pixels, staged.pixels.size());
    staged.fresh = true;
    return 0;
}

int COculusViewerManager::SetMonoFrame(const void* pixels)
{
    if (pixels == nullptr)
        return -4;
    CopyFrame(0, pixels);
    CopyFrame(1, pixels);
    return 0;
}

int COculusViewerManager::SetStereoFrame(const void* leftPixels, const void* rightPixels)
{
    // Both pointers are tested before the first copy, so a rejected call leaves both eyes
    // unchanged.
    if (leftPixels == nullptr || rightPixels == nullptr)
        return -4;
    CopyFrame(0, leftPixels);
    CopyFrame(1, rightPixels);
    return 0;
}

void COculusViewerManager::ApplyStagedFrames()
{
    OpenThreads::ScopedLock<OpenThreads::Mutex> lock(m_viewerLock);
    // The size goes first, because the copies below write into images that must already have the
    // new dimensions.
    if (m_sizeStaged) {
        m_frameTransform->setMatrix(osg::Matrixd::scale(m_width * kScenePerPixel, m_height * kScenePerPixel, 1.0));
        for (osg::ref_ptr<osg::Image>& image : m_frameImage) {
            // The last argument packs rows without padding, as in the staging buffer: a row of 401
            // RGB pixels takes 1203 bytes, where an alignment of 4 would take 1204.
            image->allocateImage(m_width, m_height, 1, m_pixelFormat, GL_UNSIGNED_BYTE, 1);
            image->setInternalTextureFormat(GL_RGB);
        }
        m_sizeStaged = false;
    }
    for (int eye = 0; eye < 2; ++eye) {
        Staged& staged = m_staged[eye];
        if (!staged.fresh)
            continue;
        // Same size by construction: both follow the last staged size.
        std::memcpy(m_frameImage[eye]->data(), staged.pixels.data(),
                    std::min<size_t>(staged.pixels.size(), m_frameImage[eye]->getTotalSizeInBytes()));
        // Marks the image as changed so that the texture uploads it again; an eye without a fresh
        // frame keeps its last picture.
        m_frameImage[eye]->dirty();
        staged.fresh = false;
    }
}

void COculusViewerManager::UpdateEyeViews()
{
    ApplyStagedFrames();
    if (!m_device.valid() || !m_swapCallback.valid() || !m_view[0].valid())
        return;
    // The index is that of the frame the last swap opened, or 0 before the first swap.
    m_device->sampleHeadPose(static_cast<unsigned int>(m_swapCallback->frameIndex()));
    osg::Matrixd head;
    head.makeRotate(m_device->headOrientation());
    // The translation is applied before the rotation: points are shifted by the negated head
    // position, then turned by the inverse orientation, which undoes the head's pose.
    head.preMultTranslate(osg::Vec3d(m_device->headPosition()));
    const osg::Matrixd base = m_view[0]->getCamera()->getViewMatrix();
    // With row vectors the product reads left to right: fixed view, head, then the eye's offset.
    // The eye cameras use an absolute reference frame and inherit nothing from the view, so the
    // base matrix has to be multiplied in here.
    m_textureCamera[0]->setViewMatrix(base * head * m_device->leftEyeShiftMatrix());
    m_textureCamera[1]->setViewMatrix(base * head * m_device->rightEyeShiftMatrix());
}
