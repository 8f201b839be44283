// The standard polyhedron error handler and the wide string.
#include "FacetMath/DbgPolyhedronErrorHandler.h"
#include "FacetMath/StdPolyhedronErrorHandler.h"

#include <CommaLocale.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using namespace vel;
using H = IPolyhedronErrorHandler;

// Growth is checked through capacity, which counts characters including the terminator, while
// size() leaves the terminator out.
TEST(VelString, GrowthRules)
{
    VelString s;
    EXPECT_EQ(s.c_str(), nullptr);
    // Appending empty text to a string that has no buffer must not allocate one, so c_str() stays
    // null and callers have to expect that.
    s += L"";
    EXPECT_EQ(s.c_str(), nullptr);
    s += L"ab";
    EXPECT_EQ(s.size(), 2u);
    // The first real append takes the minimum block of cBufLen characters, although "ab" and its
    // terminator need three.
    EXPECT_EQ(s.capacity, 128u);
    EXPECT_EQ(std::wstring(s.c_str()), L"ab");

    VelString t;
    t += std::wstring(200, L'x').c_str();
    // 200 characters and a terminator need 201 places, more than 128, so the capacity becomes 256.
    EXPECT_EQ(t.capacity, 256u);
    VelString u;
    u.reserve(300);
    u += std::wstring(699, L'y').c_str();
    // 699 characters and a terminator need 700 places. The reserved 300 doubles to 600, which is
    // still too small, and then to 1200, so growth starts from the present capacity and not from
    // 128.
    EXPECT_EQ(u.capacity, 1200u);
    EXPECT_EQ(u.size(), 699u);

    // Assigning an empty string must keep the buffer: the pointer and capacity stay as they were,
    // and just the length and the first character drop to zero. Unlike a fresh string, this one
    // then has a non-null c_str().
    const wchar_t* buf = t.c_str();
    t = VelString();
    EXPECT_EQ(t.c_str(), buf);
    EXPECT_EQ(t.capacity, 256u);
    EXPECT_EQ(t.size(), 0u);
    EXPECT_EQ(t.c_str()[0], 0);

    // The copy owns separate storage, so appending to it leaves the source at "ab".
    VelString copy(s);
    copy += L"cd";
    EXPECT_EQ(std::wstring(copy.c_str()), L"abcd");
    EXPECT_EQ(std::wstring(s.c_str()), L"ab");
    // Self-assignment must not release or truncate the text before reading it.
    copy = copy;
    EXPECT_EQ(copy.size(), 4u);

    // Appending a string's own text to itself across a growth.
    VelString self;
    self += std::wstring(100, L'z').c_str();
    // 100 characters fit in 128 places but 200 do not, so this append has to grow while its
    // argument points into the old buffer. Releasing that buffer before the text is copied would
    // read freed memory.
    self += self.c_str();
    EXPECT_EQ(self.size(), 200u);
    EXPECT_EQ(std::wstring(self.c_str()), std::wstring(200, L'z'));
    EXPECT_EQ(VelString::cBufLen, 128u);
}

TEST(StdPolyhedronErrorHandler, FreshHandlerChecksEulerAndEdgeVertexesOnly)
{
    StdPolyhedronErrorHandler h;
    EXPECT_TRUE(h.isOk());
    EXPECT_EQ(h.report(), L"VelPolyhedron::check: OK\n");
    // Codes 0, 1 and 2 are enabled from the start; the remaining ones must be switched on with
    // checkCode.
    for (unsigned c = 0; c < H::ErrorCodeCount; ++c)
        EXPECT_EQ(h.needCheck(H::PolyhedronErrorCode(c)), c <= 2) << c;
    // A code outside the table answers false, so a caller can ask without checking the range
    // first.
    EXPECT_FALSE(h.needCheck(H::PolyhedronErrorCode(20)));
    h.checkCode(H::DoubleVertex, true);
    EXPECT_TRUE(h.needCheck(H::DoubleVertex));
    EXPECT_EQ(h.getTolerance(H::PolyhedronToleranceType(1)), 1e-9);
    // Type 3 is no known tolerance and yields 1e300, the value the library's records use for
    // unset.
    EXPECT_EQ(h.getTolerance(H::PolyhedronToleranceType(3)), 1e300);
    h.checkCode(H::DoubleVertex, false);
    EXPECT_FALSE(h.needCheck(H::DoubleVertex));
    // Writes with an unknown code or tolerance type must be ignored. The two reads at the end show
    // that the valid distance tolerance took its value and that the normal tolerance kept its
    // default.
    h.checkCode(H::PolyhedronErrorCode(40), false);
    h.setTolerance(H::DistanceTolerance, 0.5);
    h.setTolerance(H::PolyhedronToleranceType(9), 0.5);
    EXPECT_EQ(h.getTolerance(H::DistanceTolerance), 0.5);
    EXPECT_EQ(h.getTolerance(H::NormalTolerance), 1e-9);
}

