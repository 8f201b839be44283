#include "Shaders.h"

namespace gem::shaders {

const char* const kQuadVertex = R"(
in vec4 position;
out vec2 vPixel;
void main()
{
    vPixel = position.xy * 0.5 + 0.5;
    gl_Position = position;
}
)";

// The common ray-tracing code: the scene buffers and the camera, the hit record, the
// ray-triangle test and the traversal of the two-level four-wide hierarchy. Node n has
// four slots 4n .. 4n+3 in the node-info, lower-corner and upper-corner buffers; a
// top-level slot leads into a mesh's own tree. The including program declares
// uStoneLayer, uInclusionInDOF and uPrevDofPassID and defines STACK_SIZE first.
const char* const kBasicFramework = R"(
#define EMPTY_CHILD (-2)
#define LEAF_CHILD (-1)
#define MESH_CHILD (-3)

uniform isamplerBuffer uBvhNodeInfoTexture;
uniform samplerBuffer uBvhMinPointTexture;
uniform samplerBuffer uBvhMaxPointTexture;
uniform samplerBuffer uGeometryVertexTexture;
uniform samplerBuffer uGeometryNormalTexture;
uniform isamplerBuffer uGeometryTriangTexture;
uniform samplerBuffer uObjectMaterialTexture;
uniform int uLayerBvhOffset;
uniform int uOtherBvhOffset;
uniform float uSceneEpsilon = 1e-4;
uniform vec3 uCameraRight;
uniform float uFocalDist;
uniform float uFocalAngle;
uniform float uCameraDOF;

struct Hit {
    float t;
    float u;
    float v;
    int triangle;
};

bool IntersectTriangle(vec3 origin, vec3 direction, int triangle, float tMin, inout Hit hit)
{
    ivec4 corners = texelFetch(uGeometryTriangTexture, triangle);
    vec3 a = texelFetch(uGeometryVertexTexture, corners.x).xyz;
    vec3 e1 = texelFetch(uGeometryVertexTexture, corners.y).xyz - a;
    vec3 e2 = texelFetch(uGeometryVertexTexture, corners.z).xyz - a;
    vec3 p = cross(direction, e2);
    float det = dot(e1, p);
    if (abs(det) < 1e-12)
        return false;
    float inv = 1.0 / det;
    vec3 s = origin - a;
    float u = dot(s, p) * inv;
    if (u < 0.0 || u > 1.0)
        return false;
    vec3 q = cross(s, e1);
    float v = dot(direction, q) * inv;
    if (v < 0.0 || u + v > 1.0)
        return false;
    float t = dot(e2, q) * inv;
    if (t <= tMin || t >= hit.t)
        return false;
    hit = Hit(t, u, v, triangle);
    return true;
}

bool HitsBox(vec3 origin, vec3 inverse, int slot, float tMax)
{
    vec3 lo = (texelFetch(uBvhMinPointTexture, slot).xyz - origin) * inverse;
    vec3 hi = (texelFetch(uBvhMaxPointTexture, slot).xyz - origin) * inverse;
    vec3 near = min(lo, hi);
    vec3 far = max(lo, hi);
    float enter = max(max(near.x, near.y), max(near.z, 0.0));
    float leave = min(min(far.x, far.y), min(far.z, tMax));
    return enter <= leave;
}

vec3 Inverse(vec3 direction)
{
    vec3 safe = mix(direction, vec3(1e-20), equal(direction, vec3(0.0)));
    return 1.0 / safe;
}

// The node a slot leads to: an inner node of the same tree, or the root of a mesh's
// tree below a top-level slot; -1 for a triangle leaf or an empty slot.
int ChildNode(ivec4 info)
{
    return info.x >= 0 ? info.x : (info.x == MESH_CHILD ? info.y : -1);
}

