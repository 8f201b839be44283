// Counting, messages and the report text of the polyhedron error handlers.
#include "frame/ErrorReport.h"

#include "FacetMath/Library.h"

#include <qvl/utils/StringUtils.h>

#include <algorithm>
#include <cstdarg>
#include <cwchar>

namespace vel {
namespace errorreport {

namespace {

// The size in wide characters of the buffer one message is formatted in.
constexpr unsigned cMsgLen = 256;

// Unsigned values are shown as signed, so a missing index reads -1.
inline int asInt(unsigned v) { return static_cast<int>(v); }

// The numbers of the messages are C's ("1.5e-03"), whatever locale the
// program that reports runs in.
std::wstring format(const wchar_t* fmt, ...)
{
    // The scope object must stay alive until vswprintf has run, since that call reads the locale
    // for its decimal point.
    const qvl::utils::CLocaleScope numbers;
    // The terminator takes one place, so a message has at most 255 characters.
    wchar_t buf[cMsgLen];
    va_list args;
    va_start(args, fmt);
    int n = std::vswprintf(buf, cMsgLen, fmt, args);
    va_end(args);
    // When the text does not fit, vswprintf returns a negative number, not the needed length as
    // snprintf does. The zero in the last place bounds the read that builds the returned string.
    if (n < 0)
        buf[cMsgLen - 1] = 0;  // truncated: keep what fitted
    return buf;
}

}  // namespace

bool isOk(const unsigned* counts, unsigned unknownCount)
{
    // A code outside the known range has no counter of its own, so it must be asked about
    // separately for the answer to be complete.
    return unknownCount == 0 && std::all_of(counts, counts + cCodes, [](unsigned c) { return c == 0; });
}

void reset(const Record& r)
{
    // The record is const, yet its pointers and references lead to the handler's own members, and
    // those are what gets cleared.
    std::fill(r.counts, r.counts + cCodes, 0u);
    r.unknownCount = 0;
    for (unsigned c = 0; c < cCodes; ++c)
        r.messages[c].clear();
    r.maxDistance = 0;
    // With the distance back at 0 no vertex or face is named until a positive distance is
    // reported.
    r.maxDistanceVertex = r.maxDistanceFace = cNoIndex;
}

// Counts one error, updates the largest distance and appends one line to the messages of its code.
// The caller must supply as many ints and doubles as the code's branch below reads, up to seven
// ints for CoincidentFaces; only a null pointer is replaced by zeros.
void putError(const Record& r, Code code, const unsigned* ints, const double* doubles)
{
    if (!known(code)) {
        // An unknown code must stop here, because it would index past the counters and messages.
        ++r.unknownCount;
        return;
    }
    // The counter goes up before any text is made, so the summary does not depend on the message.
    ++r.counts[code];
    // A report without arguments still counts; its message shows zeros.
    static const unsigned noInts[7] = {};
    static const double noDoubles[1] = {};
    const unsigned* i = ints ? ints : noInts;
    const double* d = doubles ? doubles : noDoubles;
    // Codes 13 and 14 come with the face first and the vertex second.
    if (code == IPolyhedronErrorHandler::VertexOffPlane && d[0] > r.maxDistance) {
        // Only a strictly larger distance replaces the record, so the first of equal ones stays:
        // 0.2, 0.5, 0.5 keeps the vertex and face of the second report. A distance of 0 leaves the
        // indices at cNoIndex.
        r.maxDistance = d[0];
        r.maxDistanceVertex = i[1];
        r.maxDistanceFace = i[0];
    }
    std::wstring msg;
    switch (code) {
    case IPolyhedronErrorHandler::EulerCharacteristic:
        // The fourth number is the caller's result and is not computed here. A cube would give 6 -
        // 12 + 8 - 2 = 0.
        msg = format(L"Euler: Faces (%d) - Edges (%d) + Vertices (%d) - 2 = %d\n", asInt(i[0]), asInt(i[1]),
                     asInt(i[2]), asInt(i[3]));
        break;
    case IPolyhedronErrorHandler::EdgeVertex0OutOfRange:
    case IPolyhedronErrorHandler::EdgeVertex1OutOfRange:
        // Both codes of a pair share one text; the code itself supplies the 0 or 1 that tells
        // which end of the edge is meant.
        msg = format(L"Edge %d has vertex %d with exceeded index %d\n", asInt(i[0]),
                     code == IPolyhedronErrorHandler::EdgeVertex0OutOfRange ? 0 : 1, asInt(i[1]));
        break;
    case IPolyhedronErrorHandler::EdgeFace0OutOfRange:
    case IPolyhedronErrorHandler::EdgeFace1OutOfRange:
        msg = format(L"Edge %d has face %d with exceeded index %d\n", asInt(i[0]),
                     code == IPolyhedronErrorHandler::EdgeFace0OutOfRange ? 0 : 1, asInt(i[1]));
        break;
    case IPolyhedronErrorHandler::EdgeFace0Undefined:
    case IPolyhedronErrorHandler::EdgeFace1Undefined:
        // Only the edge number is read here, as an undefined face has no index to show.
        msg = format(L"Edge %d has undefined (null) face %d\n", asInt(i[0]),
                     code == IPolyhedronErrorHandler::EdgeFace0Undefined ? 0 : 1);
        break;
    case IPolyhedronErrorHandler::EdgeEqualVertexes:
        msg = format(L"Edge %d has equal vertex indices %d\n", asInt(i[0]), asInt(i[1]));
        break;
    case IPolyhedronErrorHandler::EdgeEqualFaces:
        msg = format(L"Edge %d has equal face indices %d\n", asInt(i[0]), asInt(i[1]));
        break;
    case IPolyhedronErrorHandler::CoincidentFaces:
        // This branch reads seven ints, which sets the length of the zero array used for a null
        // pointer.
        msg = format(
            L"Faces %d and %d are almost coincident with common edge %d (%d in 1st face and %d in 2nd face) with "
            L"vertex0=%d vertex1=%d\n",
            asInt(i[0]), asInt(i[1]), asInt(i[2]), asInt(i[3]), asInt(i[4]), asInt(i[5]), asInt(i[6]));
        break;
    case IPolyhedronErrorHandler::Face0MissesEdge:
    case IPolyhedronErrorHandler::Face1MissesEdge:
        // Here the face index comes first and the edge second, the reverse of the edge codes
        // above.
        msg = format(L"Face %d (with #%d) of edge %d does not have this edge\n",
                     code == IPolyhedronErrorHandler::Face0MissesEdge ? 0 : 1, asInt(i[0]), asInt(i[1]));
        break;
    case IPolyhedronErrorHandler::FaceVertexOutOfRange:
        msg = format(L"Face %d has vertex with exceeded %d index\n", asInt(i[0]), asInt(i[1]));
        break;
    case IPolyhedronErrorHandler::VertexOffPlane:
        // The text names the vertex first, so the two arguments are taken in reverse order.
        msg = format(L"Vertex %d is not on face %d plane: distance %e\n", asInt(i[1]), asInt(i[0]), d[0]);
        break;
    case IPolyhedronErrorHandler::DoubleVertex:
        msg = format(L"Double vertex %d in face %d\n", asInt(i[1]), asInt(i[0]));
        break;
    case IPolyhedronErrorHandler::NonPositiveArea:
        msg = format(L"Area of face %d is negative: %e\n", asInt(i[0]), d[0]);
        break;
    case IPolyhedronErrorHandler::SelfIntersectedFace:
        msg = format(L"Face %d is self intersected\n", asInt(i[0]));
        break;
    case IPolyhedronErrorHandler::TooFewVertexes:
        msg = format(L"Face %d has less than 3 vertices: %d\n", asInt(i[0]), asInt(i[1]));
        break;
    case IPolyhedronErrorHandler::DuplicateEdge:
        msg = format(L"Edges %d and %d between faces %d and %d are the same\n", asInt(i[0]), asInt(i[1]), asInt(i[2]),
                     asInt(i[3]));
        break;
    case IPolyhedronErrorHandler::UnusedVertex:
        msg = format(L"Vertex %d is not used\n", asInt(i[0]));
        break;
    default:
        break;
    }
    // Messages of one code are joined in the order of the reports, each ending in its own line
    // break. A known code without a branch above adds nothing.
    r.messages[code] += msg.c_str();
}

std::wstring errorHeader(const Record& r, Code code)
{
    if (!known(code))
        return std::wstring();
    const unsigned* counts = r.counts;
    // A pair of codes has one line, at its first code, counting both of them.
    unsigned n = counts[code];
    switch (code) {
    case IPolyhedronErrorHandler::EdgeVertex0OutOfRange:
    case IPolyhedronErrorHandler::EdgeFace0OutOfRange:
    case IPolyhedronErrorHandler::EdgeFace0Undefined:
    case IPolyhedronErrorHandler::Face0MissesEdge:
        // The second code of a pair must directly follow the first in the enumeration. With 2
        // errors on vertex 0 and 3 on vertex 1, the line of the first code says 5.
        n += counts[code + 1];
        break;
    case IPolyhedronErrorHandler::EdgeVertex1OutOfRange:
    case IPolyhedronErrorHandler::EdgeFace1OutOfRange:
    case IPolyhedronErrorHandler::EdgeFace1Undefined:
    case IPolyhedronErrorHandler::Face1MissesEdge:
        // The second code stays silent even when only it was reported, since the line of the first
        // code already counts it.
        return std::wstring();
    default:
        break;
    }
    // Reached with the joint count, so a pair gets its line when either of its codes occurred.
    if (n == 0)
        return std::wstring();
    switch (code) {
    case IPolyhedronErrorHandler::EulerCharacteristic:
        // This code shows its stored message in place of a count. The test turns a null text into
        // an empty one, because a wstring must not be built from null.
        return r.messages[code].c_str() ? r.messages[code].c_str() : L"";
    case IPolyhedronErrorHandler::EdgeVertex0OutOfRange:
        return format(L"%d errors:! Edge has exceeded vertex\n", asInt(n));
    case IPolyhedronErrorHandler::EdgeFace0OutOfRange:
        return format(L"%d errors:! Edge has exceeded face\n", asInt(n));
    case IPolyhedronErrorHandler::EdgeFace0Undefined:
        return format(L"%d errors: Edge has exceeded face\n", asInt(n));
    case IPolyhedronErrorHandler::EdgeEqualVertexes:
        return format(L"%d errors: Edge has coincident vertices\n", asInt(n));
    case IPolyhedronErrorHandler::EdgeEqualFaces:
        return format(L"%d errors: Edge has coincident faces\n", asInt(n));
    case IPolyhedronErrorHandler::CoincidentFaces:
        return format(L"%d errors: Faces are coincident\n", asInt(n));
    case IPolyhedronErrorHandler::Face0MissesEdge:
        return format(L"%d errors: Edge has exceeded face\n", asInt(n));
    case IPolyhedronErrorHandler::FaceVertexOutOfRange:
        return format(L"%d errors:! Face has exceeded vertex\n", asInt(n));
    case IPolyhedronErrorHandler::VertexOffPlane:
        // The distance and its indices belong to the worst vertex of all reports, not to the
        // latest one.
        return format(L"%d errors: Vertex is not in plane (%e - max distance for vertex %d face %d)\n", asInt(n),
                      r.maxDistance, asInt(r.maxDistanceVertex), asInt(r.maxDistanceFace));
    case IPolyhedronErrorHandler::DoubleVertex:
        return format(L"%d errors: Double vertex in face\n", asInt(n));
    case IPolyhedronErrorHandler::NonPositiveArea:
        return format(L"%d errors: Face area <= 0\n", asInt(n));
    case IPolyhedronErrorHandler::SelfIntersectedFace:
        return format(L"%d errors: Face self intersection\n", asInt(n));
    case IPolyhedronErrorHandler::TooFewVertexes:
        return format(L"%d errors: Face has < 3 vertices\n", asInt(n));
    case IPolyhedronErrorHandler::DuplicateEdge:
        return format(L"%d errors: The same edges\n", asInt(n));
    case IPolyhedronErrorHandler::UnusedVertex:
        return format(L"%d errors: Unused vertexes\n", asInt(n));
    default:
        return std::wstring();
    }
}

void report(const Record& r, const std::function<void(const std::wstring&)>& emit)
{
    // The order of the calls to emit is the order of the text, and a sink may get empty strings,
    // as errorHeader returns one for each code without a line.
    emit(L"VelPolyhedron::check: ");
    // Unknown codes count as failures too: a failing check is never reported as OK.
    if (isOk(r.counts, r.unknownCount)) {
        emit(L"OK\n");
        return;
    }
    emit(L"FAILED\n");
    for (unsigned c = 0; c < cCodes; ++c)
        emit(errorHeader(r, Code(c)));
    // Unknown codes leave no message behind, so this count is their only trace in the report.
    if (r.unknownCount != 0)
        emit(format(L"%d errors: Unknown\n", asInt(r.unknownCount)));
    emit(L"Error info:\n");
    // The loop begins at 1, so messages of code 0 are not listed in this part.
    for (unsigned c = 1; c < cCodes; ++c)
        if (r.counts[c] != 0 && r.messages[c].size() != 0)
            emit(r.messages[c].c_str());
}

std::wstring report(const Record& r)
{
    std::wstring text;
    // Joining the same pieces that the other overload emits keeps the returned text and the
    // written one identical.
    report(r, [&](const std::wstring& piece) { text += piece; });
    return text;
}

}  // namespace errorreport
}  // namespace vel