TEST(StdPolyhedronErrorHandler, VertexOffPlaneReport)
{
    // Vertex 3 of face 7, in the order the check passes them: the face, then the vertex.
    StdPolyhedronErrorHandler h;
    // The message names the vertex before the face, so the handler has to swap the two integers
    // when it prints them.
    const unsigned ints[] = {7, 3};
    const double doubles[] = {0.5};
    h.putError(H::VertexOffPlane, ints, doubles);
    EXPECT_FALSE(h.isOk());
    EXPECT_EQ(h.report(),
              L"VelPolyhedron::check: FAILED\n"
              L"1 errors: Vertex is not in plane (5.000000e-01 - max distance for vertex 3 face 7)\n"
              L"Error info:\n"
              L"Vertex 3 is not on face 7 plane: distance 5.000000e-01\n");
    // The second distance, 0.25, is below the stored 0.5, so neither the maximum nor the vertex
    // recorded with it may change.
    const unsigned smaller[] = {8, 4};
    const double less[] = {0.25};
    h.putError(H::VertexOffPlane, smaller, less);
    EXPECT_EQ(h.maxDistanceVertex, 3u);
    EXPECT_EQ(h.maxDistance, 0.5);

    // The numbers keep C's form where the user's locale writes a decimal comma.
    qvltest::CommaLocale comma;
    // If the comma locale could not be set, the comparison below would prove nothing, hence the
    // hard stop.
    ASSERT_TRUE(comma.Active());
    StdPolyhedronErrorHandler local;
    local.putError(H::VertexOffPlane, ints, doubles);
    const unsigned face[] = {2};
    const double area[] = {-0.125};
    local.putError(H::NonPositiveArea, face, area);
    // Summary lines come first and the details follow under "Error info". The summary for the area
    // carries no number, while its detail prints -0.125 as -1.250000e-01.
    EXPECT_EQ(local.report(),
              L"VelPolyhedron::check: FAILED\n"
              L"1 errors: Vertex is not in plane (5.000000e-01 - max distance for vertex 3 face 7)\n"
              L"1 errors: Face area <= 0\n"
              L"Error info:\n"
              L"Vertex 3 is not on face 7 plane: distance 5.000000e-01\n"
              L"Area of face 2 is negative: -1.250000e-01\n");
}