Hit NearestHit(int root, vec3 origin, vec3 direction, float tMax)
{
    Hit hit = Hit(tMax, 0.0, 0.0, -1);
    if (root < 0)
        return hit;
    vec3 inverse = Inverse(direction);
    int stack[STACK_SIZE];
    int top = 0;
    stack[top++] = root;
    while (top > 0) {
        int node = stack[--top];
        for (int k = 0; k < 4; ++k) {
            int slot = 4 * node + k;
            ivec4 info = texelFetch(uBvhNodeInfoTexture, slot);
            if (info.x == EMPTY_CHILD || !HitsBox(origin, inverse, slot, hit.t))
                continue;
            int child = ChildNode(info);
            if (child >= 0) {
                if (top < STACK_SIZE)
                    stack[top++] = child;
            } else {
                for (int t = info.y; t < info.y + info.z; ++t)
                    IntersectTriangle(origin, direction, t, 0.0, hit);
            }
        }
    }
    return hit;
}

vec4 Material(int slot, int texel) { return texelFetch(uObjectMaterialTexture, 2 * slot + texel); }

bool InFocus(int inclusion)
{
    int pass = uPrevDofPassID;
    return imageLoad(uInclusionInDOF, 3 * inclusion).x == pass ||
           (imageLoad(uInclusionInDOF, 3 * inclusion + 1).x == pass &&
            imageLoad(uInclusionInDOF, 3 * inclusion + 2).x == pass);
}

// Composites every inclusion triangle met between the origin and tMax (with
// FILTER_INCLUSIONS only those of inclusions in focus); in the depth-of-field
// prepass marks instead where each inclusion met lies against the focal band.
void InclusionsAnyHit(vec3 origin, vec3 direction, float tMax, float opticalDepth, float index, inout vec4 result,
                      inout ivec4 mask)
{
    if (uOtherBvhOffset < 0)
        return;
    vec3 inverse = Inverse(direction);
    int stack[STACK_SIZE];
    int top = 0;
    stack[top++] = uOtherBvhOffset;
    while (top > 0) {
        int node = stack[--top];
        for (int k = 0; k < 4; ++k) {
            int slot = 4 * node + k;
            ivec4 info = texelFetch(uBvhNodeInfoTexture, slot);
            if (info.x == EMPTY_CHILD || !HitsBox(origin, inverse, slot, tMax))
                continue;
            int child = ChildNode(info);
            if (child >= 0) {
                if (top < STACK_SIZE)
                    stack[top++] = child;
                continue;
            }
            for (int t = info.y; t < info.y + info.z; ++t) {
                Hit hit = Hit(tMax, 0.0, 0.0, -1);
                if (!IntersectTriangle(origin, direction, t, 0.0, hit))
                    continue;
                int id = texelFetch(uGeometryTriangTexture, t).w;
                @@ifdef INCLUSIONS_IN_DOF@@
                float depth = opticalDepth + hit.t * index;
                int state = abs(depth - uFocalDist) < uCameraDOF / index ? 0 : (depth < uFocalDist ? 1 : 2);
                imageStore(uInclusionInDOF, 3 * (-id - 1) + state, ivec4(uPrevDofPassID));
                continue;
                @@endif@@
                @@ifdef FILTER_INCLUSIONS@@
                if (!InFocus(-id - 1))
                    continue;
                @@endif@@
                int slotOfMesh = uStoneLayer - id;
                vec4 color = Material(slotOfMesh, 0);
                result.rgb += (1.0 - result.a) * color.a * color.rgb;
                result.a += (1.0 - result.a) * color.a;
                if (Material(slotOfMesh, 1).x != 0.0)
                    mask.y += 1;
            }
        }
    }
}

vec3 Normal(Hit hit)
{
    ivec4 corners = texelFetch(uGeometryTriangTexture, hit.triangle);
    @@ifdef SMOOTH_NORMALS@@
    vec3 n = (1.0 - hit.u - hit.v) * texelFetch(uGeometryNormalTexture, corners.x).xyz +
             hit.u * texelFetch(uGeometryNormalTexture, corners.y).xyz +
             hit.v * texelFetch(uGeometryNormalTexture, corners.z).xyz;
    return normalize(n);
    @@else@@
    vec3 a = texelFetch(uGeometryVertexTexture, corners.x).xyz;
    vec3 b = texelFetch(uGeometryVertexTexture, corners.y).xyz;
    vec3 c = texelFetch(uGeometryVertexTexture, corners.z).xyz;
    return normalize(cross(b - a, c - a));
    @@endif@@
}
)";

