/*
 * Traces a test scene on the CPU with Embree, one path per pixel, to give a picture that a
 * renderer's image can be checked against. The constructor puts layers and inclusions into two
 * separate Embree scenes, so that a path can follow the layers' surfaces and collect the
 * inclusions between them on its own terms. Render sends parallel rays through Trace and marks the
 * pixels whose result hangs on a triangle's edge. Mismatches leaves those out, since rounding
 * alone may decide them, and compares the rest within a small tolerance.
 */
#include "ReferenceTracer.h"

#include <embree3/rtcore.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace gem::reference {
namespace {

using Vec = std::array<float, 3>;

Vec Add(Vec a, Vec b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
Vec Sub(Vec a, Vec b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec Scale(Vec a, float s) { return {a[0] * s, a[1] * s, a[2] * s}; }
float Dot(Vec a, Vec b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec Cross(Vec a, Vec b) { return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]}; }
Vec Normalize(Vec a) { return Scale(a, 1.0f / std::sqrt(Dot(a, a))); }

// Snell's law in GLSL's form: zero when the ray is totally reflected.
Vec Refract(Vec incident, Vec normal, float eta)
{
    const float cosine = Dot(normal, incident);
    // The normal must point against the ray, so the cosine is negative or zero. Leaving an index
    // of 2.419 for air with a cosine of -0.9, k is 1 - 5.85 * 0.19, about -0.11: total reflection.
    // At -1, k is 1 and the ray goes straight on.
    const float k = 1.0f - eta * eta * (1.0f - cosine * cosine);
    if (k < 0.0f)
        return {0, 0, 0};
    return Sub(Scale(incident, eta), Scale(normal, eta * cosine + std::sqrt(k)));
}

// A barycentric weight, so a share of the triangle's height and not a distance.
constexpr float kEdgeMargin = 0.02f;
constexpr float kStartOffset = 0.2f;
constexpr float kFinalOffset = 0.4f;
constexpr int kMaxBounces = 20;
constexpr float kGrazeShift = 1e-3f;  // world units; a pixel of the tests spans about 0.2

// Over what the pixel holds, which is not weighted by its alpha: the inclusion takes the
// share of its opacity in the new alpha; after one to four reflections it shows the
// colour of the reflection count instead of its own.
void Composite(std::array<float, 4>& pixel, const std::array<float, 4>& inclusion, int reflections)
{
    static const Vec kReflectionColours[4] = {{1, 1, 0}, {1, 0, 0}, {1, 0, 1}, {1, 1, 1}};
    // Over an empty pixel the share is 1 and the inclusion's colour is taken whole. An opacity of
    // 0.5 over an alpha of 0.5 gives 0.75 and a share of two thirds.
    const float alpha = 1.0f - (1.0f - pixel[3]) * (1.0f - inclusion[3]);
    // Avoids 0 / 0 when both are fully transparent; the share is then 0 and the colour stays.
    const float share = alpha > 0.0f ? inclusion[3] / alpha : inclusion[3];
    const Vec colour = reflections >= 1 && reflections <= 4 ? kReflectionColours[reflections - 1]
                                                            : Vec{inclusion[0], inclusion[1], inclusion[2]};
    for (int c = 0; c < 3; ++c)
        pixel[c] += (colour[c] - pixel[c]) * share;
    pixel[3] = alpha;
}

RTCScene MakeScene(RTCDevice device, const std::vector<samples::TriangleMesh>& meshes)
{
    RTCScene scene = rtcNewScene(device);
    for (unsigned id = 0; id < meshes.size(); ++id) {
        const auto& mesh = meshes[id];
        RTCGeometry geometry = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_TRIANGLE);
        auto* vertices = static_cast<float*>(rtcSetNewGeometryBuffer(
            geometry, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, 3 * sizeof(float), mesh.VertexCount()));
        for (size_t k = 0; k < mesh.vertices.size(); ++k)
            vertices[k] = static_cast<float>(mesh.vertices[k]);
        auto* indices = static_cast<unsigned*>(rtcSetNewGeometryBuffer(
            geometry, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, 3 * sizeof(unsigned), mesh.TriangleCount()));
        for (size_t k = 0; k < mesh.triangles.size(); ++k)
            indices[k] = static_cast<unsigned>(mesh.triangles[k]);
        rtcCommitGeometry(geometry);
        // The id is the mesh's index, which lets a hit's geomID index the scene's meshes,
        // refractive indices and colours directly.
        rtcAttachGeometryByID(scene, geometry, id);
        // The scene keeps its own reference to the geometry; this gives up ours.
        rtcReleaseGeometry(geometry);
    }
    // Builds the search tree; Embree needs the commit before any ray is traced.
    rtcCommitScene(scene);
    return scene;
}

}  // namespace

