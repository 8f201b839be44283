/*
 * Opens the headset through the layer and turns what the layer reports into sizes, matrices and
 * window traits for the viewer. The constructor does the one-time work and leaves m_hmd null on
 * failure, which the methods that need the headset test first. In each frame startFrameTiming
 * opens the timing, sampleHeadPose fills the head and eye poses, and finishFrameTiming closes it.
 * The timing and eye poses stored here feed the timewarp step of the distortion pass.
 */
#include "OculusDevice.h"

#include <osg/Notify>

#include <algorithm>

// osg::Matrixf takes its values row by row, so passing column after column transposes: M[0][3],
// the x translation, lands first in the last row, where OpenSceneGraph keeps it.
osg::Matrixf ToOsgMatrix(const ovrMatrix4f& m)
{
    // The layer's matrices act on column vectors, OpenSceneGraph's on rows.
    return osg::Matrixf(m.M[0][0], m.M[1][0], m.M[2][0], m.M[3][0], m.M[0][1], m.M[1][1], m.M[2][1], m.M[3][1],
                        m.M[0][2], m.M[1][2], m.M[2][2], m.M[3][2], m.M[0][3], m.M[1][3], m.M[2][3], m.M[3][3]);
}

// With no host name, display 0 and two screens the list is ":0.0", ":0.1", so an entry's index is
// its screen number; headsetScreenIndex relies on that. Without a windowing system the list is
// empty.
std::vector<std::string> listDesktopDisplays()
{
    std::vector<std::string> names;
    osg::GraphicsContext::WindowingSystemInterface* system = osg::GraphicsContext::getWindowingSystemInterface();
    if (system == nullptr)
        return names;
    osg::GraphicsContext::ScreenIdentifier si;
    si.readDISPLAY();
    si.displayNum = std::max(si.displayNum, 0);
    const unsigned int screens = system->getNumScreens(si);
    for (unsigned int s = 0; s < screens; ++s)
        names.push_back(si.hostName + ":" + std::to_string(si.displayNum) + "." + std::to_string(s));
    return names;
}

OculusDevice::OculusDevice(float nearClip, float farClip, float pixelsPerDisplayPixel, bool timewarpEnabled)
    : m_layer(HeadsetLayer::Get()), m_nearClip(nearClip), m_farClip(farClip), m_timewarpEnabled(timewarpEnabled)
{
    if (m_layer == nullptr)
        return;
    m_layer->initialize();
    osg::notify(osg::DEBUG_INFO) << "Number of connected devices: " << m_layer->detect() << std::endl;
    m_hmd = m_layer->create(0);
    if (m_hmd == nullptr) {
        osg::notify(osg::WARN) << "Warning: No device could be found. Creating emulated device " << std::endl;
        m_hmd = m_layer->createDebug(ovrHmd_DK1);
        if (m_hmd != nullptr)
            m_layer->resetFrameTiming(m_hmd, 0);
    }
    if (m_hmd == nullptr)
        return;

    osg::notify(osg::ALWAYS) << "Product:         " << m_hmd->ProductName << std::endl;
    osg::notify(osg::ALWAYS) << "Manufacturer:    " << m_hmd->Manufacturer << std::endl;
    osg::notify(osg::ALWAYS) << "VendorId:        " << m_hmd->VendorId << std::endl;
    osg::notify(osg::ALWAYS) << "ProductId:       " << m_hmd->ProductId << std::endl;
    osg::notify(osg::ALWAYS) << "SerialNumber:    " << m_hmd->SerialNumber << std::endl;
    osg::notify(osg::ALWAYS) << "FirmwareVersion: " << m_hmd->FirmwareMajor << "." << m_hmd->FirmwareMinor << std::endl;

    m_panel = m_hmd->Resolution;
    if (pixelsPerDisplayPixel > 1.0f)
        osg::notify(osg::WARN) << "Warning: Pixel per display pixel is set to a value higher than 1.0." << std::endl;

    const ovrSizei left =
        m_layer->getFovTextureSize(m_hmd, ovrEye_Left, m_hmd->DefaultEyeFov[0], pixelsPerDisplayPixel);
    const ovrSizei right =
        m_layer->getFovTextureSize(m_hmd, ovrEye_Right, m_hmd->DefaultEyeFov[1], pixelsPerDisplayPixel);
    // The eyes lie side by side, so widths add up while the height is the larger one: 1000 x 1200
    // and 1000 x 1100 give 2000 x 1200.
    m_target = {left.w + right.w, std::max(left.h, right.h)};

    m_eyeRenderDesc[0] = m_layer->getRenderDesc(m_hmd, ovrEye_Left, m_hmd->DefaultEyeFov[0]);
    m_eyeRenderDesc[1] = m_layer->getRenderDesc(m_hmd, ovrEye_Right, m_hmd->DefaultEyeFov[1]);
    const ovrVector3f& l = m_eyeRenderDesc[0].HmdToEyeViewOffset;
    const ovrVector3f& r = m_eyeRenderDesc[1].HmdToEyeViewOffset;
    m_leftEyeShift.set(l.x, l.y, l.z);
    m_rightEyeShift.set(r.x, r.y, r.z);

    m_leftProjection = ToOsgMatrix(m_layer->projection(m_eyeRenderDesc[0].Fov, m_nearClip, m_farClip, 1));
    m_rightProjection = ToOsgMatrix(m_layer->projection(m_eyeRenderDesc[1].Fov, m_nearClip, m_farClip, 1));

    m_layer->configureTracking(
        m_hmd, ovrTrackingCap_Orientation | ovrTrackingCap_MagYawCorrection | ovrTrackingCap_Position, 0);
    // Frame 0 is opened here because the swap callback counts from 0: its first swap ends this
    // frame and starts frame 1.
    startFrameTiming(0);
}