// Fresnel reflectance of a dielectric boundary, for programs that weigh reflection
// against refraction.
const char* const kExtraFramework = R"(
float fresnelDielectric(float cosI, float cosT, float etaI, float etaT)
{
    float parallel = (etaT * cosI - etaI * cosT) / (etaT * cosI + etaI * cosT);
    float perpendicular = (etaI * cosI - etaT * cosT) / (etaI * cosI + etaT * cosT);
    return (parallel * parallel + perpendicular * perpendicular) * 0.5;
}

float fresnelDielectric(float cosI, float ior)
{
    float etaI = cosI > 0.0 ? 1.0 : ior;
    float etaT = cosI > 0.0 ? ior : 1.0;
    float sinT2 = etaI * etaI / (etaT * etaT) * (1.0 - cosI * cosI);
    if (sinT2 < 1.0)
        return fresnelDielectric(abs(cosI), sqrt(1.0 - sinT2), etaI, etaT);
    return 1.0;
}
)";

// Traces refraction through the stone's layers and composites the inclusions that a
// ray passes inside the outer layer.
const char* const kTracerFragment = R"(
#define RAY_START_OFFSET 0.2
#define RAY_FINAL_OFFSET 0.4
#define MAX_BOUNCES 20

in vec2 vPixel;
layout(location = 0) out vec4 outColor;
layout(location = 1) out ivec4 outLayer;

uniform vec3 uOriginLB, uOriginRB, uOriginLT, uOriginRT;
uniform vec3 uDirectLB, uDirectRB, uDirectLT, uDirectRT;
uniform int uStoneLayer = 1;
uniform int uNbReflects = 0;
// Per inclusion k, elements 3k + state (0 in focus, 1 nearer, 2 farther than the focal
// band) hold the number of the depth-of-field pass that last found it so.
layout(r32i) coherent restrict uniform iimageBuffer uInclusionInDOF;
uniform int uPrevDofPassID = 1;

%%BasicFramework%%

vec4 Trace(vec3 origin, vec3 direction, vec2 pixel, inout ivec4 mask)
{
    vec4 result = vec4(0.0);
    int reflections = 0;
    float opticalDepth = tan(uFocalAngle) * length(uCameraRight) * (pixel.x * 2.0 - 1.0);
    float index = 1.0;
    for (int bounce = 0; bounce < MAX_BOUNCES; ++bounce) {
        Hit hit = NearestHit(uLayerBvhOffset, origin, direction, 1e30);
        if (hit.triangle < 0)
            break;
        int id = texelFetch(uGeometryTriangTexture, hit.triangle).w;
        vec4 material = Material(id, 0);
        mask.x |= 1 << id;
        vec3 normal = Normal(hit);
        float c = dot(normal, direction);
        float eta = c > 0.0 ? material.y : 1.0 / material.y;
        vec3 transmitted = refract(direction, c > 0.0 ? -normal : normal, eta);
        bool refracted = transmitted != vec3(0.0);
        if (c < 0.0) {
            if (!refracted)
                break;
        } else if (id == uStoneLayer) {
            InclusionsAnyHit(origin - direction * RAY_START_OFFSET, direction, hit.t + RAY_FINAL_OFFSET,
                             opticalDepth - RAY_START_OFFSET * index, index, result, mask);
#ifdef FORCE_REFLECT
            refracted = false;
#endif
            if (!refracted && reflections++ >= uNbReflects)
                break;
        } else {
            break;
        }
        opticalDepth += hit.t * index;
        if (refracted)
            index *= eta;
        origin += direction * hit.t;
        direction = refracted ? transmitted : direction - 2.0 * c * normal;
        origin += direction * uSceneEpsilon;
    }
    return result;
}

