// The headset layer of this build. No headset device is driven here: the
// layer reports none attached and offers only an emulated headset of the
// first development kit's type, with that kit's published panel, lens
// geometry and radial distortion polynomial, head poses replayed from a
// text file and a 60 Hz frame clock kept by sleeping.
#include "HeadsetApi.h"
#include "PoseFile.h"

#include <qvl/utils/FileSystem.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// The first development kit as its makers published it.
constexpr int kPanelWidth = 1280;
constexpr int kPanelHeight = 800;
// Width and height give the same pitch, 0.14976 / 1280 = 0.0936 / 800 = 0.000117 m, so pixels are
// square and PixelsPerTan can serve both axes.
constexpr double kScreenWidthMeters = 0.14976;
constexpr double kScreenHeightMeters = 0.0936;
constexpr double kLensSeparationMeters = 0.0635;
constexpr double kEyeToScreenMeters = 0.041;
// Used only for the offset between the eyes' views; the lens centres on the panel follow
// kLensSeparationMeters.
constexpr double kInterpupillaryMeters = 0.064;
// Scale of a pixel's direction against its distance from the lens centre,
// in units of half the screen height: K0 + K1 r^2 + K2 r^4 + K3 r^6.
constexpr double kDistortionK[4] = {1.0, 0.22, 0.24, 0.0};
// Red and blue directions against green: scale + factor r^2.
constexpr double kChromaRed[2] = {0.996, 0.0};
// With the second factors at zero, the red and blue scales do not vary with the radius.
constexpr double kChromaBlue[2] = {1.014, 0.0};
constexpr double kFrameSeconds = 1.0 / 60.0;
// Time before scan-out at which the picture is last corrected.
constexpr double kTimewarpLeadSeconds = 0.003;
// Gives 33 * 33 = 1089 vertices, well within the 16-bit indices. An odd number puts a row and a
// column of vertices exactly on the middle lines.
constexpr int kMeshGrid = 33;
// Vignette band along the edges of an eye's half, in eye-local units.
constexpr double kVignetteBand = 0.05;
// A poses file larger than this is refused.
constexpr size_t kMaxPosesBytes = 4u << 20;

using Clock = std::chrono::steady_clock;
// All times are seconds since this point, on a clock that never runs backwards when the system
// time is changed.
const Clock::time_point g_epoch = Clock::now();

double Now() { return std::chrono::duration<double>(Clock::now() - g_epoch).count(); }

// Flushes each line so that it appears at once even when the output goes to a pipe. The end-to-end
// tests search for some of these messages, so their wording matters.
void Say(const std::string& text)
{
    std::printf("HeadsetStub: %s\n", text.c_str());
    std::fflush(stdout);
}

