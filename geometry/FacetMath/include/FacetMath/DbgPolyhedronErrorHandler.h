// Polyhedron error handler that looks for every defect and writes its report to the
// debugging channel, which here is the standard error stream.
#pragma once

#include "FacetMath/PolyhedronErrorHandler.h"
#include "FacetMath/VelString.h"

#include <string>

namespace vel {

class FACETMATH_API DbgPolyhedronErrorHandler : public IPolyhedronErrorHandler {
public:
    // The size in wide characters of the buffer one message is formatted in.
    static constexpr unsigned cBufLen = 256;

    // All three tolerances are set to tolerance.
    explicit DbgPolyhedronErrorHandler(double tolerance = 1e-9);
    DbgPolyhedronErrorHandler(const DbgPolyhedronErrorHandler& o);
    DbgPolyhedronErrorHandler(DbgPolyhedronErrorHandler&& o);
    DbgPolyhedronErrorHandler& operator=(const DbgPolyhedronErrorHandler& o);
    DbgPolyhedronErrorHandler& operator=(DbgPolyhedronErrorHandler&& o);
    ~DbgPolyhedronErrorHandler();

    // True when no defect was reported, unknown codes included.
    bool isOk() override;
    // Every code 0..19 is looked for.
    bool needCheck(PolyhedronErrorCode code) const override;
    double getTolerance(PolyhedronToleranceType type) const override;
    // Codes 13 and 14 take the face in ints[0] and the vertex in ints[1].
    void putError(PolyhedronErrorCode code, const unsigned* ints, const double* doubles) override;

    // Empties counters and messages; the tolerances are kept.
    void reset();
    void setTolerance(PolyhedronToleranceType type, double value);

    // Writes the report to standard error.
    void output() const;
    // The report as output() writes it.
    std::wstring report() const;

    unsigned errorCounts[ErrorCodeCount];
    unsigned unknownCount;
    VelString messages[ErrorCodeCount];
    double tolerances[ToleranceTypeCount];
    double maxDistance;
    unsigned maxDistanceVertex, maxDistanceFace;

protected:
    // Writes the summary line of one code (nothing for a code without a line of its own).
    void outputErrorHeader(PolyhedronErrorCode code) const;
    // Writes text in pieces of at most 4000 characters.
    void outputMsg(const wchar_t* text) const;
};

}  // namespace vel