void main()
{
    vec3 p0 = mix(uOriginLB, uOriginRB, vPixel.x);
    vec3 p1 = mix(uOriginLT, uOriginRT, vPixel.x);
    vec3 d0 = mix(uDirectLB, uDirectRB, vPixel.x);
    vec3 d1 = mix(uDirectLT, uDirectRT, vPixel.x);
    ivec4 mask = ivec4(0);
    vec4 color = Trace(mix(p0, p1, vPixel.y), normalize(mix(d0, d1, vPixel.y)), vPixel, mask);
#ifdef INCLUSIONS_IN_DOF
    outLayer = ivec4(0);
#else
    outColor = color;
    outLayer = mask;
#endif
}
)";

// A pixel is 1 when it or a pixel within sqrt(20) pixels saw a marked inclusion.
const char* const kDilateFragment = R"(
in vec2 vPixel;
out ivec4 outMask;
uniform int uWinSizeX;
uniform int uWinSizeY;
uniform isampler2D uMaskTexture;
void main()
{
    int value = texture(uMaskTexture, vPixel).g;
    for (int dy = -4; dy <= 4 && value == 0; ++dy)
        for (int dx = -4; dx <= 4; ++dx)
            if (dx * dx + dy * dy <= 20)
                value += texture(uMaskTexture, vPixel + vec2(float(dx) / float(uWinSizeX), float(dy) / float(uWinSizeY))).g;
    outMask = ivec4(min(value, 1));
}
)";

const char* const kPostProcessFragment = R"(
#define ZERO vec3(0.0, 0.0, 0.0)
in vec2 vPixel;
out vec4 outColor;
uniform int uWinSizeX;
uniform int uWinSizeY;
uniform sampler2D uRgbaTexture;
uniform isampler2D uMaskTexture;
uniform isampler2D uDilateTexture;
void main()
{
    vec2 dx = vec2(1.0 / float(uWinSizeX), 0.0);
    vec2 dy = vec2(0.0, 1.0 / float(uWinSizeY));
    outColor = texture(uRgbaTexture, vPixel);
#ifdef INCL_CONTOUR
    if (outColor.rgb != ZERO &&
        (texture(uRgbaTexture, vPixel + dx).rgb == ZERO || texture(uRgbaTexture, vPixel - dx).rgb == ZERO ||
         texture(uRgbaTexture, vPixel + dy).rgb == ZERO || texture(uRgbaTexture, vPixel - dy).rgb == ZERO))
        outColor.w = 1.0;
#endif
#ifdef INCL_HIGHLIGHT
    if (texture(uDilateTexture, vPixel).r != 0 &&
        (texture(uDilateTexture, vPixel + dx).r == 0 || texture(uDilateTexture, vPixel - dx).r == 0 ||
         texture(uDilateTexture, vPixel + dy).r == 0 || texture(uDilateTexture, vPixel - dy).r == 0))
        outColor = vec4(1.0, 0.0, 1.0, 1.0);
#endif
}
)";

const char* const kLayerMaskFragment = R"(
in vec2 vPixel;
out vec4 outMask;
uniform int uWinSizeX;
uniform int uWinSizeY;
uniform int uLayerIndex = 1;
uniform int uGetContour = 0;
uniform isampler2D uMaskTexture;
uniform vec4 uStoneColor;
int Mask(vec2 at) { return texture(uMaskTexture, at).r & (1 << uLayerIndex); }
void main()
{
    int value = Mask(vPixel);
    if (uGetContour != 0) {
        vec2 dx = vec2(1.0 / float(uWinSizeX), 0.0);
        vec2 dy = vec2(0.0, 1.0 / float(uWinSizeY));
        bool edge = Mask(vPixel + dx) == 0 || Mask(vPixel - dx) == 0 || Mask(vPixel + dy) == 0 || Mask(vPixel - dy) == 0;
        value &= (edge ? 1 : 0) << uLayerIndex;
    }
    outMask = value != 0 ? uStoneColor.bgra : vec4(0.0);
}
)";

const char* const kGradientFragment = R"(
in vec2 vPixel;
out vec4 outColor;
void main() { outColor = vec4(vPixel.x, vPixel.y, 0.0, 1.0); }
)";

}  // namespace gem::shaders