// The product a * b, which as a rotation applies b first and then a.
ovrQuatf Multiply(const ovrQuatf& a, const ovrQuatf& b)
{
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// This is the inverse rotation only for a quaternion of length one.
ovrQuatf Conjugate(const ovrQuatf& q) { return {-q.x, -q.y, -q.z, q.w}; }

// The handle given to callers is the address of desc, so desc must stay the first member. Pose 0
// plays from start, and origin is the raw pose that counts as straight ahead.
struct EmulatedHeadset {
    ovrHmdDesc desc{};
    std::vector<ovrPosef> poses;
    ovrPosef origin{{0, 0, 0, 1}, {0, 0, 0}};
    double start = Now();
    ovrFrameTiming timing{};
    unsigned int timingIndex = 0;
    int recentres = 0;
};

// Held wherever the timing, its index, the origin or the recentre count is read or changed through
// a handle. The poses and the start time are fixed once the headset is created.
std::mutex g_mutex;

// Evaluated from the innermost term outwards: at r2 = 1 the result is 1 + 0.22 + 0.24 = 1.46.
double Polynomial(double r2)
{
    return kDistortionK[0] + r2 * (kDistortionK[1] + r2 * (kDistortionK[2] + r2 * kDistortionK[3]));
}

// Eye-local position (u across the eye's half, v up, both -1 to 1) to metres
// from the lens centre; the lens sits nearer the middle of the panel.
void ToLens(int eye, double u, double v, double& mx, double& my)
{
    // An eye's half is 0.07488 m wide, so halfEyeWidth is 0.03744. The lens centre lies 0.03175
    // from the panel's middle, which puts it at u = 0.152 for the left eye and -0.152 for the
    // right.
    const double halfEyeWidth = kScreenWidthMeters / 4.0;
    const double lensOffset = (halfEyeWidth - kLensSeparationMeters / 2.0) / halfEyeWidth;
    mx = (u - (eye == ovrEye_Left ? lensOffset : -lensOffset)) * halfEyeWidth;
    my = v * kScreenHeightMeters / 2.0;
}

// The direction (tangents) that the pixel at the eye-local position shows.
ovrVector2f Direction(int eye, double u, double v, double chroma, double* r2Out = nullptr)
{
    double mx, my;
    ToLens(eye, u, v, mx, my);
    const double unit = kScreenHeightMeters / 2.0;
    const double r2 = (mx * mx + my * my) / (unit * unit);
    if (r2Out)
        *r2Out = r2;
    // At the left eye's outer edge (u = -1, v = 0) mx is -0.04313 and r2 about 0.849, so the
    // polynomial gives 1.36 and the tangent is about -1.43.
    const double scale = Polynomial(r2) * chroma / kEyeToScreenMeters;
    return {static_cast<float>(mx * scale), static_cast<float>(my * scale)};
}

// Takes the field of view from the directions at the edges of the eye's half. The lens is centred
// vertically, so one tangent serves up and down. The port holds positive tangents, hence the minus
// on the left: about 1.43 left and 0.89 right for the left eye.
ovrFovPort DefaultFov(int eye)
{
    const ovrVector2f left = Direction(eye, -1.0, 0.0, 1.0);
    const ovrVector2f right = Direction(eye, 1.0, 0.0, 1.0);
    const ovrVector2f up = Direction(eye, 0.0, 1.0, 1.0);
    return {up.y, up.y, -left.x, right.x};
}

// Pixels per unit of tangent at the lens centre, where the polynomial is 1: 1280 / 0.14976 *
// 0.041, about 350.
float PixelsPerTan() { return static_cast<float>(kPanelWidth / kScreenWidthMeters * kEyeToScreenMeters); }

std::vector<ovrPosef> ReadPoses()
{
    std::vector<ovrPosef> poses;
    const char* path = std::getenv("FACETDESK_HEADSET_POSES");
    // An empty list is a valid result and means a head that never moves, as RawPose then answers
    // with the identity.
    if (path == nullptr || *path == '\0')
        return poses;
    std::string text;
    if (!FileSystem::ReadRegularFile(path, text, kMaxPosesBytes)) {
        Say(std::string("cannot read the poses file ") + path + "; the head stays still");
        return poses;
    }
    poses = ParsePoses(text);
    Say("replaying " + std::to_string(poses.size()) + " head poses from " + path);
    return poses;
}

// Undoes the &h->desc of ovrHmd_CreateDebug, so it is valid only for handles made there.
EmulatedHeadset* Of(ovrHmd hmd) { return reinterpret_cast<EmulatedHeadset*>(const_cast<ovrHmdDesc*>(hmd)); }

ovrPosef RawPose(const EmulatedHeadset& h, double time)
{
    if (h.poses.empty())
        return {{0, 0, 0, 1}, {0, 0, 0}};
    // Times before the start are held at frame 0, since a negative number must not be converted to
    // size_t. The list repeats: with three poses, 0.12 s after the start is frame 7, which shows
    // pose 1.
    const double frames = std::max(0.0, (time - h.start) / kFrameSeconds);
    return h.poses[static_cast<size_t>(frames) % h.poses.size()];
}

// Expresses the raw pose relative to the recentred one; at the origin itself this gives no
// rotation and zero position.
ovrPosef TrackedPose(const EmulatedHeadset& h, double time)
{
    const ovrPosef raw = RawPose(h, time);
    ovrPosef pose;
    pose.Orientation = Multiply(Conjugate(h.origin.Orientation), raw.Orientation);
    pose.Position = {raw.Position.x - h.origin.Position.x, raw.Position.y - h.origin.Position.y,
                     raw.Position.z - h.origin.Position.z};
    return pose;
}

// Derives all times from the frame's start. For a start at 0 the next frame is at 16.7 ms, the
// last correction at 13.7, the eyes' scan-outs at 20.8 and 29.2 and their midpoint at 25.
ovrFrameTiming TimingAfter(double thisFrame)
{
    ovrFrameTiming t{};
    t.DeltaSeconds = static_cast<float>(kFrameSeconds);
    t.ThisFrameSeconds = thisFrame;
    t.NextFrameSeconds = thisFrame + kFrameSeconds;
    t.TimewarpPointSeconds = t.NextFrameSeconds - kTimewarpLeadSeconds;
    t.ScanoutMidpointSeconds = t.NextFrameSeconds + kFrameSeconds / 2.0;
    t.EyeScanoutSeconds[0] = t.NextFrameSeconds + kFrameSeconds / 4.0;
    t.EyeScanoutSeconds[1] = t.NextFrameSeconds + kFrameSeconds * 3.0 / 4.0;
    return t;
}

}  // namespace

