// The headset layer, loaded by name at run time from the program's folder,
// as the device code calls it: one table of its entry points.
#pragma once

#include <HeadsetApi.h>

#include <string>

struct HeadsetLayer {
    decltype(&ovr_Initialize) initialize;
    decltype(&ovr_Shutdown) shutdown;
    decltype(&ovr_WaitTillTime) waitTillTime;
    decltype(&ovrHmd_Detect) detect;
    decltype(&ovrHmd_Create) create;
    decltype(&ovrHmd_CreateDebug) createDebug;
    decltype(&ovrHmd_Destroy) destroy;
    decltype(&ovrHmd_ResetFrameTiming) resetFrameTiming;
    decltype(&ovrHmd_GetFovTextureSize) getFovTextureSize;
    decltype(&ovrHmd_GetRenderDesc) getRenderDesc;
    decltype(&ovrMatrix4f_Projection) projection;
    decltype(&ovrHmd_ConfigureTracking) configureTracking;
    decltype(&ovrHmd_BeginFrameTiming) beginFrameTiming;
    decltype(&ovrHmd_EndFrameTiming) endFrameTiming;
    decltype(&ovrHmd_GetFrameTiming) getFrameTiming;
    decltype(&ovrHmd_GetTrackingState) getTrackingState;
    decltype(&ovrHmd_GetHmdPosePerEye) getHmdPosePerEye;
    decltype(&ovrHmd_RecenterPose) recenterPose;
    decltype(&ovrHmd_CreateDistortionMesh) createDistortionMesh;
    decltype(&ovrHmd_DestroyDistortionMesh) destroyDistortionMesh;
    decltype(&ovrHmd_GetRenderScaleAndOffset) getRenderScaleAndOffset;
    decltype(&ovrHmd_GetEyeTimewarpMatrices) getEyeTimewarpMatrices;

    // The layer's file name, looked for in the program's folder.
    static constexpr const char* kFileName = "libHeadsetStub.so";

    // The loaded layer, or null when it is missing or lacks an entry point;
    // loaded once and kept until the process ends.
    static const HeadsetLayer* Get();
    // Where Get looks, for a program whose folder is not the build's (tests);
    // only before the first Get.
    static void SetFolder(const std::string& folder);
};