Tracer::Tracer(const Scene& scene) : m_scene(scene)
{
    RTCDevice device = rtcNewDevice("threads=1");
    m_device = device;
    m_layers = MakeScene(device, scene.layers);
    m_inclusions = MakeScene(device, scene.inclusions);
}

Tracer::~Tracer()
{
    rtcReleaseScene(static_cast<RTCScene>(m_inclusions));
    rtcReleaseScene(static_cast<RTCScene>(m_layers));
    rtcReleaseDevice(static_cast<RTCDevice>(m_device));
}

Tracer::Hit Tracer::Intersect(void* scene, const float origin[3], const float direction[3], float tNear,
                              float tFar) const
{
    RTCIntersectContext context;
    rtcInitIntersectContext(&context);
    RTCRayHit query{};
    query.ray.org_x = origin[0];
    query.ray.org_y = origin[1];
    query.ray.org_z = origin[2];
    query.ray.dir_x = direction[0];
    query.ray.dir_y = direction[1];
    query.ray.dir_z = direction[2];
    query.ray.tnear = tNear;
    query.ray.tfar = tFar;
    query.ray.mask = 0xFFFFFFFFu;
    // Embree leaves this field alone on a miss, and the zero from the initialisation would read as
    // a hit on mesh 0.
    query.hit.geomID = RTC_INVALID_GEOMETRY_ID;
    rtcIntersect1(static_cast<RTCScene>(scene), &context, &query);
    Hit hit;
    if (query.hit.geomID == RTC_INVALID_GEOMETRY_ID)
        return hit;
    // Embree shortens tfar to the distance of the nearest hit.
    hit.t = query.ray.tfar;
    hit.geometry = static_cast<int>(query.hit.geomID);
    hit.primitive = static_cast<int>(query.hit.primID);
    hit.u = query.hit.u;
    hit.v = query.hit.v;
    return hit;
}

float Tracer::Nearest(const float origin[3], const float direction[3]) const
{
    return Intersect(m_layers, origin, direction, 0.0f, std::numeric_limits<float>::infinity()).t;
}

// Follows one path from surface to surface of the layers, compositing inclusions whenever it
// reaches the stone's surface from inside. nearEdge is only ever raised here, so the caller must
// start it at false.
std::array<float, 4> Tracer::Trace(Vec origin, Vec direction, bool& nearEdge) const
{
    std::array<float, 4> result{0, 0, 0, 0};
    // The last layer is the stone; each earlier one encloses the next, as the choice of the outer
    // index below assumes.
    const int stone = static_cast<int>(m_scene.layers.size()) - 1;
    // The three weights add up to 1 and one of them falls to 0 at an edge: u = 0.5 and v = 0.49
    // leave 0.01, which counts as touching.
    auto touchesEdge = [](const Hit& hit) { return std::min({hit.u, hit.v, 1.0f - hit.u - hit.v}) < kEdgeMargin; };
    int reflections = 0;
    for (int bounce = 0; bounce < kMaxBounces; ++bounce) {
        const Hit hit =
            Intersect(m_layers, origin.data(), direction.data(), 0.0f, std::numeric_limits<float>::infinity());
        if (hit.geometry < 0)
            break;
        nearEdge = nearEdge || touchesEdge(hit);
        const auto& mesh = m_scene.layers[hit.geometry];
        const int* corner = &mesh.triangles[3 * static_cast<size_t>(hit.primitive)];
        auto vertex = [&](int k) {
            const double* p = &mesh.vertices[3 * static_cast<size_t>(corner[k])];
            return Vec{static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])};
        };
        // Points outwards only if the corners run counter-clockwise seen from outside; entering
        // and leaving are told apart by it.
        const Vec normal = Normalize(Cross(Sub(vertex(1), vertex(0)), Sub(vertex(2), vertex(0))));
        const double outer = hit.geometry == 0 ? 1.0 : m_scene.refractiveIndices[hit.geometry - 1];
        const float relative = static_cast<float>(m_scene.refractiveIndices[hit.geometry] / outer);
        const float cosine = Dot(normal, direction);
        const bool leaving = cosine > 0.0f;
        const Vec transmitted =
            Refract(direction, leaving ? Scale(normal, -1.0f) : normal, leaving ? relative : 1.0f / relative);
        // A refracted direction has unit length, so the zero vector can only mean total
        // reflection.
        bool refracted = transmitted != Vec{0, 0, 0};
        if (!leaving) {
            if (!refracted)
                break;
        } else if (hit.geometry == stone) {
            // Every inclusion met on the way through the stone, once, however many of
            // its surfaces the way crosses; nearest first, which for the boxes of the
            // tests is the order in which the tracer's walk, nearest box first, meets them.
            const Vec start = Sub(origin, Scale(direction, kStartOffset));
            // Measured from the shifted start: an exit at 3.0 gives 3.4, which is 0.2 beyond the
            // surface. Inclusions reaching slightly out of either end are thus still met.
            const float end = hit.t + kFinalOffset;
            std::vector<int> met;
            for (float t = 0.0f;;) {
                const Hit inclusion = Intersect(m_inclusions, start.data(), direction.data(), t, end);
                if (inclusion.geometry < 0)
                    break;
                nearEdge = nearEdge || touchesEdge(inclusion);
                if (std::find(met.begin(), met.end(), inclusion.geometry) == met.end())
                    met.push_back(inclusion.geometry);
                // Steps just past the surface found, or the same hit would return forever. The
                // relative part keeps the step above float spacing at large t, the fixed part
                // serves t near 0.
                t = inclusion.t * (1.0f + 1e-5f) + 1e-5f;
            }
            for (int inclusion : met)
                Composite(result, m_scene.colours[inclusion], reflections);
            if (m_scene.layers.size() == 1)
                refracted = false;  // a lone stone reflects at every exit while reflections remain
            // The count rises only when the path reflects. With a limit of 1 the first exit
            // reflects and the second ends the path, both after their inclusions were composited.
            if (!refracted && reflections++ >= m_scene.reflections)
                break;
        } else {
            // Leaving an outer layer ends the path; what was gathered inside the stone stands.
            break;
        }
        origin = Add(origin, Scale(direction, hit.t));
        direction = refracted ? transmitted : Sub(direction, Scale(normal, 2.0f * cosine));
        // Moves off the surface just hit, which the next search, starting at distance 0, could
        // otherwise find again.
        origin = Add(origin, Scale(direction, 1e-4f));
    }
    return result;
}