TEST(StdPolyhedronErrorHandler, PairedCodesShareOneSummaryLine)
{
    StdPolyhedronErrorHandler h;
    // The integers are the edge and the bad vertex index. Which end of the edge is wrong follows
    // from the code alone.
    const unsigned ints[] = {5, 99};
    h.putError(H::EdgeVertex0OutOfRange, ints, nullptr);
    h.putError(H::EdgeVertex1OutOfRange, ints, nullptr);
    // One error of each code adds up to 2 in the shared summary line, but each keeps its own
    // detail line.
    EXPECT_EQ(h.report(),
              L"VelPolyhedron::check: FAILED\n"
              L"2 errors:! Edge has exceeded vertex\n"
              L"Error info:\n"
              L"Edge 5 has vertex 0 with exceeded index 99\n"
              L"Edge 5 has vertex 1 with exceeded index 99\n");

    // The pair's line stands at its first code whichever of the two was met.
    StdPolyhedronErrorHandler only;
    only.putError(H::EdgeVertex1OutOfRange, ints, nullptr);
    EXPECT_EQ(only.report(),
              L"VelPolyhedron::check: FAILED\n"
              L"1 errors:! Edge has exceeded vertex\n"
              L"Error info:\n"
              L"Edge 5 has vertex 1 with exceeded index 99\n");
    const unsigned edge[] = {3, 0xFFFFFFFFu};
    // The second codes of three pairs, each reported without its partner. The exclamation mark
    // belongs to the out-of-range wording and is missing from the other two, so the texts must
    // match to the character.
    for (const auto& [code, line] : {std::pair{H::EdgeFace1OutOfRange, L"1 errors:! Edge has exceeded face\n"},
                                     std::pair{H::EdgeFace1Undefined, L"1 errors: Edge has exceeded face\n"},
                                     std::pair{H::Face1MissesEdge, L"1 errors: Edge has exceeded face\n"}}) {
        StdPolyhedronErrorHandler second;
        second.putError(code, edge, nullptr);
        const std::wstring report = second.report();
        // "FAILED" and its newline are 7 characters, so the summary line must start right behind
        // the header. If the line were absent, find would return npos and the comparison would
        // fail as well.
        EXPECT_EQ(report.find(L"FAILED\n") + 7, report.find(line)) << int(code);
    }
}

TEST(StdPolyhedronErrorHandler, MissingIndexPrintsAsMinusOneAndEulerLineIsItsText)
{
    StdPolyhedronErrorHandler h;
    // 5 - 9 + 6 - 2 is 0, yet the line must end in -1: the handler prints the fourth number it was
    // given, read as signed, and does not work out the sum itself.
    const unsigned euler[] = {5, 9, 6, 0xFFFFFFFF};
    h.putError(H::EulerCharacteristic, euler, nullptr);
    // An index of all one bits is printed as -1 and not as 4294967295.
    const unsigned face[] = {2, 0xFFFFFFFF};
    h.putError(H::FaceVertexOutOfRange, face, nullptr);
    // The Euler error appears just as its summary sentence, without an error count and without a
    // line under "Error info".
    EXPECT_EQ(h.report(),
              L"VelPolyhedron::check: FAILED\n"
              L"Euler: Faces (5) - Edges (9) + Vertices (6) - 2 = -1\n"
              L"1 errors:! Face has exceeded vertex\n"
              L"Error info:\n"
              L"Face 2 has vertex with exceeded -1 index\n");
}

TEST(StdPolyhedronErrorHandler, UnknownCodesAreNeverReportedAsOk)
{
    StdPolyhedronErrorHandler h;
    // Null arrays are passed on purpose: for a code it does not know, the handler cannot tell how
    // many numbers belong to it and must not read any.
    h.putError(H::PolyhedronErrorCode(25), nullptr, nullptr);
    EXPECT_FALSE(h.isOk());
    EXPECT_EQ(h.report(), L"VelPolyhedron::check: FAILED\n1 errors: Unknown\nError info:\n");
    // Codes are signed: a negative one is unknown too, and no switch answers it.
    h.putError(H::PolyhedronErrorCode(-1), nullptr, nullptr);
    // Codes 25 and -1 land in the same counter.
    EXPECT_EQ(h.unknownCount, 2u);
    // Enabling a negative code must have no effect; used as an index it would reach in front of
    // the table.
    h.checkCode(H::PolyhedronErrorCode(-1), true);
    EXPECT_FALSE(h.needCheck(H::PolyhedronErrorCode(-1)));
}

