// The headset layer's C entry points and records, as the headset server
// calls them. The layer is loaded by name at run time; on this build it is
// HeadsetStub, which drives no device and emulates one.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ovrSizei_ {
    int w, h;
} ovrSizei;
typedef struct ovrRecti_ {
    int x, y, w, h;
} ovrRecti;
typedef struct ovrVector2f_ {
    float x, y;
} ovrVector2f;
typedef struct ovrVector3f_ {
    float x, y, z;
} ovrVector3f;
typedef struct ovrQuatf_ {
    float x, y, z, w;
} ovrQuatf;
typedef struct ovrPosef_ {
    ovrQuatf Orientation;
    ovrVector3f Position;
} ovrPosef;
// Row-major: M[row][column].
typedef struct ovrMatrix4f_ {
    float M[4][4];
} ovrMatrix4f;
// Tangents of the half angles of a field of view.
typedef struct ovrFovPort_ {
    float UpTan, DownTan, LeftTan, RightTan;
} ovrFovPort;

enum { ovrEye_Left = 0, ovrEye_Right = 1 };
enum { ovrHmd_DK1 = 3 };
enum { ovrTrackingCap_Orientation = 0x10, ovrTrackingCap_MagYawCorrection = 0x20, ovrTrackingCap_Position = 0x40 };
enum { ovrDistortionCap_Chromatic = 0x1, ovrDistortionCap_TimeWarp = 0x2 };

typedef struct ovrHmdDesc_ {
    int Type;
    const char* ProductName;
    const char* Manufacturer;
    int16_t VendorId;
    int16_t ProductId;
    char SerialNumber[24];
    int16_t FirmwareMajor;
    int16_t FirmwareMinor;
    ovrSizei Resolution;
    ovrFovPort DefaultEyeFov[2];
    int EyeRenderOrder[2];
    // The desktop display that shows the headset; empty for an emulated one.
    const char* DisplayDeviceName;
} ovrHmdDesc;
typedef const ovrHmdDesc* ovrHmd;

typedef struct ovrEyeRenderDesc_ {
    int Eye;
    ovrFovPort Fov;
    ovrRecti DistortedViewport;
    ovrVector2f PixelsPerTanAngleAtCenter;
    ovrVector3f HmdToEyeViewOffset;
} ovrEyeRenderDesc;

typedef struct ovrFrameTiming_ {
    float DeltaSeconds;
    double ThisFrameSeconds;
    double TimewarpPointSeconds;
    double NextFrameSeconds;
    double ScanoutMidpointSeconds;
    double EyeScanoutSeconds[2];
} ovrFrameTiming;

typedef struct ovrTrackingState_ {
    ovrPosef HeadPose;
    double TimeInSeconds;
} ovrTrackingState;

typedef struct ovrDistortionVertex_ {
    ovrVector2f ScreenPosNDC;
    float TimeWarpFactor;
    float VignetteFactor;
    ovrVector2f TanEyeAnglesR;
    ovrVector2f TanEyeAnglesG;
    ovrVector2f TanEyeAnglesB;
} ovrDistortionVertex;

typedef struct ovrDistortionMesh_ {
    ovrDistortionVertex* pVertexData;
    unsigned short* pIndexData;
    unsigned int VertexCount;
    unsigned int IndexCount;
} ovrDistortionMesh;

#define HEADSET_API __attribute__((visibility("default")))

HEADSET_API int ovr_Initialize(void);
HEADSET_API void ovr_Shutdown(void);
HEADSET_API double ovr_GetTimeInSeconds(void);
HEADSET_API double ovr_WaitTillTime(double absTime);
HEADSET_API int ovrHmd_Detect(void);
HEADSET_API ovrHmd ovrHmd_Create(int index);
HEADSET_API ovrHmd ovrHmd_CreateDebug(int type);
HEADSET_API void ovrHmd_Destroy(ovrHmd hmd);
HEADSET_API void ovrHmd_ResetFrameTiming(ovrHmd hmd, unsigned int frameIndex);
HEADSET_API ovrSizei ovrHmd_GetFovTextureSize(ovrHmd hmd, int eye, ovrFovPort fov, float pixelsPerDisplayPixel);
HEADSET_API ovrEyeRenderDesc ovrHmd_GetRenderDesc(ovrHmd hmd, int eye, ovrFovPort fov);
HEADSET_API ovrMatrix4f ovrMatrix4f_Projection(ovrFovPort fov, float znear, float zfar, int rightHanded);
HEADSET_API int ovrHmd_ConfigureTracking(ovrHmd hmd, unsigned int supportedCaps, unsigned int requiredCaps);
HEADSET_API ovrFrameTiming ovrHmd_BeginFrameTiming(ovrHmd hmd, unsigned int frameIndex);
HEADSET_API void ovrHmd_EndFrameTiming(ovrHmd hmd);
HEADSET_API ovrFrameTiming ovrHmd_GetFrameTiming(ovrHmd hmd, unsigned int frameIndex);
HEADSET_API ovrTrackingState ovrHmd_GetTrackingState(ovrHmd hmd, double absTime);
HEADSET_API ovrPosef ovrHmd_GetHmdPosePerEye(ovrHmd hmd, int eye);
HEADSET_API void ovrHmd_RecenterPose(ovrHmd hmd);
HEADSET_API int ovrHmd_CreateDistortionMesh(ovrHmd hmd, int eye, ovrFovPort fov, unsigned int distortionCaps,
                                            ovrDistortionMesh* meshData);
HEADSET_API void ovrHmd_DestroyDistortionMesh(ovrDistortionMesh* meshData);
HEADSET_API void ovrHmd_GetRenderScaleAndOffset(ovrFovPort fov, ovrSizei textureSize, ovrRecti renderViewport,
                                                ovrVector2f uvScaleOffsetOut[2]);
HEADSET_API void ovrHmd_GetEyeTimewarpMatrices(ovrHmd hmd, int eye, ovrPosef renderPose, ovrMatrix4f twmOut[2]);

#ifdef __cplusplus
}
#endif
