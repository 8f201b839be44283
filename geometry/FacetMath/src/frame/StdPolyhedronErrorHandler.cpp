// Standard polyhedron error handler: counts, messages and the report on standard output.
#include "FacetMath/StdPolyhedronErrorHandler.h"

#include "FacetMath/Library.h"

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cwchar>

namespace vel {

namespace {

constexpr unsigned cMsgLen = 256;
constexpr std::size_t cPieceLen = 4000;

// Unsigned values are shown as signed, so a missing index reads -1.
inline int asInt(unsigned v) { return static_cast<int>(v); }

std::wstring format(const wchar_t* fmt, ...)
{
    wchar_t buf[cMsgLen];
    va_list args;
    va_start(args, fmt);
    int n = std::vswprintf(buf, cMsgLen, fmt, args);
    va_end(args);
    if (n < 0)
        buf[cMsgLen - 1] = 0;  // truncated: keep what fitted
    return buf;
}

// Writes wide text to standard output without changing the stream's orientation, so
// that narrow output of the application keeps working.
void writeNarrow(const wchar_t* text, std::size_t n)
{
    std::mbstate_t state{};
    char mb[MB_LEN_MAX];
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t len = std::wcrtomb(mb, text[i], &state);
        if (len == static_cast<std::size_t>(-1)) {
            mb[0] = '?';
            len = 1;
            state = std::mbstate_t{};
        }
        std::fwrite(mb, 1, len, stdout);
    }
}

}  // namespace

StdPolyhedronErrorHandler::StdPolyhedronErrorHandler(double tolerance)
{
    std::fill(std::begin(counts), std::end(counts), 0u);
    unknownCount = 0;
    // The Euler characteristic and the edges' vertex indices are looked for; a caller
    // switches the other checks on one by one.
    std::fill(std::begin(checks), std::end(checks), false);
    checks[EulerCharacteristic] = checks[EdgeVertex0OutOfRange] = checks[EdgeVertex1OutOfRange] = true;
    std::fill(std::begin(tolerances), std::end(tolerances), tolerance);
    maxDistance = 0;
    maxDistanceVertex = maxDistanceFace = cNoIndex;
}

StdPolyhedronErrorHandler::StdPolyhedronErrorHandler(const StdPolyhedronErrorHandler& o) { *this = o; }

StdPolyhedronErrorHandler& StdPolyhedronErrorHandler::operator=(const StdPolyhedronErrorHandler& o)
{
    if (this == &o)
        return *this;
    std::copy(std::begin(o.counts), std::end(o.counts), counts);
    unknownCount = o.unknownCount;
    for (unsigned i = 0; i < ErrorCodeCount; ++i)
        messages[i] = o.messages[i];
    std::copy(std::begin(o.checks), std::end(o.checks), checks);
    std::copy(std::begin(o.tolerances), std::end(o.tolerances), tolerances);
    maxDistance = o.maxDistance;
    maxDistanceVertex = o.maxDistanceVertex;
    maxDistanceFace = o.maxDistanceFace;
    return *this;
}

StdPolyhedronErrorHandler::~StdPolyhedronErrorHandler() = default;

bool StdPolyhedronErrorHandler::isOk()
{
    if (unknownCount != 0)
        return false;
    return std::all_of(std::begin(counts), std::end(counts), [](unsigned c) { return c == 0; });
}

bool StdPolyhedronErrorHandler::needCheck(PolyhedronErrorCode code) const
{
    return code < ErrorCodeCount && checks[code];
}

double StdPolyhedronErrorHandler::getTolerance(PolyhedronToleranceType type) const
{
    return type < ToleranceTypeCount ? tolerances[type] : cUnset;
}

void StdPolyhedronErrorHandler::reset()
{
    std::fill(std::begin(counts), std::end(counts), 0u);
    unknownCount = 0;
    for (VelString& m : messages)
        m.clear();
    maxDistance = 0;
    maxDistanceVertex = maxDistanceFace = cNoIndex;
}

void StdPolyhedronErrorHandler::checkCode(PolyhedronErrorCode code, bool on)
{
    if (code < ErrorCodeCount)
        checks[code] = on;
}