extern "C" {

int ovr_Initialize(void) { return 1; }

void ovr_Shutdown(void) {}

double ovr_GetTimeInSeconds(void) { return Now(); }

// A frame clock kept by sleeping: nothing here waits for a real scan-out.
double ovr_WaitTillTime(double absTime)
{
    const double now = Now();
    if (absTime > now)
        std::this_thread::sleep_for(std::chrono::duration<double>(absTime - now));
    // A sleep may last longer than asked, so the clock is read again instead of returning absTime.
    return Now();
}

int ovrHmd_Detect(void)
{
    // Detection finds no device, so the emulated headset is reached only through
    // ovrHmd_CreateDebug.
    Say("no headset device is attached; this build drives none and offers an emulated headset only");
    return 0;
}

ovrHmd ovrHmd_Create(int index)
{
    Say("no headset device is attached (asked for device " + std::to_string(index) + ")");
    return nullptr;
}

ovrHmd ovrHmd_CreateDebug(int type)
{
    // Only the first kit's geometry is known here, so any other type gives null.
    if (type != ovrHmd_DK1)
        return nullptr;
    auto* h = new EmulatedHeadset;
    ovrHmdDesc& d = h->desc;
    d.Type = type;
    d.ProductName = "Emulated headset (no device attached)";
    d.Manufacturer = "FacetDesk HeadsetStub";
    d.VendorId = 0;
    d.ProductId = 0;
    // The description starts zeroed and one byte is left out of the copy, so the serial number
    // stays terminated.
    std::strncpy(d.SerialNumber, "EMULATED", sizeof(d.SerialNumber) - 1);
    d.FirmwareMajor = 0;
    d.FirmwareMinor = 0;
    d.Resolution = {kPanelWidth, kPanelHeight};
    d.DefaultEyeFov[0] = DefaultFov(ovrEye_Left);
    d.DefaultEyeFov[1] = DefaultFov(ovrEye_Right);
    d.EyeRenderOrder[0] = ovrEye_Left;
    d.EyeRenderOrder[1] = ovrEye_Right;
    d.DisplayDeviceName = "";
    h->poses = ReadPoses();
    h->timing = TimingAfter(Now());
    static_assert(offsetof(EmulatedHeadset, desc) == 0, "the handle is the description's address");
    Say("emulating a first development kit headset, 1280x800; no device is attached");
    return &h->desc;
}

// The caller owns the handle, and a null one is harmless because deleting null does nothing.
void ovrHmd_Destroy(ovrHmd hmd) { delete Of(hmd); }

void ovrHmd_ResetFrameTiming(ovrHmd hmd, unsigned int frameIndex)
{
    if (!hmd)
        return;
    std::lock_guard<std::mutex> lock(g_mutex);
    // Ties frameIndex to the present moment; ovrHmd_GetFrameTiming counts other frames from this
    // pair.
    Of(hmd)->timing = TimingAfter(Now());
    Of(hmd)->timingIndex = frameIndex;
}

ovrSizei ovrHmd_GetFovTextureSize(ovrHmd hmd, int eye, ovrFovPort fov, float pixelsPerDisplayPixel)
{
    // Keeps the lens centre's pixel density over the whole field of view, rounded up. The left
    // eye's default field needs about 2.32 * 350.4, or 814 pixels, more than the 640 it has on the
    // panel.
    const float ppt = PixelsPerTan() * pixelsPerDisplayPixel;
    return {static_cast<int>(std::ceil((fov.LeftTan + fov.RightTan) * ppt)),
            static_cast<int>(std::ceil((fov.UpTan + fov.DownTan) * ppt))};
}

ovrEyeRenderDesc ovrHmd_GetRenderDesc(ovrHmd hmd, int eye, ovrFovPort fov)
{
    ovrEyeRenderDesc desc{};
    desc.Eye = eye;
    desc.Fov = fov;
    desc.DistortedViewport = {eye == ovrEye_Left ? 0 : kPanelWidth / 2, 0, kPanelWidth / 2, kPanelHeight};
    desc.PixelsPerTanAngleAtCenter = {PixelsPerTan(), PixelsPerTan()};
    // The translation that moves the head's view to this eye's.
    const float half = static_cast<float>(kInterpupillaryMeters / 2.0);
    // Moving the eye left shifts the scene right, so the left eye gets +0.032 m and the right eye
    // -0.032 m.
    desc.HmdToEyeViewOffset = {eye == ovrEye_Left ? half : -half, 0.0f, 0.0f};
    return desc;
}

// An off-centre perspective for OpenGL's clip depth of -1 to 1.
ovrMatrix4f ovrMatrix4f_Projection(ovrFovPort fov, float znear, float zfar, int rightHanded)
{
    ovrMatrix4f m{};
    const float handedness = rightHanded ? -1.0f : 1.0f;
    m.M[0][0] = 2.0f / (fov.LeftTan + fov.RightTan);
    // Shifts the picture for an uneven field of view. For the left eye, right-handed, this is
    // (0.89 - 1.43) / 2.32, about -0.23; the vertical counterpart is zero when up and down are
    // equal.
    m.M[0][2] = -handedness * (fov.RightTan - fov.LeftTan) / (fov.LeftTan + fov.RightTan);
    m.M[1][1] = 2.0f / (fov.UpTan + fov.DownTan);
    m.M[1][2] = -handedness * (fov.UpTan - fov.DownTan) / (fov.UpTan + fov.DownTan);
    m.M[2][2] = -handedness * (zfar + znear) / (znear - zfar);
    m.M[2][3] = 2.0f * zfar * znear / (znear - zfar);
    m.M[3][2] = handedness;
    return m;
}

int ovrHmd_ConfigureTracking(ovrHmd hmd, unsigned int supportedCaps, unsigned int requiredCaps) { return hmd ? 1 : 0; }

ovrFrameTiming ovrHmd_BeginFrameTiming(ovrHmd hmd, unsigned int frameIndex)
{
    if (!hmd)
        return {};
    std::lock_guard<std::mutex> lock(g_mutex);
    EmulatedHeadset* h = Of(hmd);
    // A frame never starts before the previous one's period is over, and a late one starts now
    // without catching up. With the next frame due at 1.000, a call at 0.995 gives 1.000 and one
    // at 1.004 gives 1.004.
    h->timing = TimingAfter(std::max(Now(), h->timing.NextFrameSeconds));
    h->timingIndex = frameIndex;
    return h->timing;
}

void ovrHmd_EndFrameTiming(ovrHmd hmd) {}

ovrFrameTiming ovrHmd_GetFrameTiming(ovrHmd hmd, unsigned int frameIndex)
{
    if (!hmd)
        return {};
    std::lock_guard<std::mutex> lock(g_mutex);
    const EmulatedHeadset* h = Of(hmd);
    // The unsigned difference is read as signed, so earlier frames work too: index 5 against a
    // stored 7 is -2, two periods back.
    const double ahead = static_cast<double>(static_cast<int>(frameIndex - h->timingIndex)) * kFrameSeconds;
    return TimingAfter(h->timing.ThisFrameSeconds + ahead);
}

ovrTrackingState ovrHmd_GetTrackingState(ovrHmd hmd, double absTime)
{
    if (!hmd)
        return {{{0, 0, 0, 1}, {0, 0, 0}}, absTime};
    std::lock_guard<std::mutex> lock(g_mutex);
    return {TrackedPose(*Of(hmd), absTime), absTime};
}

ovrPosef ovrHmd_GetHmdPosePerEye(ovrHmd hmd, int eye)
{
    if (!hmd)
        return {{0, 0, 0, 1}, {0, 0, 0}};
    std::lock_guard<std::mutex> lock(g_mutex);
    const EmulatedHeadset* h = Of(hmd);
    // Uses the scan-out times stored by the last ovrHmd_BeginFrameTiming or reset, so the frame
    // must be begun before its poses are asked for.
    return TrackedPose(*h, h->timing.EyeScanoutSeconds[eye == ovrEye_Right ? 1 : 0]);
}

void ovrHmd_RecenterPose(ovrHmd hmd)
{
    if (!hmd)
        return;
    int count;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        EmulatedHeadset* h = Of(hmd);
        // The origin is taken from the raw pose, not the tracked one, so repeated recentring does
        // not add up. The lock ends before the message is printed.
        h->origin = RawPose(*h, Now());
        count = ++h->recentres;
    }
    Say("tracking recentred (" + std::to_string(count) + ")");
}

