// The three entry points of the surface library, among them the self-test that times a
// grid build and 8000 distance queries over a polyhedron file.
#include "ISurfaceStation.h"
#include "Polyhedron2.h"
#include "ReadPolyhedron2.h"
#include "SelfTestReport.h"
#include "SurfaceDistance.h"
#include "SurfaceStation.h"

#include <qvl/utils/FileSystem.h>
#include <qvl/utils/StringUtils.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <new>
#include <unistd.h>
#include <vector>

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

struct Releaser {
    void operator()(ISurfaceDistance64* object) const { object->Release(); }
};

// 20 x 20 x 20 samples around the centre of the cube, one 21st of its side apart.
constexpr int kSamplesPerAxis = 20;
constexpr int kSampleCount = kSamplesPerAxis * kSamplesPerAxis * kSamplesPerAxis;

void runSelfTest(ISurfaceDistance64& distance, POLYHEDRON2& poly)
{
    const auto start = std::chrono::steady_clock::now();
    if (distance.BuildFromPolyhedron(poly) != kSurfaceBuildOk)
        return;  // nothing to sample
    double lower[3], upper[3];
    distance.GetBox(lower, upper);
    const double step = (upper[0] - lower[0]) * 0.047619047619047616;
    double centre[3];
    for (int k = 0; k < 3; ++k)
        centre[k] = (lower[k] + upper[k]) / 2;

    std::vector<double> points(3 * kSampleCount);
    std::vector<double> distances(kSampleCount);
    int n = 0;
    for (int i = -10; i < 10; ++i)
        for (int j = -10; j < 10; ++j)
            for (int k = -10; k < 10; ++k, ++n) {
                double* p = &points[3 * n];
                p[0] = centre[0] + i * step;
                p[1] = centre[1] + j * step;
                p[2] = centre[2] + k * step;
                distance.Distances(&distances[n], p, 1);
            }
    const double milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();

    // The log folder's opener: it makes the folder, and neither follows a
    // link nor waits on a FIFO planted under the report's name.
    const int fd = FileSystem::OpenLogFile(selfTestReportPath());
    if (fd < 0)
        return;
    const File report(fdopen(fd, "w"));
    if (!report) {
        close(fd);
        return;
    }
    // The report's numbers are C's, whatever locale the caller runs in.
    const qvl::utils::CLocaleScope numbers;
    std::fprintf(report.get(), "Time %12g\n", milliseconds);
    for (int s = 0; s < kSampleCount; ++s)
        std::fprintf(report.get(), "%15.10g; %15.10g; %15.10g;%15.10g;\n", points[3 * s], points[3 * s + 1],
                     points[3 * s + 2], distances[s]);
}

}  // namespace

ISSEStation* MakeStation() { return new (std::nothrow) Surface_station; }

double LoadFromFile(const char* path)
{
    if (!path)
        return 0.0;
    const std::unique_ptr<ISurfaceDistance64, Releaser> distance(new (std::nothrow) Surface_distance);
    if (!distance)
        return 0.0;
    POLYHEDRON2 poly;
    {
        const File file(std::fopen(path, "rb"));
        if (!file || !ReadPolyhedron2(file.get(), poly))
            return 0.0;
    }
    if (poly.nVert == 0)
        return 0.0;
    try {
        runSelfTest(*distance, poly);
    } catch (...) {
        // A self-test that cannot finish leaves nothing behind and reports nothing.
    }
    return 0.0;
}

void Version025Vardo() {}