TEST(DbgPolyhedronErrorHandler, ChecksEveryCodeAndReportsLikeTheStandardOne)
{
    DbgPolyhedronErrorHandler d(0.25);
    // The range runs one step past both ends, so -1 and 20 must be refused while 0 to 19 are all
    // enabled without any call to checkCode.
    for (int c = -1; c <= 20; ++c)
        EXPECT_EQ(d.needCheck(H::PolyhedronErrorCode(c)), c >= 0 && c < 20) << c;
    EXPECT_EQ(d.getTolerance(H::OffsetTolerance), 0.25);
    EXPECT_EQ(d.getTolerance(H::PolyhedronToleranceType(3)), 1e300);
    EXPECT_EQ(DbgPolyhedronErrorHandler::cBufLen, 256u);
    EXPECT_EQ(StdPolyhedronErrorHandler::cBufLen, 256u);
    StdPolyhedronErrorHandler s;
    const unsigned ints[] = {7, 3};
    const double doubles[] = {0.5};
    // The casts give both elements one type, as the braced list needs, and make the calls go
    // through the interface.
    for (IPolyhedronErrorHandler* h :
         {static_cast<IPolyhedronErrorHandler*>(&d), static_cast<IPolyhedronErrorHandler*>(&s)})
        h->putError(H::VertexOffPlane, ints, doubles);
    EXPECT_EQ(d.report(), s.report());
    EXPECT_EQ(d.maxDistanceVertex, 3u);
    EXPECT_EQ(d.maxDistanceFace, 7u);
    // The copy is taken before the reset, so it must keep its own errors and messages when the
    // source is emptied.
    DbgPolyhedronErrorHandler copy(d);
    d.reset();
    EXPECT_TRUE(d.isOk());
    // After a reset the worst vertex is no index again and not 0, which would name a real vertex.
    EXPECT_EQ(d.maxDistanceVertex, cNoIndex);
    EXPECT_FALSE(copy.isOk());
    // This handler writes to stderr, whereas the standard one writes to stdout. The narrow
    // comparison string is built character by character, which works because the report is plain
    // ASCII.
    testing::internal::CaptureStderr();
    copy.output();
    const std::wstring ref = copy.report();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string(ref.begin(), ref.end()));
}

TEST(StdPolyhedronErrorHandler, ResetCopyAndOutput)
{
    StdPolyhedronErrorHandler h(0.25);
    // The first two numbers are the edges, the last two the faces they lie between.
    const unsigned ints[] = {1, 2, 3, 4};
    h.putError(H::DuplicateEdge, ints, nullptr);
    h.checkCode(H::UnusedVertex, false);
    StdPolyhedronErrorHandler copy(h);
    StdPolyhedronErrorHandler assigned;
    assigned = h;
    EXPECT_EQ(copy.report(), h.report());
    EXPECT_EQ(assigned.report(), h.report());
    EXPECT_FALSE(assigned.needCheck(H::UnusedVertex));
    EXPECT_EQ(assigned.getTolerance(H::OffsetTolerance), 0.25);
    // A reset drops errors and message texts but keeps the settings: the disabled code and the
    // tolerance of 0.25 survive it.
    h.reset();
    EXPECT_TRUE(h.isOk());
    EXPECT_FALSE(h.needCheck(H::UnusedVertex));
    EXPECT_EQ(h.getTolerance(H::OffsetTolerance), 0.25);
    EXPECT_EQ(h.messages[H::DuplicateEdge].size(), 0u);
    // The copy was made before the reset and still holds the error.
    EXPECT_FALSE(copy.isOk());

    testing::internal::CaptureStdout();
    copy.output();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out,
              "VelPolyhedron::check: FAILED\n1 errors: The same edges\nError info:\n"
              "Edges 1 and 2 between faces 3 and 4 are the same\n");
}

TEST(StdPolyhedronErrorHandler, LongReportsAreWrittenWhole)
{
    StdPolyhedronErrorHandler h;
    // 500 detail lines take the report far beyond the handler's 256-character buffer length, so
    // output cut to a fixed buffer would show up here.
    for (unsigned i = 0; i < 500; ++i) {
        const unsigned ints[] = {i};
        h.putError(H::UnusedVertex, ints, nullptr);
    }
    testing::internal::CaptureStdout();
    h.output();
    std::string out = testing::internal::GetCapturedStdout();
    std::wstring ref = h.report();
    // Guards the test itself: with a short report the comparison below would no longer cover long
    // output.
    EXPECT_GT(ref.size(), 8000u);
    EXPECT_EQ(out, std::string(ref.begin(), ref.end()));
}
