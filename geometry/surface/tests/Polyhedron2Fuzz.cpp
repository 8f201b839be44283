// libFuzzer entry: any byte string handed to the polyhedron reader must be refused or
// read into a record that the distance grid can be built over and queried.
#include "ReadPolyhedron2.h"
#include "SurfaceDistance.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    std::FILE* file = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
    if (!file)
        return 0;
    POLYHEDRON2 poly;
    const bool read = ReadPolyhedron2(file, poly);
    std::fclose(file);
    if (!read) {
        if (poly.vertices || poly.edges || poly.faces || poly.nVert || poly.nEdge || poly.nFace)
            __builtin_trap();
        return 0;
    }
    static Surface_distance* distance = new Surface_distance;
    if (distance->BuildFromPolyhedron(poly) != kSurfaceBuildOk)
        return 0;
    double lower[3], upper[3];
    distance->GetBox(lower, upper);
    double points[9];
    for (int k = 0; k < 3; ++k) {
        points[k] = (lower[k] + upper[k]) / 2;
        points[3 + k] = lower[k] + (upper[k] - lower[k]) * 0.013;
        points[6 + k] = poly.nVert ? (&poly.vertices[0].x)[k] : 0.0;
    }
    double out[3];
    unsigned char in[3];
    distance->Distances(out, points, 3);
    distance->Inside(in, points, 3);
    distance->ContainsPolyhedron(poly);
    return 0;
}
