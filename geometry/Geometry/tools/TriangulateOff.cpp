// GeometryTriangulate: triangulates an OFF mesh through libGeometry.so, loaded from
// beside this program and checked by its version as the ray tracer panel does.
//
//   GeometryTriangulate input.off [output.off]
//
// Prints "triangles T, edges E, vertices V" for the result; writes it as OFF when an
// output is named. Face planes are taken from the corner order (Newell's normal), so
// faces listed counter-clockwise seen from outside give outward planes.
#include "GeometryExports.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <clocale>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// 256 shifted left by 20 is 268,435,456 bytes; a file of exactly that size is still read.
constexpr long long kMaxFileBytes = 256ll << 20;

// The result is false on every call, so a reader can print its reason and give up in one return
// statement. main ignores the result and sets its own exit status.
bool Fail(const std::string& message)
{
    std::cerr << "GeometryTriangulate: " << message << "\n";
    return false;
}

// Each count and index is checked before it sizes a vector or looks up a vertex. A failure can
// leave out partly filled, so the caller must drop it on false.
bool ReadOff(const std::string& path, POLYHEDRON& out)
{
    struct stat info {};
    // stat follows symbolic links, so a link to a regular file passes, while a directory or a pipe
    // is refused before it is opened.
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return Fail(path + " is not a regular file");
    if (info.st_size > kMaxFileBytes)
        return Fail(path + " is larger than the 256 MB this tool reads");
    std::ifstream file(path);
    std::string header;
    long long vertexCount = 0, faceCount = 0, edgeCount = 0;
    // The header must be the bare word OFF. The edge count is read only to move past it.
    if (!(file >> header) || header != "OFF" || !(file >> vertexCount >> faceCount >> edgeCount))
        return Fail(path + " has no OFF header");
    if (vertexCount < 0 || faceCount < 0 || vertexCount > POLYHEDRON::kMaxCount || faceCount > POLYHEDRON::kMaxCount)
        return Fail("a polyhedron holds at most 65535 vertices and faces");
    std::vector<VECTOR> vertices(vertexCount);
    for (VECTOR& v : vertices)
        if (!(file >> v.x >> v.y >> v.z))
            return Fail(path + " ends inside its vertex list");
    out.SetVertices(vertices);
    for (long long f = 0; f < faceCount; ++f) {
        long long corners = 0;
        // The upper limit bounds the allocation below. With its closing entry, a loop then has at
        // most vertexCount + 1 entries.
        if (!(file >> corners) || corners < 3 || corners > vertexCount)
            return Fail("face " + std::to_string(f) + " has a bad corner count");
        std::vector<int> loop(corners);
        for (int& index : loop)
            if (!(file >> index) || index < 0 || index >= vertexCount)
                return Fail("face " + std::to_string(f) + " names a vertex that does not exist");
        std::string rest;
        // Without this, numbers left on the line would be taken as the next face's corner count.
        std::getline(file, rest);  // colours, if any
        VECTOR normal(0, 0, 0), centre(0, 0, 0);
        for (long long k = 0; k < corners; ++k) {
            const VECTOR& a = vertices[loop[k]];
            const VECTOR& b = vertices[loop[(k + 1) % corners]];
            // The sum has twice the face's area as its length. For the square (0,0), (1,0), (1,1),
            // (0,1) at one height, only the third side adds to z, (1 - 0) * (1 + 1) = 2, so the
            // normal points up.
            normal += VECTOR((a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y));
            centre += a;
        }
        // A face without area keeps the zero normal instead of being divided by zero.
        if (normal.abs() > 0)
            normal = normal / normal.abs();
        centre = centre / static_cast<double>(corners);
        // Points x on the plane satisfy (normal | x) + d = 0. An upward face at height 1 gets d =
        // -1. Using the mean of the corners spreads the error of a face that is not quite flat.
        const PLANE plane(normal, -(normal | centre));
        out.AddFace(loop, &plane);
    }
    return true;
}

void WriteOff(const POLYHEDRON& p, std::ostream& out)
{
    // Seventeen significant digits let a double be read back as the same value.
    out.precision(17);
    out << "OFF\n" << p.vertexCount << " " << p.faceCount << " " << p.edgeCount << "\n";
    for (int i = 0; i < p.vertexCount; ++i)
        out << p.vertices[i].x << " " << p.vertices[i].y << " " << p.vertices[i].z << "\n";
    for (int f = 0; f < p.faceCount; ++f) {
        // A record's loop repeats its first vertex at the end, and OFF does not: a triangle has
        // loop length 4 and is written with 3 corners.
        const int corners = p.LoopLength(f) - 1;
        out << corners;
        for (int k = 0; k < corners; ++k)
            out << " " << p.faces[f].loop[k];
        out << "\n";
    }
}

std::string OwnFolder()
{
    char buffer[PATH_MAX];
    // readlink adds no terminating zero, so the string is built from the returned length.
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (n <= 0)
        return std::string();
    const std::string path(buffer, static_cast<size_t>(n));
    return path.substr(0, path.find_last_of('/'));
}

}  // namespace

int main(int argc, char** argv)
{
    std::setlocale(LC_NUMERIC, "C");  // numbers are read and printed the C way
    if (argc < 2 || argc > 3) {
        std::cerr << "usage: GeometryTriangulate input.off [output.off]\n";
        return 2;
    }
    POLYHEDRON mesh;
    if (!ReadOff(argv[1], mesh))
        return 1;
    const std::string library = OwnFolder() + "/libGeometry.so";
    // The path contains a slash, so the loader does not search its library directories. RTLD_NOW
    // makes an unresolved symbol fail here, not in a later call.
    void* module = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        Fail(std::string("cannot load ") + library + ": " + ::dlerror());
        return 1;
    }
    auto version = reinterpret_cast<GetGeometryDllVersionFunction>(::dlsym(module, "GetGeometryDllVersion"));
    auto create = reinterpret_cast<CreateTriangulatorFunction>(::dlsym(module, "CreateTriangulator"));
    std::int32_t major = 0, minor = 0;
    if (version != nullptr)
        version(&major, &minor);
    // 2.3 passes, while 2.2 and 3.0 are refused. This comes before create is called, so no object
    // is made by a library of another version.
    if (version == nullptr || create == nullptr || major != 2 || minor <= 2) {
        Fail(library + " is not a gem geometry library of version 2.3 or later");
        ::dlclose(module);
        return 1;
    }

    int status = 1;
    Geometry::ITriangulation3D* triangulator = create();
    if (triangulator != nullptr) {
        triangulator->AddRef();
        std::int32_t error = 0;
        IPolyhedronPtr* result = triangulator->Triangulate(&mesh, &error);
        if (result != nullptr && error == 0) {
            // p refers to the record held by result, so result must not be released until the
            // output is written.
            const POLYHEDRON& p = *result->GetPolyhedron();
            std::cout << "triangles " << p.faceCount << ", edges " << p.edgeCount << ", vertices " << p.vertexCount
                      << "\n";
            status = 0;
            if (argc == 3) {
                // Opening empties an existing file, so it is done only once there is a result to
                // write.
                std::ofstream out(argv[2]);
                WriteOff(p, out);
                if (!out) {
                    Fail(std::string("cannot write ") + argv[2]);
                    status = 1;
                }
            }
        } else {
            Fail("the mesh cannot be triangulated (error " + std::to_string(error) + ")");
        }
        // Both objects are released before dlclose, because the code that frees them lives in the
        // library.
        if (result != nullptr)
            result->Release();
        triangulator->Release();
    }
    ::dlclose(module);
    return status;
}
