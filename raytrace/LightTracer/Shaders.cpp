/*
 * Supplies the GLSL text for a full-screen quad, a ray tracer that fills a colour and an integer
 * mask, and passes that turn such images into a final picture. The tracer, dilate, post-process
 * and layer-mask texts compile only after ShaderLibrary::Preprocess has replaced their "%%" and
 * "@@" markers. The tracer's record macros stand before its "%%BasicFramework%%" line because the
 * spliced code uses them. Built with INCLUSIONS_IN_DOF it only stamps focus states with
 * uPrevDofPassID; a later colour trace with FILTER_INCLUSIONS must use the same number to
 * recognise them. Mask red holds one bit per layer met, green the count of marked inclusions.
 */
#include "Shaders.h"

namespace gem::shaders {

// Passes clip-space corners through unchanged, so the vertices must already lie in -1 to 1; no
// matrix is applied. The halving and shift turn that range into 0 to 1: the corner (-1, 1) gets
// vPixel (0, 1), and on an image 4 pixels wide the first pixel centre, at -0.75, gets 0.125. The
// fragment texts read vPixel under this very name, both as a texture coordinate and, in
// GenerateRay, as the blend weight between the camera's corner rays, where (0, 0) picks uOriginLB
// and uDirectLB. A changed range would therefore shift the rays and the texture lookups together.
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
// ray-triangle test and the traversal of the two-level four-wide hierarchy. Every node
// is one record with its own box; an inner node's children follow one another, so
// the boxes of the children are read where the traversal stands. A top-level leaf
// leads into a mesh's tree, whose offsets the traversal keeps as its subtree record
// while it is inside. The including program declares uInclusionInDOF and
// uPrevDofPassID and defines STACK_SIZE and the record macros first.
const char* const kBasicFramework = R"(
@@define MAXFLOAT 1.0e15@@
@@define FLOATEPS 1.0e-7@@
@@define ZERO vec3(0.0, 0.0, 0.0)@@
@@define UNIT vec3(1.0, 1.0, 1.0)@@
@@define PARAM_U(tuv) ((tuv).y)@@
@@define PARAM_V(tuv) ((tuv).z)@@
@@define PARAM_W(tuv) (1.0 - (tuv).y - (tuv).z)@@

uniform int uWinSizeX;
uniform int uWinSizeY;
uniform vec3 uCameraRight;
uniform float uFocalDist;
uniform float uFocalAngle;
uniform float uCameraDOF;
uniform int uLayerBvhOffset;
uniform int uOtherBvhOffset;
uniform isamplerBuffer uBvhNodeInfoTexture;
uniform samplerBuffer uBvhMinPointTexture;
uniform samplerBuffer uBvhMaxPointTexture;
uniform samplerBuffer uGeometryVertexTexture;
uniform samplerBuffer uGeometryNormalTexture;
uniform isamplerBuffer uGeometryTriangTexture;
uniform samplerBuffer uObjectMaterialTexture;
uniform float uSceneEpsilon = 1.0e-3;

struct SRay {
    vec3 Origin;
    vec3 Direct;
};

// TimeUV: the distance in units of the direction's length and the weights of the
// triangle's second and third vertex; Normal: the geometric normal, not normalised.
struct SIntersect {
    vec3 TimeUV;
    int MeshID;
    vec3 Normal;
};

// Per component 1 / d, its size bounded by 1 / FLOATEPS, so that a ray parallel to
// an axis still measures boxes.
vec3 Inverse(in vec3 direction)
{
    vec3 inverse = 1.0 / max(abs(direction), vec3(FLOATEPS));
    return mix(inverse, -inverse, lessThan(direction, ZERO));
}

vec3 IntersectTriangle(in SRay ray, in vec3 p0, in vec3 p1, in vec3 p2, out vec3 normal)
{
    vec3 toTriangle = p0 - ray.Origin;
    vec3 e0 = p1 - p0;
    vec3 e1 = p0 - p2;
    normal = cross(e1, e0);
    vec3 q = cross(ray.Direct, toTriangle);
    vec3 tuv = vec3(dot(normal, toTriangle), dot(q, e1), dot(q, e0)) * (1.0 / dot(normal, ray.Direct));
    if (any(lessThan(tuv, ZERO)) || tuv.y + tuv.z > 1.0)
        tuv.x = MAXFLOAT;
    return tuv;
}

// One entry per inner node with children still to visit: the node's first child in
// bits 0 to 25 and a queue of three child slots in bits 26 to 31, which ends where
// two neighbouring slots are equal.
int Stack[STACK_SIZE];
int Height;

void push(in int entry)
{
    if (Height < STACK_SIZE)
        Stack[Height++] = entry;
}

int pop()
{
    int entry = Stack[Height - 1];
    int first = entry & 0x03FFFFFF;
    int slot = (entry >> 26) & 3;
    int next = (entry >> 28) & 3;
    int last = (entry >> 30) & 3;
    if (next == slot)
        --Height;
    else
        Stack[Height - 1] = first | (next << 26) | (last << 28) | (last << 30);
    return first + slot;
}

int getMeshIndex(in int leaf) { return (leaf & 0xFFFFFF) - 1; }

// Triangle t of the mesh the subtree names, against the ray: its corners counted
// from the first vertex of all meshes and its mesh id, and the hit.
vec3 HitTriangle(in SRay ray, in ivec4 subtree, in int t, out ivec4 triangle, out vec3 normal)
{
    triangle = texelFetch(uGeometryTriangTexture, t + subtree.TRG_OFFSET);
    triangle.xyz += ivec3(subtree.VRT_OFFSET);
    return IntersectTriangle(ray, texelFetch(uGeometryVertexTexture, triangle.x).xyz,
                             texelFetch(uGeometryVertexTexture, triangle.y).xyz,
                             texelFetch(uGeometryVertexTexture, triangle.z).xyz, normal);
}

// When the ray enters the box of a node, or MAXFLOAT when it misses it, leaves it
// behind the origin or enters it beyond the limit.
float EnterBox(in int node, in vec3 inverse, in vec3 scaledOrigin, in float limit)
{
    vec3 lo = texelFetch(uBvhMinPointTexture, node).xyz * inverse - scaledOrigin;
    vec3 hi = texelFetch(uBvhMaxPointTexture, node).xyz * inverse - scaledOrigin;
    vec3 near = min(lo, hi);
    vec3 far = max(lo, hi);
    float enter = max(max(near.x, near.y), near.z);
    float leave = min(min(far.x, far.y), far.z);
    return enter <= leave && enter <= limit && leave >= 0.0 ? enter : MAXFLOAT;
}

// At an inner node (0, first, children - 1, level): goes on to the nearest child the
// ray meets and keeps the others, nearest first, in one stack entry. False when the
// ray meets none.
bool EnterChildren(in ivec4 info, in ivec4 subtree, in vec3 inverse, in vec3 scaledOrigin, in float limit,
                   inout int node)
{
    int first = info.y + subtree.BVH_OFFSET;
    int last = info.z;
    vec4 times = vec4(EnterBox(first, inverse, scaledOrigin, limit), EnterBox(first + 1, inverse, scaledOrigin, limit),
                      last > 1 ? EnterBox(first + 2, inverse, scaledOrigin, limit) : MAXFLOAT,
                      last > 2 ? EnterBox(first + 3, inverse, scaledOrigin, limit) : MAXFLOAT);
    ivec4 slots = ivec4(0, 1, 2, 3);
    if (times.y < times.x) {
        times.xy = times.yx;
        slots.xy = slots.yx;
    }
    if (times.w < times.z) {
        times.zw = times.wz;
        slots.zw = slots.wz;
    }
    if (times.z < times.x) {
        times.xz = times.zx;
        slots.xz = slots.zx;
    }
    if (times.w < times.y) {
        times.yw = times.wy;
        slots.yw = slots.wy;
    }
    if (times.z < times.y) {
        times.yz = times.zy;
        slots.yz = slots.zy;
    }
    if (times.x == MAXFLOAT)
        return false;
    if (times.y != MAXFLOAT) {
        int third = times.z != MAXFLOAT ? slots.z : slots.y;
        int fourth = times.w != MAXFLOAT ? slots.w : slots.z;
        push(first | (slots.y << 26) | (third << 28) | (fourth << 30));
    }
    node = first + slots.x;
    return true;
}

// After a leaf, or an inner node the ray misses: the next node from the stack, leaving
// the mesh's tree when its entries are all taken. False at the end of the traversal.
bool LeaveNode(inout int node, inout int meshHeight, inout ivec4 subtree)
{
    if (Height == meshHeight) {
        meshHeight = -1;
        subtree = EMPTY_ROOT;
    }
    if (Height == 0)
        return false;
    node = pop();
    return true;
}

// The nearest stone-layer triangle: its three vertex indices and the mesh's position,
// or INALID_HIT; hit receives its distance, weights, mesh id and normal.
ivec4 LayerNearestHit(in SRay ray, in vec3 inverse, inout SIntersect hit)
{
    ivec4 result = INALID_HIT;
    int node = uLayerBvhOffset;
    if (node < 0)
        return result;
    Height = 0;
    int meshHeight = -1;
    ivec4 subtree = EMPTY_ROOT;
    vec3 scaledOrigin = ray.Origin * inverse;
    while (true) {
        ivec4 info = texelFetch(uBvhNodeInfoTexture, node);
        if (info.x == 0) {
            if (EnterChildren(info, subtree, inverse, scaledOrigin, hit.TimeUV.x, node))
                continue;
        } else if (info.x < 0) {
            for (int t = info.y; t <= info.z; ++t) {
                ivec4 triangle;
                vec3 normal;
                vec3 tuv = HitTriangle(ray, subtree, t, triangle, normal);
                if (tuv.x < hit.TimeUV.x) {
                    result = ivec4(triangle.xyz, subtree.MAT_OFFSET);
                    hit = SIntersect(tuv, triangle.w, normal);
                }
            }
        } else {
            subtree = ivec4(getMeshIndex(info.x), info.yzw);
            node = info.y;
            meshHeight = Height;
            continue;
        }
        if (!LeaveNode(node, meshHeight, subtree))
            break;
    }
    return result;
}

vec4 Material(in int mesh, in int texel) { return texelFetch(uObjectMaterialTexture, 2 * mesh + texel); }

// Whether the last depth-of-field pass found inclusion k (mesh id -(k + 1)) in the
// state 0 (in focus), 1 (nearer) or 2 (farther than the focal band).
bool getStateDOF(in int meshID, in int state) { return imageLoad(uInclusionInDOF, 3 * (-meshID - 1) + state).x == uPrevDofPassID; }

void setStateDOF(in int meshID, in int state) { imageStore(uInclusionInDOF, 3 * (-meshID - 1) + state, ivec4(uPrevDofPassID)); }

// An inclusion seen after one, two, three or four reflections inside the stone is drawn
// in the colour of that count, so that the user tells its reflections from the inclusion.
const vec3 ReflectionColors[4] = vec3[4](vec3(1.0, 1.0, 0.0), vec3(1.0, 0.0, 0.0), vec3(1.0, 0.0, 1.0), UNIT);

// Inclusions met up to maxDistance. The depth-of-field prepass marks, for every triangle
// met, where its inclusion lies against the focal band. The colour trace composites each
// inclusion once, at the first of its triangles that the walk meets, and then leaves its
// tree; with FILTER_INCLUSIONS only inclusions found in focus, or found both nearer and
// farther, count. The colour is not weighted by its alpha: an inclusion takes the share
// of its opacity in the alpha it brings the pixel to. Marked inclusions count in mask.y.
@@ifdef INCLUSIONS_IN_DOF@@
void InclusionsAnyHit(in SRay ray, in vec3 inverse, in float maxDistance, in float opticalDepth, in float refractiveIndex)
@@else@@
void InclusionsAnyHit(in SRay ray, in vec3 inverse, in float maxDistance, in int reflectionCount, inout vec4 color,
                      inout ivec4 mask)
@@endif@@
{
    int node = uOtherBvhOffset;
    if (node < 0)
        return;
    Height = 0;
    int meshHeight = -1;
    ivec4 subtree = EMPTY_ROOT;
    vec3 scaledOrigin = ray.Origin * inverse;
    while (true) {
        ivec4 info = texelFetch(uBvhNodeInfoTexture, node);
        if (info.x == 0) {
            if (EnterChildren(info, subtree, inverse, scaledOrigin, maxDistance, node))
                continue;
        } else if (info.x < 0) {
            for (int t = info.y; t <= info.z; ++t) {
                ivec4 triangle;
                vec3 normal;
                float distance = HitTriangle(ray, subtree, t, triangle, normal).x;
                @@ifdef INCLUSIONS_IN_DOF@@
                if (distance <= maxDistance) {
                    float depth = opticalDepth + distance * refractiveIndex;
                    setStateDOF(triangle.w, abs(depth - uFocalDist) < uCameraDOF / refractiveIndex
                                                ? 0
                                                : (depth < uFocalDist ? 1 : 2));
                }
                @@else@@
                @@ifdef FILTER_INCLUSIONS@@
                if (!getStateDOF(triangle.w, 0) && !(getStateDOF(triangle.w, 1) && getStateDOF(triangle.w, 2)))
                    distance = MAXFLOAT;
                @@endif@@
                if (distance <= maxDistance) {
                    vec4 inclusion = Material(subtree.MAT_OFFSET, 0);
                    float alpha = inclusion.a;
                    float newAlpha = (color.a - 1.0) * (1.0 - alpha) + 1.0;
                    if (newAlpha > 0.0)
                        alpha /= newAlpha;
                    mask.y += int(Material(subtree.MAT_OFFSET, 1).x);
                    vec3 shade = reflectionCount >= 1 && reflectionCount <= 4 ? ReflectionColors[reflectionCount - 1]
                                                                              : inclusion.rgb;
                    color = vec4(mix(color.rgb, shade, alpha), newAlpha);
                    Height = meshHeight;
                    break;
                }
                @@endif@@
            }
        } else {
            subtree = ivec4(getMeshIndex(info.x), info.yzw);
            node = info.y;
            meshHeight = Height;
            continue;
        }
        if (!LeaveNode(node, meshHeight, subtree))
            break;
    }
}

// The hit triangle's normal, normalised: the geometric one, or with SMOOTH_NORMALS
// the blend of its vertex normals by the hit's weights.
vec3 HitNormal(in ivec4 triangle, in SIntersect hit)
{
    @@ifdef SMOOTH_NORMALS@@
    return normalize(PARAM_W(hit.TimeUV) * texelFetch(uGeometryNormalTexture, triangle.x).xyz +
                     PARAM_U(hit.TimeUV) * texelFetch(uGeometryNormalTexture, triangle.y).xyz +
                     PARAM_V(hit.TimeUV) * texelFetch(uGeometryNormalTexture, triangle.z).xyz);
    @@else@@
    return normalize(hit.Normal);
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
@@define EMPTY_ROOT ivec4(0)@@
@@define INALID_HIT ivec4(-1)@@
@@define MAT_OFFSET x@@
@@define BVH_OFFSET y@@
@@define VRT_OFFSET z@@
@@define TRG_OFFSET w@@
@@define ABS_IOR x@@
@@define REL_IOR y@@
@@define INT_ABSORP z@@
@@define EXT_ABSORP w@@
@@define RAY_START_OFFSET 0.2@@
@@define RAY_FINAL_OFFSET 0.4@@
@@define MAX_BOUNCES 20@@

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

vec4 Trace(in SRay ray, in vec2 pixel, inout ivec4 mask)
{
    vec4 result = vec4(0.0);
    int reflections = 0;
    float opticalDepth = tan(uFocalAngle) * length(uCameraRight) * (pixel.x * 2.0 - 1.0);
    float index = 1.0;
    for (int bounce = 0; bounce < MAX_BOUNCES; ++bounce) {
        vec3 inverse = Inverse(ray.Direct);
        SIntersect hit = SIntersect(vec3(MAXFLOAT, 0.0, 0.0), 0, ZERO);
        ivec4 triangle = LayerNearestHit(ray, inverse, hit);
        if (triangle.x < 0)
            break;
        vec4 material = Material(triangle.w, 0);
        mask.x |= 1 << hit.MeshID;
        vec3 normal = HitNormal(triangle, hit);
        float c = dot(normal, ray.Direct);
        float eta = c > 0.0 ? material.REL_IOR : 1.0 / material.REL_IOR;
        vec3 transmitted = refract(ray.Direct, c > 0.0 ? -normal : normal, eta);
        bool refracted = transmitted != ZERO;
        if (c < 0.0) {
            if (!refracted)
                break;
        } else if (hit.MeshID == uStoneLayer) {
            SRay inside = SRay(ray.Origin - ray.Direct * RAY_START_OFFSET, ray.Direct);
@@ifdef INCLUSIONS_IN_DOF@@
            InclusionsAnyHit(inside, inverse, hit.TimeUV.x + RAY_FINAL_OFFSET, opticalDepth - RAY_START_OFFSET * index,
                             index);
@@else@@
            InclusionsAnyHit(inside, inverse, hit.TimeUV.x + RAY_FINAL_OFFSET, reflections, result, mask);
@@endif@@
@@ifdef FORCE_REFLECT@@
            refracted = false;
@@endif@@
            if (!refracted && reflections++ >= uNbReflects)
                break;
        } else {
            break;
        }
        opticalDepth += hit.TimeUV.x * index;
        if (refracted)
            index *= eta;
        ray.Origin += ray.Direct * hit.TimeUV.x;
        ray.Direct = refracted ? transmitted : ray.Direct - 2.0 * c * normal;
        ray.Origin += ray.Direct * uSceneEpsilon;
    }
    return result;
}

SRay GenerateRay(in vec2 pixel)
{
    vec3 p0 = mix(uOriginLB, uOriginRB, pixel.x);
    vec3 p1 = mix(uOriginLT, uOriginRT, pixel.x);
    vec3 d0 = mix(uDirectLB, uDirectRB, pixel.x);
    vec3 d1 = mix(uDirectLT, uDirectRT, pixel.x);
    return SRay(mix(p0, p1, pixel.y), normalize(mix(d0, d1, pixel.y)));
}

void main()
{
    ivec4 mask = ivec4(0);
    vec4 color = Trace(GenerateRay(vPixel), vPixel, mask);
@@ifdef INCLUSIONS_IN_DOF@@
    outLayer = ivec4(0);
@@else@@
    outColor = color;
    outLayer = mask;
@@endif@@
}
)";

// A pixel is 1 when it or a pixel within sqrt(20) pixels saw a marked inclusion.
const char* const kDilateFragment = R"(
@@define ZERO vec3(0.0, 0.0, 0.0)@@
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

// Copies the traced colour and, by variant, draws outlines one pixel wide on the inner side of an
// edge. INCL_CONTOUR compares with exact black: a coloured pixel with a black neighbour left,
// right, above or below keeps its colour and gets alpha 1. INCL_HIGHLIGHT does the same on the
// dilated mask but paints opaque magenta; in a row 0 1 1 1 0 the outer two ones are painted, the
// middle one only if a vertical neighbour is 0. It runs last, so it wins where both apply. With
// neither define the colour passes unchanged. ZERO is defined here because BasicFramework is not
// spliced in.
const char* const kPostProcessFragment = R"(
@@define ZERO vec3(0.0, 0.0, 0.0)@@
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
@@ifdef INCL_CONTOUR@@
    if (outColor.rgb != ZERO &&
        (texture(uRgbaTexture, vPixel + dx).rgb == ZERO || texture(uRgbaTexture, vPixel - dx).rgb == ZERO ||
         texture(uRgbaTexture, vPixel + dy).rgb == ZERO || texture(uRgbaTexture, vPixel - dy).rgb == ZERO))
        outColor.w = 1.0;
@@endif@@
@@ifdef INCL_HIGHLIGHT@@
    if (texture(uDilateTexture, vPixel).r != 0 &&
        (texture(uDilateTexture, vPixel + dx).r == 0 || texture(uDilateTexture, vPixel - dx).r == 0 ||
         texture(uDilateTexture, vPixel + dy).r == 0 || texture(uDilateTexture, vPixel - dy).r == 0))
        outColor = vec4(1.0, 0.0, 1.0, 1.0);
@@endif@@
}
)";

// Paints the pixels whose path met one layer. The tracer sets bit MeshID in mask red, so
// uLayerIndex must be that mesh id: red 6 holds layers 1 and 2, and index 1 tests 6 & 2 = 2, a
// hit. For a contour the pixel's value is masked again with 1 or 0 shifted to the same bit: at an
// edge 2 & 2 stays 2, inside 2 & 0 gives 0. The result is compared with 0, not with 1, since the
// bit keeps its place. The colour leaves with red and blue exchanged; pixels outside are fully
// transparent.
const char* const kLayerMaskFragment = R"(
@@define ZERO vec3(0.0, 0.0, 0.0)@@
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

// Shows vPixel itself as a colour: red grows from left to right and green from bottom to top, so
// the centre is (0.5, 0.5, 0, 1) and the lower left corner is close to black. It reads no texture
// and no uniform and holds no markers, so its output depends on the quad alone and can show
// whether the quad covers the target and which way up it lies.
const char* const kGradientFragment = R"(
in vec2 vPixel;
out vec4 outColor;
void main() { outColor = vec4(vPixel.x, vPixel.y, 0.0, 1.0); }
)";

}  // namespace gem::shaders
