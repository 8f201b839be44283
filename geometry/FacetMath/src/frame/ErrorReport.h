// What the two polyhedron error handlers share: the counting and the messages of a
// report, the summary lines and the whole report text. Both keep the same counters,
// texts and largest distance; only their sinks and their switches differ.
#pragma once

#include "FacetMath/PolyhedronErrorHandler.h"
#include "FacetMath/VelString.h"

#include <functional>
#include <string>

namespace vel {
namespace errorreport {

using Code = IPolyhedronErrorHandler::PolyhedronErrorCode;
constexpr unsigned cCodes = IPolyhedronErrorHandler::ErrorCodeCount;

inline bool known(Code code) { return code >= 0 && code < IPolyhedronErrorHandler::ErrorCodeCount; }

// The state both handlers record into, by reference to their own members.
struct Record {
    unsigned* counts;
    unsigned& unknownCount;
    VelString* messages;
    double& maxDistance;
    unsigned& maxDistanceVertex;
    unsigned& maxDistanceFace;
};

void putError(const Record& r, Code code, const unsigned* ints, const double* doubles);
bool isOk(const unsigned* counts, unsigned unknownCount);
void reset(const Record& r);
// The summary line of one code; empty for a code without a line of its own.
std::wstring errorHeader(const Record& r, Code code);
// The report as output writes it, text by text: the header, each summary line, the
// messages of each code.
void report(const Record& r, const std::function<void(const std::wstring&)>& emit);
std::wstring report(const Record& r);
// The pieces of at most 4000 characters that a long text is written in.
template <class Write>
void inPieces(const wchar_t* text, Write write);

}  // namespace errorreport
}  // namespace vel

#include <cwchar>

template <class Write>
void vel::errorreport::inPieces(const wchar_t* text, Write write)
{
    if (!text)
        return;
    const std::size_t n = std::wcslen(text), piece = 4000;
    for (std::size_t at = 0; at < n; at += piece)
        write(text + at, n - at < piece ? n - at : piece);
}