// Builds a grid over one eye's half of the panel, each vertex carrying the directions seen there.
// The directions come from the lens geometry alone; fov enters later, through
// ovrHmd_GetRenderScaleAndOffset. On failure with a valid meshData the mesh is left zeroed, which
// ovrHmd_DestroyDistortionMesh accepts.
int ovrHmd_CreateDistortionMesh(ovrHmd hmd, int eye, ovrFovPort fov, unsigned int distortionCaps,
                                ovrDistortionMesh* meshData)
{
    if (!meshData)
        return 0;
    *meshData = {};
    if (!hmd)
        return 0;
    const int n = kMeshGrid;
    auto* vertices = new ovrDistortionVertex[n * n];
    auto* indices = new unsigned short[(n - 1) * (n - 1) * 6];
    const bool chromatic = (distortionCaps & ovrDistortionCap_Chromatic) != 0;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            // Columns 0, 16 and 32 give u = -1, 0 and 1.
            const double u = -1.0 + 2.0 * i / (n - 1);
            const double v = -1.0 + 2.0 * j / (n - 1);
            ovrDistortionVertex& out = vertices[j * n + i];
            // Eye 0 fills the left half of the panel, eye 1 the right half.
            out.ScreenPosNDC = {static_cast<float>((eye == ovrEye_Left ? -0.5 : 0.5) + u / 2.0), static_cast<float>(v)};
            out.TimeWarpFactor = static_cast<float>((u + 1.0) / 2.0);
            // Distance to the nearest edge. Grid steps are 0.0625, wider than the 0.05 band, so
            // only the outermost vertices are black, their inner neighbours are at full brightness
            // and the fade spans one cell.
            const double edge = std::min(1.0 - std::fabs(u), 1.0 - std::fabs(v));
            out.VignetteFactor = static_cast<float>(std::clamp(edge / kVignetteBand, 0.0, 1.0));
            double r2 = 0.0;
            // Green comes first because it also yields r2, which the red and blue scales take.
            out.TanEyeAnglesG = Direction(eye, u, v, 1.0, &r2);
            out.TanEyeAnglesR =
                chromatic ? Direction(eye, u, v, kChromaRed[0] + kChromaRed[1] * r2) : out.TanEyeAnglesG;
            out.TanEyeAnglesB =
                chromatic ? Direction(eye, u, v, kChromaBlue[0] + kChromaBlue[1] * r2) : out.TanEyeAnglesG;
        }
    unsigned short* index = indices;
    for (int j = 0; j + 1 < n; ++j)
        for (int i = 0; i + 1 < n; ++i) {
            // Each cell becomes the triangles a, b, d and a, d, c, both counterclockwise with v
            // pointing up. The first cell gives 0, 1, 34 and 0, 34, 33.
            const unsigned short a = static_cast<unsigned short>(j * n + i);
            const unsigned short b = static_cast<unsigned short>(a + 1);
            const unsigned short c = static_cast<unsigned short>(a + n);
            const unsigned short d = static_cast<unsigned short>(c + 1);
            for (unsigned short k : {a, b, d, a, d, c})
                *index++ = k;
        }
    // Both arrays now belong to the caller, who hands them back through
    // ovrHmd_DestroyDistortionMesh.
    meshData->pVertexData = vertices;
    meshData->pIndexData = indices;
    meshData->VertexCount = static_cast<unsigned int>(n * n);
    meshData->IndexCount = static_cast<unsigned int>((n - 1) * (n - 1) * 6);
    return 1;
}

