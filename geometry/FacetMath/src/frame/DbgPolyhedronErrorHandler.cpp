// Debug polyhedron error handler: every code looked for, the report on standard error,
// the nearest thing to a debugger channel here.
#include "FacetMath/DbgPolyhedronErrorHandler.h"

#include "FacetMath/Library.h"
#include "frame/ErrorReport.h"

#include <algorithm>
#include <cstdio>

namespace vel {

namespace {

// A piece handed over by inPieces is a pointer into a longer text with no terminator at the
// piece's end, so the precision is what stops the write. Without it the first piece would print
// the whole rest.
void writeError(const wchar_t* text, std::size_t n) { std::fprintf(stderr, "%.*ls", static_cast<int>(n), text); }

errorreport::Record recordOf(const DbgPolyhedronErrorHandler& h)
{
    // Record refers to the members by non-const pointer and reference, while the reporting methods
    // are const; those only read through it. The record must not outlive the handler it refers to.
    auto& m = const_cast<DbgPolyhedronErrorHandler&>(h);
    return {m.errorCounts, m.unknownCount, m.messages, m.maxDistance, m.maxDistanceVertex, m.maxDistanceFace};
}

}  // namespace

// One tolerance is given to every type; setTolerance changes them singly afterwards.
DbgPolyhedronErrorHandler::DbgPolyhedronErrorHandler(double tolerance)
{
    std::fill(std::begin(errorCounts), std::end(errorCounts), 0u);
    unknownCount = 0;
    std::fill(std::begin(tolerances), std::end(tolerances), tolerance);
    maxDistance = 0;
    maxDistanceVertex = maxDistanceFace = cNoIndex;
}

DbgPolyhedronErrorHandler::DbgPolyhedronErrorHandler(const DbgPolyhedronErrorHandler& o) { *this = o; }

// The named parameter o is an lvalue, so this runs the copying assignment and the source keeps its
// report.
DbgPolyhedronErrorHandler::DbgPolyhedronErrorHandler(DbgPolyhedronErrorHandler&& o) { *this = o; }

DbgPolyhedronErrorHandler& DbgPolyhedronErrorHandler::operator=(const DbgPolyhedronErrorHandler& o)
{
    if (this == &o)
        return *this;
    std::copy(std::begin(o.errorCounts), std::end(o.errorCounts), errorCounts);
    unknownCount = o.unknownCount;
    for (unsigned i = 0; i < ErrorCodeCount; ++i)
        messages[i] = o.messages[i];
    std::copy(std::begin(o.tolerances), std::end(o.tolerances), tolerances);
    maxDistance = o.maxDistance;
    maxDistanceVertex = o.maxDistanceVertex;
    maxDistanceFace = o.maxDistanceFace;
    return *this;
}

// Assigning from o, an lvalue here, picks the copying overload, so this does not call itself.
DbgPolyhedronErrorHandler& DbgPolyhedronErrorHandler::operator=(DbgPolyhedronErrorHandler&& o) { return *this = o; }

DbgPolyhedronErrorHandler::~DbgPolyhedronErrorHandler() = default;

bool DbgPolyhedronErrorHandler::isOk() { return errorreport::isOk(errorCounts, unknownCount); }

bool DbgPolyhedronErrorHandler::needCheck(PolyhedronErrorCode code) const { return errorreport::known(code); }

double DbgPolyhedronErrorHandler::getTolerance(PolyhedronToleranceType type) const
{
    // A type past the end reads as cUnset, and setTolerance ignores it.
    return type < ToleranceTypeCount ? tolerances[type] : cUnset;
}

// Clears the counts, messages and largest distance; the tolerances stay as set.
void DbgPolyhedronErrorHandler::reset() { errorreport::reset(recordOf(*this)); }

void DbgPolyhedronErrorHandler::setTolerance(PolyhedronToleranceType type, double value)
{
    if (type < ToleranceTypeCount)
        tolerances[type] = value;
}

void DbgPolyhedronErrorHandler::putError(PolyhedronErrorCode code, const unsigned* ints, const double* doubles)
{
    errorreport::putError(recordOf(*this), code, ints, doubles);
}

std::wstring DbgPolyhedronErrorHandler::report() const { return errorreport::report(recordOf(*this)); }

void DbgPolyhedronErrorHandler::outputErrorHeader(PolyhedronErrorCode code) const
{
    // A code with nothing to tell gives an empty header, for which outputMsg writes nothing.
    outputMsg(errorreport::errorHeader(recordOf(*this), code).c_str());
}

// A text of 9000 characters goes out as pieces of 4000, 4000 and 1000; a null text writes nothing.
void DbgPolyhedronErrorHandler::outputMsg(const wchar_t* text) const { errorreport::inPieces(text, writeError); }

void DbgPolyhedronErrorHandler::output() const
{
    // Each part is written as soon as it is made, so the whole report is not gathered in memory
    // first.
    errorreport::report(recordOf(*this), [this](const std::wstring& text) { outputMsg(text.c_str()); });
}

}  // namespace vel