void StdPolyhedronErrorHandler::setTolerance(PolyhedronToleranceType type, double value)
{
    if (type < ToleranceTypeCount)
        tolerances[type] = value;
}

void StdPolyhedronErrorHandler::putError(PolyhedronErrorCode code, const unsigned* ints, const double* doubles)
{
    if (code >= ErrorCodeCount) {
        ++unknownCount;
        return;
    }
    ++counts[code];
    // A report without arguments still counts; its message shows zeros.
    static const unsigned noInts[7] = {};
    static const double noDoubles[1] = {};
    const unsigned* i = ints ? ints : noInts;
    const double* d = doubles ? doubles : noDoubles;
    if (code == VertexOffPlane && d[0] > maxDistance) {
        maxDistance = d[0];
        maxDistanceVertex = i[0];
        maxDistanceFace = i[1];
    }
    std::wstring msg;
    switch (code) {
    case EulerCharacteristic:
        msg = format(L"Euler: Faces (%d) - Edges (%d) + Vertices (%d) - 2 = %d\n", asInt(i[0]), asInt(i[1]),
                     asInt(i[2]), asInt(i[3]));
        break;
    case EdgeVertex0OutOfRange:
    case EdgeVertex1OutOfRange:
        msg = format(L"Edge %d has vertex %d with exceeded index %d\n", asInt(i[0]),
                     code == EdgeVertex0OutOfRange ? 0 : 1, asInt(i[1]));
        break;
    case EdgeFace0OutOfRange:
    case EdgeFace1OutOfRange:
        msg = format(L"Edge %d has face %d with exceeded index %d\n", asInt(i[0]), code == EdgeFace0OutOfRange ? 0 : 1,
                     asInt(i[1]));
        break;
    case EdgeFace0Undefined:
    case EdgeFace1Undefined:
        msg = format(L"Edge %d has undefined (null) face %d\n", asInt(i[0]), code == EdgeFace0Undefined ? 0 : 1);
        break;
    case EdgeEqualVertexes:
        msg = format(L"Edge %d has equal vertex indices %d\n", asInt(i[0]), asInt(i[1]));
        break;
    case EdgeEqualFaces:
        msg = format(L"Edge %d has equal face indices %d\n", asInt(i[0]), asInt(i[1]));
        break;
    case CoincidentFaces:
        msg = format(
            L"Faces %d and %d are almost coincident with common edge %d (%d in 1st face and %d in 2nd face) with "
            L"vertex0=%d vertex1=%d\n",
            asInt(i[0]), asInt(i[1]), asInt(i[2]), asInt(i[3]), asInt(i[4]), asInt(i[5]), asInt(i[6]));
        break;
    case Face0MissesEdge:
    case Face1MissesEdge:
        msg = format(L"Face %d (with #%d) of edge %d does not have this edge\n", code == Face0MissesEdge ? 0 : 1,
                     asInt(i[0]), asInt(i[1]));
        break;
    case FaceVertexOutOfRange:
        msg = format(L"Face %d has vertex with exceeded %d index\n", asInt(i[0]), asInt(i[1]));
        break;
    case VertexOffPlane:
        msg = format(L"Vertex %d is not on face %d plane: distance %e\n", asInt(i[0]), asInt(i[1]), d[0]);
        break;
    case DoubleVertex:
        msg = format(L"Double vertex %d in face %d\n", asInt(i[0]), asInt(i[1]));
        break;
    case NonPositiveArea:
        msg = format(L"Area of face %d is negative: %e\n", asInt(i[0]), d[0]);
        break;
    case SelfIntersectedFace:
        msg = format(L"Face %d is self intersected\n", asInt(i[0]));
        break;
    case TooFewVertexes:
        msg = format(L"Face %d has less than 3 vertices: %d\n", asInt(i[0]), asInt(i[1]));
        break;
    case DuplicateEdge:
        msg = format(L"Edges %d and %d between faces %d and %d are the same\n", asInt(i[0]), asInt(i[1]), asInt(i[2]),
                     asInt(i[3]));
        break;
    case UnusedVertex:
        msg = format(L"Vertex %d is not used\n", asInt(i[0]));
        break;
    default:
        break;
    }
    messages[code] += msg.c_str();
}

