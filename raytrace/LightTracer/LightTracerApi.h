// The interfaces of LightTracer as its callers see them: the factory, the scene, the
// renderers, the image record and the camera record. The panel calls every operation
// by its slot, so the order of the virtual operations is part of the contract.
#pragma once

#include "ObjectBase.h"

#include <cstdint>

// Used here only through pointers, so a caller needs no definition of it to include this header.
// It must stay in the global namespace: declared inside another one it would be a different type.
class POLYHEDRON;

constexpr std::int32_t kLtOk = 0;
// Read as a signed 32-bit value this is -2147467259, so failure is negative while kLtOk is zero. A
// caller that takes nonzero for success has the two reversed.
constexpr std::int32_t kLtFail = static_cast<std::int32_t>(0x80004005u);

// The camera of one frame, 96 bytes. origin is the centre of the rectangle the primary
// rays start from, right and up its half-extents; every primary ray has direction.
// spare is carried along unread (the reprojections renderer only compares it when it
// looks for an unchanged camera).
struct RenderCamera {
    // The four vectors fill bytes 0 to 47. Because right and up are half-extents, origin - right -
    // up and origin + right + up are opposite corners of the rectangle: right = (2, 0, 0) and up =
    // (0, 1, 0) span 4 by 2 units.
    float origin[3];
    float direction[3];
    float right[3];
    float up[3];
    std::int32_t width;
    std::int32_t height;
    float focalDistance;
    float depthOfField;  // negative: no depth of field
    float spare;
    float focalAngle;
    float reserved[6];
};
// Twelve vector components, six single fields and six reserved floats make 24 fields, times 4
// bytes is 96. The check catches a field added or dropped but not two of equal size swapped, so
// the order has to be kept by hand; width, for instance, must stay at byte 48.
static_assert(sizeof(RenderCamera) == 96, "the camera record is 24 four-byte fields");

// The base interface takes slots 0 to 3, so GetData is slot 4 and GetIndex slot 11. Height comes
// before width, the reverse of RenderCamera and SetSize.
class IImageWrapper : public pvxcom::IObjectBase {
public:
    virtual void* GetData() = 0;
    virtual std::uint64_t GetHeight() = 0;
    virtual std::uint64_t GetWidth() = 0;
    virtual std::uint64_t GetRowSize() = 0;
    virtual std::uint64_t GetChannels() = 0;
    virtual std::int32_t GetPixelType() = 0;
    virtual void GetUserPointers(void** first, void** second) = 0;
    virtual std::int32_t GetIndex() = 0;
};

// A new operation can only go after SetLayerColor, as slot 44. Inserted or removed anywhere
// earlier, it shifts all later slots, and a caller built against the old order then reaches a
// different function with the wrong arguments.
class IImmersionScene : public pvxcom::IObjectBase {
public:
    virtual std::int32_t SetLayerMesh(int layer, const double* vertices, int vertexCount, const int* triangles,
                                      int triangleCount) = 0;                              // 4
    virtual std::int32_t SetLayerPolyhedron(int layer, const POLYHEDRON* polyhedron) = 0;  // 5
    virtual std::int32_t SetLayerOptics(int layer, double refractiveIndex, double absorption) = 0;
    virtual std::int32_t SetLightIntensity(double intensity) = 0;
    virtual std::int32_t SetInclusionMesh(int index, const double* vertices, int vertexCount, const int* triangles,
                                          int triangleCount) = 0;  // 8
    virtual std::int32_t SetInclusionPolyhedron(int index, const POLYHEDRON* polyhedron) = 0;
    virtual std::int32_t SetInclusionColor(int index, float red, float green, float blue, float alpha) = 0;
    virtual std::int32_t RemoveInclusion(int index) = 0;
    virtual int GetInclusionCount() = 0;  // 12
    virtual std::int32_t RemoveLayer(int layer) = 0;
    virtual int GetLayerCount() = 0;
    virtual void SetOption(unsigned mask, bool enable) = 0;
    virtual std::int32_t GetLayerOptics(int layer, double* refractiveIndex, double* absorption) = 0;  // 16
    virtual void GetLightIntensity(double* intensity) = 0;
    virtual std::int32_t GetCubeOrientation(double* first, double* second, double* third) = 0;
    virtual std::int32_t GetLayerSizeAlongDirection(int layer, const double* direction, double* size) = 0;
    // A void* parameter lets the compiler accept a pointer to any object, so a wrong argument goes
    // unnoticed. Giving it a real type would keep the slot, but each override has to change with
    // it or it no longer overrides.
    virtual std::int32_t CreateAbsorptionNet(void*) = 0;  // 20
    virtual void GetAbsorptionNetParameters(void*) = 0;
    virtual std::int32_t SetAbsorptionMap(void*) = 0;
    virtual std::int32_t GetAbsorptionMap(void*) = 0;
    virtual std::int32_t GetInclusionMesh(int index, double* vertices, int* vertexCount, int* triangles,
                                          int* triangleCount) = 0;  // 24
    virtual std::int32_t SetDiffusorDistance(double) = 0;
    virtual std::int32_t GetLayerMesh(int layer, double* vertices, int* vertexCount, int* triangles,
                                      int* triangleCount) = 0;  // 26
    virtual std::int32_t SetInclusionMarked(int index, bool marked) = 0;
    virtual void SetVoxelMapBasis(void*) = 0;  // 28
    virtual std::int32_t SetAtomicIndicesMap(void*) = 0;
    virtual std::int32_t SetSegmentationMap(void*) = 0;
    virtual std::int32_t SetInclusionColorMap(void*) = 0;
    virtual std::int32_t AddLine(void*) = 0;  // 32
    virtual std::int32_t DeleteLine(int) = 0;
    virtual std::int32_t GetTotalLines(int*) = 0;
    virtual bool GetLine(int, void*) = 0;
    // The overloads rely on declaration order for slots 36 and 37. The Itanium C++ ABI used on
    // Linux keeps that order; Microsoft's compiler groups overloaded virtuals and reverses them.
    virtual std::int32_t AddExtraModel(int index, const POLYHEDRON* model) = 0;  // 36
    virtual std::int32_t AddExtraModel(int index, const double* vertices, int vertexCount) = 0;
    virtual std::int32_t SetExtraModelColor(int, float, float, float, float) = 0;
    virtual std::int32_t SetBackgroundTexture(void*) = 0;
    virtual std::int32_t GetBackgroundTexture(void**) = 0;  // 40
    virtual bool IsOption(unsigned mask) = 0;
    virtual void FixLayer(int layer) = 0;
    virtual std::int32_t SetLayerColor(int layer, float red, float green, float blue, float alpha) = 0;  // 43
};

