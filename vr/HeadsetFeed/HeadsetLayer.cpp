#include "HeadsetLayer.h"

#include <qvl/utils/NamedLibrary.h>

#include <cstdio>
#include <memory>
#include <mutex>

namespace {

std::string& Folder()
{
    static std::string folder;
    return folder;
}

template <typename F>
bool Bind(const qvl::CNamedLibrary& library, const char* name, F& slot)
{
    slot = reinterpret_cast<F>(library.Symbol(name));
    if (slot == nullptr)
        std::printf("HeadsetFeed: the headset layer %s lacks %s\n", library.Path().c_str(), name);
    return slot != nullptr;
}

std::unique_ptr<HeadsetLayer> Load()
{
    static std::unique_ptr<qvl::CNamedLibrary> library;
    const std::string folder = Folder().empty() ? qvl::CNamedLibrary::ProgramFolder() : Folder();
    library = std::make_unique<qvl::CNamedLibrary>(folder, HeadsetLayer::kFileName);
    if (!library->Load()) {
        std::printf("HeadsetFeed: no headset layer at %s\n", library->Path().c_str());
        std::fflush(stdout);
        return nullptr;
    }
    auto layer = std::make_unique<HeadsetLayer>();
    const qvl::CNamedLibrary& l = *library;
    const bool complete =
        Bind(l, "ovr_Initialize", layer->initialize) & Bind(l, "ovr_Shutdown", layer->shutdown) &
        Bind(l, "ovr_WaitTillTime", layer->waitTillTime) & Bind(l, "ovrHmd_Detect", layer->detect) &
        Bind(l, "ovrHmd_Create", layer->create) & Bind(l, "ovrHmd_CreateDebug", layer->createDebug) &
        Bind(l, "ovrHmd_Destroy", layer->destroy) & Bind(l, "ovrHmd_ResetFrameTiming", layer->resetFrameTiming) &
        Bind(l, "ovrHmd_GetFovTextureSize", layer->getFovTextureSize) &
        Bind(l, "ovrHmd_GetRenderDesc", layer->getRenderDesc) & Bind(l, "ovrMatrix4f_Projection", layer->projection) &
        Bind(l, "ovrHmd_ConfigureTracking", layer->configureTracking) &
        Bind(l, "ovrHmd_BeginFrameTiming", layer->beginFrameTiming) &
        Bind(l, "ovrHmd_EndFrameTiming", layer->endFrameTiming) &
        Bind(l, "ovrHmd_GetFrameTiming", layer->getFrameTiming) &
        Bind(l, "ovrHmd_GetTrackingState", layer->getTrackingState) &
        Bind(l, "ovrHmd_GetHmdPosePerEye", layer->getHmdPosePerEye) &
        Bind(l, "ovrHmd_RecenterPose", layer->recenterPose) &
        Bind(l, "ovrHmd_CreateDistortionMesh", layer->createDistortionMesh) &
        Bind(l, "ovrHmd_DestroyDistortionMesh", layer->destroyDistortionMesh) &
        Bind(l, "ovrHmd_GetRenderScaleAndOffset", layer->getRenderScaleAndOffset) &
        Bind(l, "ovrHmd_GetEyeTimewarpMatrices", layer->getEyeTimewarpMatrices);
    std::fflush(stdout);
    return complete ? std::move(layer) : nullptr;
}

}  // namespace

const HeadsetLayer* HeadsetLayer::Get()
{
    static std::once_flag once;
    static std::unique_ptr<HeadsetLayer> layer;
    std::call_once(once, [] { layer = Load(); });
    return layer.get();
}

void HeadsetLayer::SetFolder(const std::string& folder) { Folder() = folder; }