std::wstring StdPolyhedronErrorHandler::errorHeader(PolyhedronErrorCode code) const
{
    if (code >= ErrorCodeCount || counts[code] == 0)
        return std::wstring();
    unsigned n = counts[code];
    switch (code) {
    case EulerCharacteristic:
        return messages[code].c_str() ? messages[code].c_str() : L"";
    case EdgeVertex0OutOfRange:
        return format(L"%d errors:! Edge has exceeded vertex\n", asInt(n + counts[EdgeVertex1OutOfRange]));
    case EdgeFace0OutOfRange:
        return format(L"%d errors:! Edge has exceeded face\n", asInt(n + counts[EdgeFace1OutOfRange]));
    case EdgeFace0Undefined:
        return format(L"%d errors: Edge has exceeded face\n", asInt(n + counts[EdgeFace1Undefined]));
    case EdgeEqualVertexes:
        return format(L"%d errors: Edge has coincident vertices\n", asInt(n));
    case EdgeEqualFaces:
        return format(L"%d errors: Edge has coincident faces\n", asInt(n));
    case CoincidentFaces:
        return format(L"%d errors: Faces are coincident\n", asInt(n));
    case Face0MissesEdge:
        return format(L"%d errors: Edge has exceeded face\n", asInt(n + counts[Face1MissesEdge]));
    case FaceVertexOutOfRange:
        return format(L"%d errors:! Face has exceeded vertex\n", asInt(n));
    case VertexOffPlane:
        return format(L"%d errors: Vertex is not in plane (%e - max distance for vertex %d face %d)\n", asInt(n),
                      maxDistance, asInt(maxDistanceVertex), asInt(maxDistanceFace));
    case DoubleVertex:
        return format(L"%d errors: Double vertex in face\n", asInt(n));
    case NonPositiveArea:
        return format(L"%d errors: Face area <= 0\n", asInt(n));
    case SelfIntersectedFace:
        return format(L"%d errors: Face self intersection\n", asInt(n));
    case TooFewVertexes:
        return format(L"%d errors: Face has < 3 vertices\n", asInt(n));
    case DuplicateEdge:
        return format(L"%d errors: The same edges\n", asInt(n));
    case UnusedVertex:
        return format(L"%d errors: Unused vertexes\n", asInt(n));
    default:  // the second code of a pair has no line of its own
        return std::wstring();
    }
}

std::wstring StdPolyhedronErrorHandler::report() const
{
    std::wstring r = L"VelPolyhedron::check: ";
    // Unknown codes count as failures too: a failing check is never reported as OK.
    bool ok = unknownCount == 0 && std::all_of(std::begin(counts), std::end(counts), [](unsigned c) { return c == 0; });
    if (ok)
        return r + L"OK\n";
    r += L"FAILED\n";
    for (unsigned c = 0; c < ErrorCodeCount; ++c)
        r += errorHeader(PolyhedronErrorCode(c));
    if (unknownCount != 0)
        r += format(L"%d errors: Unknown\n", asInt(unknownCount));
    r += L"Error info:\n";
    for (unsigned c = 1; c < ErrorCodeCount; ++c)
        if (counts[c] != 0 && messages[c].size() != 0)
            r += messages[c].c_str();
    return r;
}

void StdPolyhedronErrorHandler::outputErrorHeader(PolyhedronErrorCode code) const
{
    std::wstring line = errorHeader(code);
    outputMsg(line.c_str());
}

void StdPolyhedronErrorHandler::outputMsg(const wchar_t* text) const
{
    if (!text)
        return;
    std::size_t n = std::wcslen(text);
    for (std::size_t at = 0; at < n; at += cPieceLen)
        writeNarrow(text + at, std::min(cPieceLen, n - at));
}

void StdPolyhedronErrorHandler::output() const
{
    std::wstring r = report();
    outputMsg(r.c_str());
    std::fflush(stdout);
}

}  // namespace vel
