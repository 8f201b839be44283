// Polyhedron error handler that counts the defects per code, collects their messages
// and prints its report to standard output on request.
#pragma once

#include "FacetMath/PolyhedronErrorHandler.h"
#include "FacetMath/VelString.h"

#include <string>

namespace vel {

class FACETMATH_API StdPolyhedronErrorHandler : public IPolyhedronErrorHandler {
public:
    // The size in wide characters of the buffer one message is formatted in.
    static constexpr unsigned cBufLen = 256;

    // The checks of the Euler characteristic and of the edges' vertex indices are
    // switched on, the others off; all three tolerances are set to tolerance.
    explicit StdPolyhedronErrorHandler(double tolerance = 1e-9);
    StdPolyhedronErrorHandler(const StdPolyhedronErrorHandler& o);
    StdPolyhedronErrorHandler(StdPolyhedronErrorHandler&& o);
    StdPolyhedronErrorHandler& operator=(const StdPolyhedronErrorHandler& o);
    StdPolyhedronErrorHandler& operator=(StdPolyhedronErrorHandler&& o);
    ~StdPolyhedronErrorHandler();

    // True when no defect was reported, unknown codes included.
    bool isOk() override;
    bool needCheck(PolyhedronErrorCode code) const override;
    double getTolerance(PolyhedronToleranceType type) const override;
    // Codes 13 and 14 take the face in ints[0] and the vertex in ints[1].
    void putError(PolyhedronErrorCode code, const unsigned* ints, const double* doubles) override;

    // Empties counters and messages; checks and tolerances are kept.
    void reset();
    void checkCode(PolyhedronErrorCode code, bool on);
    void setTolerance(PolyhedronToleranceType type, double value);

    // Writes the report to standard output.
    void output() const;
    // The report as output() writes it.
    std::wstring report() const;

    unsigned counts[ErrorCodeCount];
    unsigned unknownCount;
    VelString messages[ErrorCodeCount];
    bool checks[ErrorCodeCount];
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