// Slots 4 to 11 are shared by the three renderer interfaces derived from this one, whose own
// operations start at 12. An operation added here would move all of theirs.
class IImmersionRenderer : public pvxcom::IObjectBase {
public:
    virtual std::int32_t SetScene(IImmersionScene* scene) = 0;                           // 4
    virtual std::int32_t Render(IImageWrapper** image, const RenderCamera* camera) = 0;  // 5
    // The scene has operations of the same names at slots 15 and 41, taking an unsigned mask; here
    // they are 6 and 11. A caller by slot must know which kind of object it holds.
    virtual void SetOption(std::int32_t mask, bool on) = 0;                              // 6
    virtual IImmersionScene* GetScene() = 0;                                             // 7
    virtual std::int32_t Initialize(void* window) = 0;                                   // 8
    virtual std::int32_t SetSize(std::int32_t width, std::int32_t height) = 0;           // 9
    virtual void* GetContext() = 0;                                                      // 10
    virtual bool IsOption(std::int32_t mask) = 0;                                        // 11
};

// With a virtual base, static_cast cannot go from IImmersionRenderer down to this type; it takes a
// dynamic_cast or a QueryInterface. A class that implements several renderer interfaces still has
// a single IImmersionRenderer part.
class IPhotorealisticRenderer : public virtual IImmersionRenderer {
public:
    virtual std::int32_t SetLightSettings(void*) = 0;  // 12
    virtual std::int32_t SetBackground(void*) = 0;
    virtual std::int32_t SetExposure(float) = 0;
    virtual void SetToneMapping(int) = 0;  // 15
    virtual std::int32_t SetSampleCount(int) = 0;
    virtual void ResetAccumulation() = 0;  // 17
    virtual void SetDenoise(bool) = 0;     // 18
    virtual std::int32_t SetEnvironment(void*) = 0;
    virtual std::int32_t SetDispersion(float) = 0;  // 20
};

// Get takes a signed 32-bit index while Size is unsigned 64-bit. On an empty vector Size() - 1
// wraps to the largest 64-bit value, so loops should test index < Size() instead.
template <class T>
class IVectorWrapper : public pvxcom::IObjectBase {
public:
    virtual T Get(std::int32_t index) = 0;
    virtual std::uint64_t Size() = 0;
    virtual void Clear() = 0;
};

class IReprojectionsRenderer : public virtual IImmersionRenderer {
public:
    virtual std::int32_t RenderInclusionMasks(IVectorWrapper<IImageWrapper*>** masks, const RenderCamera* camera,
                                              std::int32_t flags) = 0;  // 12
    virtual std::int32_t RenderLayerMask(IImageWrapper** image, const RenderCamera* camera, std::int32_t layer) = 0;
    virtual std::int32_t GetInclusionsInFocus(std::int32_t count, std::int32_t* inFocus) = 0;
    virtual std::int32_t GetVoxelAtomicInclusionIndex(void*, void*, void*) = 0;  // 15
    virtual void SetReflectionCount(std::int32_t count) = 0;
    virtual std::int32_t GetReflectionCount() = 0;  // 17
};

// Slot 12 is SetVisibilityMap here, SetLightSettings in the photorealistic interface and
// RenderInclusionMasks in the reprojections one. Beyond slot 11 the exact interface has to be
// known before a call.
class IVisibilityBuilder : public virtual IImmersionRenderer {
public:
    virtual std::int32_t SetVisibilityMap(void*) = 0;  // 12
    virtual std::int32_t ApplyFrame(void*) = 0;
    virtual std::int32_t GetVisibilityMap(void*) = 0;
    virtual std::int32_t SetDirectionsMap(void*) = 0;
    virtual std::int32_t GetDirectionsMap(void*) = 0;  // 16
};

