// Reads an OFF or OBJ mesh and prints the polyhedron check report.
//
//   FacetMathMeshCheck [-t tolerance] mesh.off|mesh.obj
//
// Exit status: 0 when the check passes, 1 when it finds defects, 2 when the file
// cannot be read.
#include "FacetMath/StdPolyhedronErrorHandler.h"
#include "FacetMath/solids/PolyhedronCheck.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Both readers fill this with faces as lists of zero-based indices into v. The indices are not
// compared with the vertex count while reading, so main does that before it uses them.
struct Mesh {
    std::vector<vel::Vector3> v;
    std::vector<std::vector<unsigned>> f;
};

// Returning false lets a reader report and give up in one statement, `return fail(...)`; main
// turns that into exit status 2.
bool fail(const std::string& why)
{
    std::fprintf(stderr, "FacetMathMeshCheck: %s\n", why.c_str());
    return false;
}

// Next token of an OFF file, skipping "#" comments.
bool offToken(std::istream& in, std::string& t)
{
    while (in >> t) {
        // A successful read never leaves t empty, so t[0] exists. Only a token that starts with
        // '#' opens a comment: "12#x" comes back whole.
        if (t[0] != '#')
            return true;
        std::string rest;
        std::getline(in, rest);
    }
    return false;
}

// Reads by token, so line breaks matter only after a face's indices. The number conversions throw
// on text that is no number or is out of range, and the single catch below turns either into a
// failed read.
bool readOff(std::istream& in, Mesh& m)
{
    std::string t;
    if (!offToken(in, t) || t != "OFF")
        return fail("not an OFF file");
    unsigned long nv, nf, ne;
    if (!offToken(in, t))
        return fail("missing counts");
    try {
        nv = std::stoul(t);
        if (!offToken(in, t))
            return fail("missing counts");
        nf = std::stoul(t);
        if (!offToken(in, t))
            return fail("missing counts");
        // The edge count must be present and numeric, but nothing depends on its value: edges are
        // built from the faces in main.
        ne = std::stoul(t);
        (void)ne;
        // Checked before the resizes, so that a damaged header cannot ask for an enormous
        // allocation.
        if (nv > 50000000ul || nf > 50000000ul)
            return fail("counts too large");
        m.v.resize(nv);
        for (auto& p : m.v) {
            double c[3];
            for (double& x : c) {
                if (!offToken(in, t))
                    return fail("file ends inside the vertexes");
                x = std::stod(t);
            }
            p = vel::Vector3(c[0], c[1], c[2]);
        }
        m.f.resize(nf);
        for (auto& face : m.f) {
            if (!offToken(in, t))
                return fail("file ends inside the faces");
            const unsigned long n = std::stoul(t);
            if (n > 1000000ul)
                return fail("face too large");
            face.resize(n);
            for (auto& i : face) {
                if (!offToken(in, t))
                    return fail("file ends inside a face");
                i = unsigned(std::stoul(t));
            }
            std::string rest;
            std::getline(in, rest);  // colours may follow
        }
    } catch (const std::exception&) {
        return fail("malformed number");
    }
    return true;
}

// Lines with any key other than "v" or "f" are skipped, as are values after a vertex's third
// coordinate.
bool readObj(std::istream& in, Mesh& m)
{
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string key;
        s >> key;
        if (key == "v") {
            double x, y, z;
            if (!(s >> x >> y >> z))
                return fail("malformed vertex: " + line);
            m.v.emplace_back(x, y, z);
        } else if (key == "f") {
            std::vector<unsigned> face;
            std::string item;
            while (s >> item) {
                long i;
                try {
                    // Only the part before the first slash counts: "7/2/5" gives 7. Without a
                    // slash, find returns npos and substr keeps the whole item.
                    i = std::stol(item.substr(0, item.find('/')));
                } catch (const std::exception&) {
                    return fail("malformed face: " + line);
                }
                // Negative indices count back from the latest vertex.
                if (i < 0)
                    i += long(m.v.size()) + 1;
                // With 8 vertexes read, -1 has become 8 and is stored as 7, while -9 has become 0
                // and is refused here, like a literal 0. Positive indices past the current count
                // pass, since their vertexes may still follow.
                if (i <= 0)
                    return fail("face index out of range: " + line);
                face.push_back(unsigned(i - 1));
            }
            m.f.push_back(std::move(face));
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    double tolerance = 1e-9;
    std::string path;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "-t" && i + 1 < argc)
            tolerance = std::atof(argv[++i]);
        else
            path = a;
    }
    if (path.empty()) {
        std::fprintf(stderr, "usage: FacetMathMeshCheck [-t tolerance] mesh.off|mesh.obj\n");
        return 2;
    }
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "FacetMathMeshCheck: cannot open %s\n", path.c_str());
        return 2;
    }
    Mesh m;
    // The length test comes first because size() - 4 would wrap around for a shorter path. Any
    // other ending, even ".Obj", is read as OFF.
    const bool obj =
        path.size() > 4 && (path.substr(path.size() - 4) == ".obj" || path.substr(path.size() - 4) == ".OBJ");
    if (!(obj ? readObj(in, m) : readOff(in, m)))
        return 2;
    vel::VelPolyhedron p;
    p.resizeVertexes(unsigned(m.v.size()), false);
    for (unsigned i = 0; i < m.v.size(); ++i)
        p.vertexes[i] = m.v[i];
    p.resizeFaces(unsigned(m.f.size()), false);
    for (unsigned f = 0; f < m.f.size(); ++f) {
        // The loop is copied even when it holds bad indices, so that the check can report them.
        p.faces[f].copyFrom(m.f[f].data(), unsigned(m.f[f].size()));
        bool inRange = true;
        for (unsigned i : m.f[f])
            inRange &= i < m.v.size();
        if (inRange)
            p.faces[f].calcPlane(p.vertexes);  // out-of-range entries are reported, not read
    }
    // Needs the loops of all faces in place; the edge count printed next comes from here.
    p.initEdges();
    std::printf("%s: %u vertexes, %u edges, %u faces\n", path.c_str(), p.nVertexes, p.nEdges, p.nFaces);
    // Flushed before the check, so the counts stay ahead of report text that reaches the output by
    // another stream.
    std::fflush(stdout);
    // Every check, not only the console handler's default ones.
    vel::StdPolyhedronErrorHandler handler(tolerance);
    // The codes run from 0 to ErrorCodeCount - 1, so a newly added one is switched on here too.
    for (unsigned c = 0; c < vel::IPolyhedronErrorHandler::ErrorCodeCount; ++c)
        handler.checkCode(vel::IPolyhedronErrorHandler::PolyhedronErrorCode(c), true);
    vel::checkPolyhedron(p, handler);
    handler.output();
    const bool ok = handler.isOk();
    std::fflush(stdout);
    return ok ? 0 : 1;
}