OculusDevice::~OculusDevice()
{
    if (m_layer == nullptr)
        return;
    // The headset handle goes before the layer that made it. Shutdown follows even when no headset
    // was opened, since the constructor had already called initialize.
    if (m_hmd != nullptr)
        m_layer->destroy(m_hmd);
    m_layer->shutdown();
}

void OculusDevice::startFrameTiming(unsigned int frameIndex)
{
    if (m_hmd == nullptr)
        return;
    m_frameTimingActive = true;
    m_frameTiming = m_layer->beginFrameTiming(m_hmd, frameIndex);
}

void OculusDevice::finishFrameTiming()
{
    if (m_hmd == nullptr)
        return;
    m_layer->endFrameTiming(m_hmd);
    m_frameTimingActive = false;
}

void OculusDevice::sampleHeadPose(unsigned int frameIndex)
{
    if (m_hmd == nullptr)
        return;
    m_frameTiming = m_layer->getFrameTiming(m_hmd, frameIndex);
    // The pose is asked for the middle of the scanout, when the image is being shown, not for the
    // moment of this call.
    const ovrTrackingState state = m_layer->getTrackingState(m_hmd, m_frameTiming.ScanoutMidpointSeconds);
    const ovrPosef& pose = state.HeadPose;
    // A view matrix needs the inverse of the head pose: the position is negated, and negating w
    // alone gives the opposite rotation. A head 0.1 to the right stores x = -0.1, which moves the
    // scene left.
    m_headPosition.set(-pose.Position.x, -pose.Position.y, -pose.Position.z);
    m_headOrientation.set(pose.Orientation.x, pose.Orientation.y, pose.Orientation.z, -pose.Orientation.w);
    for (int slot = 0; slot < 2; ++slot) {
        // Poses are stored by eye, not by slot: with the render order {1, 0}, slot 0 fills
        // m_eyePoses[1].
        const int eye = m_hmd->EyeRenderOrder[slot];
        if (m_frameTimingActive && (eye == ovrEye_Left || eye == ovrEye_Right))
            m_eyePoses[eye] = m_layer->getHmdPosePerEye(m_hmd, eye);
    }
}

void OculusDevice::recenter()
{
    if (m_hmd != nullptr)
        m_layer->recenterPose(m_hmd);
}

// With the render order {1, 0}, eye 1 gives slot 0 and eye 0 gives slot 1. An unknown eye or a
// missing headset gives 0.
int OculusDevice::renderSlotOf(int eye) const
{
    if (m_hmd == nullptr)
        return 0;
    for (int slot = 0; slot < 2; ++slot)
        if (m_hmd->EyeRenderOrder[slot] == eye && (eye == 0 || eye == 1))
            return slot;
    return 0;
}

int OculusDevice::headsetScreenIndex() const
{
    if (m_hmd == nullptr || m_hmd->DisplayDeviceName == nullptr || *m_hmd->DisplayDeviceName == '\0')
        return -1;
    const std::string headsetDisplay = m_hmd->DisplayDeviceName;
    const std::vector<std::string> displays = listDesktopDisplays();
    for (size_t i = 0; i < displays.size(); ++i)
        if (!displays[i].empty() && headsetDisplay.find(displays[i]) != std::string::npos)
            return static_cast<int>(i);
    return -1;
}

osg::GraphicsContext::Traits* OculusDevice::windowTraits() const
{
    osg::GraphicsContext::WindowingSystemInterface* system = osg::GraphicsContext::getWindowingSystemInterface();
    if (system == nullptr) {
        osg::notify(osg::NOTICE) << "Error, no WindowSystemInterface available, cannot create windows." << std::endl;
        return nullptr;
    }
    // Without a headset there is nothing to size the window by.
    if (m_hmd == nullptr)
        return nullptr;
    osg::GraphicsContext::ScreenIdentifier si;
    si.readDISPLAY();
    si.displayNum = std::max(si.displayNum, 0);
    // An unmatched headset gives -1, which becomes screen 0.
    si.screenNum = std::max(headsetScreenIndex(), 0);
    osg::ref_ptr<osg::GraphicsContext::Traits> traits = new osg::GraphicsContext::Traits;
    traits->hostName = si.hostName;
    traits->displayNum = si.displayNum;
    traits->screenNum = si.screenNum;
    traits->x = 0;
    traits->y = 0;
    traits->width = m_hmd->Resolution.w;
    traits->height = m_hmd->Resolution.h;
    traits->windowDecoration = false;
    traits->doubleBuffer = true;
    traits->sharedContext = nullptr;
    traits->samples = 1;
    traits->vsync = true;
    // The object leaves with no reference held, so the caller has to put it into a ref_ptr, as
    // InitViewer does.
    return traits.release();
}
