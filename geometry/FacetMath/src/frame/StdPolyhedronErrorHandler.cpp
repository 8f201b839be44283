// Standard polyhedron error handler: counts, messages and the report on standard output.
#include "FacetMath/StdPolyhedronErrorHandler.h"

#include "FacetMath/Library.h"
#include "frame/ErrorReport.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cwchar>

namespace vel {

namespace {

// Writes wide text to standard output without changing the stream's orientation, so
// that narrow output of the application keeps working.
void writeNarrow(const wchar_t* text, std::size_t n)
{
    // The state lives across the loop because one character may depend on those before it in
    // encodings with shift states.
    std::mbstate_t state{};
    char mb[MB_LEN_MAX];
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t len = std::wcrtomb(mb, text[i], &state);
        // A character the current locale cannot express is written as '?'. The state is
        // unspecified after such a failure, so it starts afresh.
        if (len == static_cast<std::size_t>(-1)) {
            mb[0] = '?';
            len = 1;
            state = std::mbstate_t{};
        }
        std::fwrite(mb, 1, len, stdout);
    }
}

// The cast lets const methods such as report() build the same record as the modifying ones. Fields
// may be written through it only on behalf of reset and putError, which are not const.
errorreport::Record recordOf(const StdPolyhedronErrorHandler& h)
{
    auto& m = const_cast<StdPolyhedronErrorHandler&>(h);
    return {m.counts, m.unknownCount, m.messages, m.maxDistance, m.maxDistanceVertex, m.maxDistanceFace};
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
    // cNoIndex means that no vertex or face has been recorded for the largest distance yet.
    maxDistanceVertex = maxDistanceFace = cNoIndex;
}

// Both constructors and the move assignment end in the copy assignment, so a new field has to be
// copied there or it is lost in all four.
StdPolyhedronErrorHandler::StdPolyhedronErrorHandler(const StdPolyhedronErrorHandler& o) { *this = o; }

// A named rvalue reference is an lvalue, so this copies and leaves the source as it was.
StdPolyhedronErrorHandler::StdPolyhedronErrorHandler(StdPolyhedronErrorHandler&& o) { *this = o; }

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

StdPolyhedronErrorHandler& StdPolyhedronErrorHandler::operator=(StdPolyhedronErrorHandler&& o) { return *this = o; }

StdPolyhedronErrorHandler::~StdPolyhedronErrorHandler() = default;

bool StdPolyhedronErrorHandler::isOk() { return errorreport::isOk(counts, unknownCount); }

bool StdPolyhedronErrorHandler::needCheck(PolyhedronErrorCode code) const
{
    // The code is tested first, so an unknown one answers false instead of indexing past the
    // array.
    return errorreport::known(code) && checks[code];
}

double StdPolyhedronErrorHandler::getTolerance(PolyhedronToleranceType type) const
{
    // A type out of range yields cUnset, which callers must not take for a real tolerance.
    return type < ToleranceTypeCount ? tolerances[type] : cUnset;
}

// The record carries no checks or tolerances, so these settings survive a reset.
void StdPolyhedronErrorHandler::reset() { errorreport::reset(recordOf(*this)); }

void StdPolyhedronErrorHandler::checkCode(PolyhedronErrorCode code, bool on)
{
    // Unknown codes are ignored, as are unknown types in setTolerance.
    if (errorreport::known(code))
        checks[code] = on;
}

void StdPolyhedronErrorHandler::setTolerance(PolyhedronToleranceType type, double value)
{
    if (type < ToleranceTypeCount)
        tolerances[type] = value;
}

void StdPolyhedronErrorHandler::putError(PolyhedronErrorCode code, const unsigned* ints, const double* doubles)
{
    // needCheck is not consulted here: whoever reports an error has to ask it beforehand.
    errorreport::putError(recordOf(*this), code, ints, doubles);
}

std::wstring StdPolyhedronErrorHandler::report() const { return errorreport::report(recordOf(*this)); }

void StdPolyhedronErrorHandler::outputErrorHeader(PolyhedronErrorCode code) const
{
    // The temporary string lives until the end of the full expression, so its c_str() stays valid
    // during the call.
    outputMsg(errorreport::errorHeader(recordOf(*this), code).c_str());
}

// Each call of writeNarrow begins with a new conversion state; none is carried over from one piece
// to the next.
void StdPolyhedronErrorHandler::outputMsg(const wchar_t* text) const { errorreport::inPieces(text, writeNarrow); }

void StdPolyhedronErrorHandler::output() const
{
    // Passing the text on through outputMsg gives the report the same narrow conversion as the
    // headers.
    errorreport::report(recordOf(*this), [this](const std::wstring& text) { outputMsg(text.c_str()); });
    // outputMsg leaves its bytes in the stdout buffer, so the finished report is flushed here
    // once.
    std::fflush(stdout);
}

}  // namespace vel