void ovrHmd_DestroyDistortionMesh(ovrDistortionMesh* meshData)
{
    if (!meshData)
        return;
    // The structure is zeroed after the arrays are freed, so a second call on it deletes only null
    // pointers.
    delete[] meshData->pVertexData;
    delete[] meshData->pIndexData;
    *meshData = {};
}

// Maps the directions of the field of view onto the render viewport of the
// texture; the vertex shader flips v afterwards.
void ovrHmd_GetRenderScaleAndOffset(ovrFovPort fov, ovrSizei textureSize, ovrRecti renderViewport,
                                    ovrVector2f uvScaleOffsetOut[2])
{
    // A texture side of zero is taken as 1 to keep the divisions finite.
    const float w = static_cast<float>(std::max(1, textureSize.w));
    const float h = static_cast<float>(std::max(1, textureSize.h));
    const float across = fov.LeftTan + fov.RightTan;
    const float tall = fov.UpTan + fov.DownTan;
    // With a viewport filling the texture, the left edge's tangent maps to 0 and the right edge's
    // to 1, while the bottom edge maps to 1 and the top to 0 until v is flipped.
    uvScaleOffsetOut[0] = {renderViewport.w / (w * across), -renderViewport.h / (h * tall)};
    uvScaleOffsetOut[1] = {(renderViewport.x + renderViewport.w * fov.LeftTan / across) / w,
                           1.0f - (renderViewport.y + renderViewport.h * fov.DownTan / tall) / h};
}

// Replayed poses hold still within a frame, so there is no rotation left to
// correct between rendering and scan-out: both matrices are the identity.
void ovrHmd_GetEyeTimewarpMatrices(ovrHmd hmd, int eye, ovrPosef renderPose, ovrMatrix4f twmOut[2])
{
    for (int k = 0; k < 2; ++k) {
        // Each matrix is cleared before its diagonal is set, so whatever the caller's array held
        // does not matter.
        twmOut[k] = {};
        for (int d = 0; d < 4; ++d)
            twmOut[k].M[d][d] = 1.0f;
    }
}

}  // extern "C"