class IParameterFitter : public pvxcom::IObjectBase {
public:
    virtual void SetObjectA(pvxcom::IObjectBase* object) = 0;  // 4
    virtual void SetObjectB(pvxcom::IObjectBase* object) = 0;
    // The second argument selects the overload: a pointer to an image vector picks this one at
    // slot 6, any other object pointer the one at slot 7. A bare nullptr there fits both equally
    // and does not compile, so it needs a cast.
    virtual void FitParameters(void* unused, IVectorWrapper<IImageWrapper*>* images, const void* records) = 0;
    virtual void FitParameters(void* unused, void* unused2, const void* record) = 0;  // 7
    virtual void PrepareVolume(void*) = 0;
    virtual void BuildAbsorptionMap(void*) = 0;
    virtual void ModifyAbsorptionMap(void*) = 0;  // 10
    virtual void SetFrameSelectionSequence(void*) = 0;
    virtual void SetFrameSelectionStrategy(void*) = 0;
    virtual void SetFrameUsageCount(void*) = 0;  // 13
};

// CreateScene is slot 4 and CreateVisibilityBuilder slot 8; a further kind of object belongs after
// it.
class IImmersionInterfaceFactory : public pvxcom::IObjectBase {
public:
    virtual std::int32_t CreateScene(IImmersionScene** scene) = 0;
    virtual std::int32_t CreateReprojectionsRenderer(IReprojectionsRenderer** renderer) = 0;
    virtual std::int32_t CreatePhotorealisticRenderer(IPhotorealisticRenderer** renderer) = 0;
    virtual std::int32_t CreateParameterFitter(IParameterFitter** fitter) = 0;
    virtual std::int32_t CreateVisibilityBuilder(IVisibilityBuilder** builder) = 0;
};

namespace lighttracer {
// Identifiers are compared by content, as the factory's QueryInterface does, so each translation
// unit may have its own copy of these constants. Changing one digit makes callers built with the
// old value get null.
constexpr pvxcom::GUID kIID_Factory = {0x81785C38, 0x3A5F, 0x4738, {0xA9, 0x56, 0x02, 0x7E, 0xB0, 0x77, 0x9C, 0xF0}};
constexpr pvxcom::GUID kIID_Scene = {0xD28E8291, 0xFA96, 0x4F74, {0x98, 0x25, 0xCE, 0x85, 0xE7, 0xFD, 0xAB, 0xB3}};
constexpr pvxcom::GUID kIID_Renderer = {0x00B67719, 0xFB24, 0x48DA, {0x96, 0xA6, 0xF6, 0x8A, 0xAE, 0xFF, 0xDB, 0x3A}};
constexpr pvxcom::GUID kIID_Photorealistic = {
    0x4DE3CADB, 0x583F, 0x433B, {0x9A, 0x8A, 0xD7, 0x28, 0x78, 0x83, 0xEA, 0x5D}};
constexpr pvxcom::GUID kIID_Reprojections = {
    0x75B3DB4C, 0x1F94, 0x4DC6, {0x8B, 0xD2, 0xED, 0x37, 0xE9, 0xD4, 0x26, 0x8B}};
constexpr pvxcom::GUID kIID_VisibilityBuilder = {
    0xAC52B4AC, 0x72FF, 0x4972, {0xBC, 0xE6, 0x90, 0xD8, 0xDB, 0x36, 0x65, 0x74}};
constexpr pvxcom::GUID kIID_ParameterFitter = {
    0xD383ACA0, 0x0CD2, 0x45E1, {0xB8, 0x7B, 0xA9, 0xC0, 0x30, 0x00, 0xE7, 0xD9}};
constexpr pvxcom::GUID kIID_Image = {0x42308F03, 0xC58C, 0x45F4, {0x9B, 0xDF, 0x79, 0x6B, 0x5F, 0x87, 0x38, 0x66}};

// Option bits of the reprojections renderer.
constexpr std::int32_t kOptionInclusionContour = 0x8;
// Each option is one separate bit, so masks combine with OR: 0x8 | 0x10 | 0x80 gives 0x98. A new
// option needs a bit that is not among them.
constexpr std::int32_t kOptionInclusionHighlight = 0x10;
constexpr std::int32_t kOptionStoneContour = 0x80;
}  // namespace lighttracer

// The library's answer to whether it suits its caller; it always suits.
enum LibraryCompatibility : int { kLibraryCompatible = 0 };

extern "C" {
// C linkage keeps these names unmangled, so they can be looked up by plain name in the loaded
// library. It also rules out overloads, and a changed parameter list would still link with old
// callers without an error.
void GetImmersionRenderDllVersion(int* major, int* minor);
LibraryCompatibility CheckImmersionLibraryCompatibility();
IImmersionInterfaceFactory* GetImmersionInterfaceFactory();
void Deinitialize();
void OptixMemoryLeaksTest();
}