Picture Tracer::Render(const RenderCamera& camera) const
{
    Picture picture;
    picture.width = camera.width;
    picture.height = camera.height;
    const Vec direction{camera.direction[0], camera.direction[1], camera.direction[2]};
    const Vec right = Normalize(Vec{camera.right[0], camera.right[1], camera.right[2]});
    const Vec up = Normalize(Vec{camera.up[0], camera.up[1], camera.up[2]});
    for (int y = 0; y < camera.height; ++y)
        for (int x = 0; x < camera.width; ++x) {
            // Pixel centres, from -1 to 1 across the picture: a width of 4 gives -0.75, -0.25,
            // 0.25 and 0.75. The camera's right and up are therefore half the picture's extent,
            // and row 0 lies on the side away from up.
            const float sx = 2.0f * (x + 0.5f) / camera.width - 1.0f;
            const float sy = 2.0f * (y + 0.5f) / camera.height - 1.0f;
            Vec origin;
            for (int a = 0; a < 3; ++a)
                origin[a] = camera.origin[a] + sx * camera.right[a] + sy * camera.up[a];
            const Vec ray = Normalize(direction);
            bool nearEdge = false;
            const auto colour = Trace(origin, ray, nearEdge);
            // A path that only grazes an edge (a ray along a box's edge, tangent to it) hits
            // no triangle near its edge, so the test above cannot see it; the colour of rays
            // a hair to either side then differs, and the pixel is as uncertain as an edge's.
            for (int k = 0; k < 4 && !nearEdge; ++k) {
                const Vec& axis = k < 2 ? right : up;
                const Vec shifted = Add(origin, Scale(axis, k % 2 ? -kGrazeShift : kGrazeShift));
                // An edge near the shifted path does not matter; only a change of colour makes
                // this pixel uncertain.
                bool ignored = false;
                const auto beside = Trace(shifted, ray, ignored);
                for (int c = 0; c < 4; ++c)
                    nearEdge = nearEdge || std::abs(beside[c] - colour[c]) > 1.0f / 255.0f;
            }
            picture.colour.push_back(colour);
            picture.nearEdge.push_back(nearEdge ? 1 : 0);
        }
    return picture;
}

int Mismatches(IImageWrapper& image, const Picture& reference, int& checked)
{
    checked = 0;
    // A picture of another shape returns more than its number of pixels, 2305 for 48 by 48, with
    // none checked.
    if (image.GetWidth() != static_cast<std::uint64_t>(reference.width) ||
        image.GetHeight() != static_cast<std::uint64_t>(reference.height) || image.GetChannels() != 4)
        return reference.width * reference.height + 1;
    const auto* pixels = static_cast<const std::uint8_t*>(image.GetData());
    int mismatches = 0;
    for (size_t p = 0; p < reference.colour.size(); ++p) {
        if (reference.nearEdge[p])
            continue;
        ++checked;
        for (int c = 0; c < 4; ++c) {
            const int expected = static_cast<int>(std::lround(std::clamp(reference.colour[p][c], 0.0f, 1.0f) * 255));
            // Two steps of 255 are allowed for rounding. A pixel counts once, however many of its
            // channels differ.
            if (std::abs(pixels[4 * p + c] - expected) > 2) {
                ++mismatches;
                break;
            }
        }
    }
    return mismatches;
}

}  // namespace gem::reference
