/*
 * Checks how a frame's metadata becomes a pair of 4x4 matrices, one for each eye. Test metadata is
 * a map from text keys to text values, holding either sixteen numbers in one string or a basis
 * record of spin, translation and magnification. The cases cover which source wins, how strictly
 * the text is parsed, which records are refused and how a basis is laid out in the matrix. Number
 * runs with distinct starts make the chosen source visible in the result.
 */
#include "FrameStereoTransform.h"

#include <qvl/helpers/Ref.h>
#include <qvl/utils/StringUtils.h>

#include <CommaLocale.h>
#include <SimpleMap.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace clipmodelbind;
using Entries = std::map<std::string, std::string>;

// Callers often write Metadata(...).Get() inside a call; the temporary reference keeps the map
// alive until that full expression ends.
qvl::Ref<qvl::ISimpleMap> Metadata(const Entries& entries)
{
    qvl::Ref<qvl::ISimpleMap> map(static_cast<qvl::ISimpleMap*>(new qvl::SimpleMap()));
    for (const auto& entry : entries)
        map->SetString(entry.first.c_str(), entry.second.c_str());
    return map;
}

// Sixteen numbers first, first + 1, ... as the recorder writes them.
std::string MatrixText(double first, int count = 16)
{
    // Single spaces separate the numbers and none follows the last, so text appended by a test
    // touches the final number: MatrixText(7) + "mm" ends in "22mm".
    std::ostringstream text;
    for (int i = 0; i < count; ++i)
        text << (i ? " " : "") << first + i;
    return text.str();
}

// Copying into a vector makes EXPECT_EQ compare the sixteen elements, exactly and without
// tolerance, instead of two pointers.
std::vector<double> Values(const double m[16]) { return std::vector<double>(m, m + 16); }
// The values that MatrixText(first) spells out, for use as the expected result.
std::vector<double> Sequence(double first)
{
    std::vector<double> v;
    for (int i = 0; i < 16; ++i)
        v.push_back(first + i);
    return v;
}

// Keys take the form BasisLeft\SpinT, and an entry already under that key is overwritten.
void AddBasis(Entries& entries, const std::string& name, const std::map<std::string, std::string>& values)
{
    for (const auto& value : values)
        entries[name + "\\" + value.first] = value.second;
}

// An identity spin, no translation and a magnification of 256, which the matrix divides by 256 to
// a scale of 1. Tests change single values of it, so a difference comes from the changed value.
const std::map<std::string, std::string> PlainBasis = {{"SpinT", "1"},  {"SpinX", "0"},  {"SpinY", "0"},
                                                       {"SpinZ", "0"},  {"TransX", "0"}, {"TransY", "0"},
                                                       {"TransZ", "0"}, {"Magn", "256"}};

std::map<std::string, std::string> PlainBasisWith(const std::map<std::string, std::string>& changes)
{
    std::map<std::string, std::string> values = PlainBasis;
    for (const auto& change : changes)
        values[change.first] = change.second;
    return values;
}

// This key holds the single string for both eyes, and with \Left or \Right appended it also names
// the per-eye strings.
const std::string Transform = "VK/1.0\\Image\\Transform";
const std::string StereoTransformPrefix = "VK/1.0\\Image\\StereoTransform";

// The order of preference is the per-eye Transform strings, the per-eye StereoTransform strings,
// the two bases, then the single Transform string. A source made of a pair counts only when both
// halves are present.
TEST(FrameStereoTransform, FirstSourcePresentWins)
{
    Entries bases;
    AddBasis(bases, "BasisLeft", PlainBasis);
    AddBasis(bases, "BasisRight", PlainBasis);
    // The plain basis has an identity rotation, and each row (a, b, c) of a rotation is stored as
    // (b, c, a). So (1, 0, 0) becomes (0, 0, 1), and the last element is 256 / 256 = 1.
    const std::vector<double> basisMatrix = {0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1};

    struct Case {
        const char* name;
        Entries entries;
        std::vector<double> left, right;
    };
    // The starts lie at least 100 apart and each run has sixteen numbers, so no two sources share
    // a value.
    Entries all = bases;
    all[Transform + "\\Left"] = MatrixText(1);
    all[Transform + "\\Right"] = MatrixText(101);
    all[StereoTransformPrefix + "\\Left"] = MatrixText(201);
    all[StereoTransformPrefix + "\\Right"] = MatrixText(301);
    all[Transform] = MatrixText(401);
    // With the right string gone, the left one starting at 1 must not be used either; both eyes
    // move on to 201 and 301 together.
    Entries halfFirst = all;
    halfFirst.erase(Transform + "\\Right");
    Entries basesAndOne = bases;
    basesAndOne[Transform] = MatrixText(401);
    Entries onlyLeftBasis;
    AddBasis(onlyLeftBasis, "BasisLeft", PlainBasis);
    onlyLeftBasis[Transform] = MatrixText(401);
    Entries longString = {{Transform, MatrixText(7, 17)}};
    Entries trailing = {{Transform, MatrixText(7) + "mm"}};
    // 1e-310 is a subnormal double, which C parsing functions may report as out of range although
    // they return a usable value. The fifteen numbers after it run from 1 to 15, hence Sequence(0)
    // with its first element replaced.
    Entries tiny = {{Transform, "1e-310 " + MatrixText(1, 15)}};
    std::vector<double> tinyFirst = Sequence(0);
    tinyFirst[0] = 1e-310;

    const Case cases[] = {
        {"per-eye strings before everything", all, Sequence(1), Sequence(101)},
        {"a missing right string falls through", halfFirst, Sequence(201), Sequence(301)},
        {"bases before the single string", basesAndOne, basisMatrix, basisMatrix},
        {"one basis only: the single string serves both eyes", onlyLeftBasis, Sequence(401), Sequence(401)},
        {"a seventeenth number is not read", longString, Sequence(7), Sequence(7)},
        {"text after the last number is ignored", trailing, Sequence(7), Sequence(7)},
        {"a number below the smallest normal double is read", tiny, tinyFirst, tinyFirst},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StereoTransform out{};
        ASSERT_EQ(0, ReadStereoTransform(Metadata(c.entries).Get(), &out));
        EXPECT_EQ(c.left, Values(out.Left));
        EXPECT_EQ(c.right, Values(out.Right));
    }
}

// The text that the image reader writes reads back whole where the user's
// locale writes a decimal comma.
TEST(FrameStereoTransform, TheTransformTextReadsTheCWayUnderAUsersLocale)
{
    qvltest::CommaLocale comma;
    // Without an active comma locale the test would pass without proving anything. Under one, a
    // locale-dependent parser would stop at the point in -0.25.
    ASSERT_TRUE(comma.Active());
    StereoTransform out{};
    ASSERT_EQ(0, ReadStereoTransform(Metadata({{Transform, "0 1 0 0 0 0 1 0 1 0 0 0 -4 -0.25 1.5 0.01"}}).Get(), &out));
    const std::vector<double> expected = {0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, -4, -0.25, 1.5, 0.01};
    EXPECT_EQ(expected, Values(out.Left));
    EXPECT_EQ(expected, Values(out.Right));
}

// Each text has one defect, and one bad piece fails the whole read. Two spaces in a row count as
// an empty piece between them, not as one separator.
TEST(FrameStereoTransform, FramesWithoutAUsablePoseFail)
{
    const std::pair<const char*, Entries> cases[] = {
        {"empty", {}},
        {"fifteen numbers", {{Transform, MatrixText(1, 15)}}},
        {"a piece that is no number", {{Transform, "1 2 3 x 5 6 7 8 9 10 11 12 13 14 15 16"}}},
        {"two spaces in a row", {{Transform, "1 2  3 4 5 6 7 8 9 10 11 12 13 14 15 16"}}},
        {"a number beyond the doubles", {{Transform, "1e999 " + MatrixText(2, 15)}}},
        {"not a number", {{Transform, "nan " + MatrixText(2, 15)}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        StereoTransform out{};
        EXPECT_EQ(-1, ReadStereoTransform(Metadata(c.second).Get(), &out));
    }
    // Null arguments give a status of their own, so a caller can tell misuse from a frame without
    // a pose.
    EXPECT_EQ(-4, ReadStereoTransform(nullptr, nullptr));
}

// A record that describes no camera is refused, so that no frame hands
// non-finite matrices to the models.
TEST(FrameStereoTransform, BasesWithoutMagnificationOrWithValuesThatAreNoNumberAreRefused)
{
    const std::pair<const char*, std::map<std::string, std::string>> changes[] = {
        {"magnification 0", {{"Magn", "0"}}},
        // The map reads decimal numbers only ("inf" and "nan" are 0); a
        // number beyond the doubles is infinite.
        {"infinite spin", {{"SpinX", "1e999"}}},
        {"negatively infinite spin", {{"SpinT", "-1e999"}}},
        {"infinite magnification", {{"Magn", "1e999"}}},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.first);
        Entries entries;
        // Only the left basis is spoiled while the right one stays plain, so the stereo read below
        // shows that one bad eye refuses the pair.
        AddBasis(entries, "BasisLeft", PlainBasisWith(change.second));
        AddBasis(entries, "BasisRight", PlainBasis);
        double out[16];
        EXPECT_EQ(-1, ReadBasisTransform(Metadata(entries).Get(), "BasisLeft", out));
        StereoTransform both{};
        EXPECT_EQ(-1, ReadStereoTransformFromBases(Metadata(entries).Get(), "", &both));
    }
    // A missing magnification reads as zero, and zero is refused, so it fails just as the
    // "magnification 0" case does.
    Entries withoutMagnification;
    std::map<std::string, std::string> basis = PlainBasis;
    basis.erase("Magn");
    AddBasis(withoutMagnification, "BasisLeft", basis);
    double out[16];
    EXPECT_EQ(-1, ReadBasisTransform(Metadata(withoutMagnification).Get(), "BasisLeft", out));
}

// Each value a record lacks counts as zero: without its translation the
// record gives the camera it gives with a zero translation, and a missing
// spin component is a zero one.
TEST(FrameStereoTransform, AValueTheBasisLacksReadsAsZero)
{
    for (const auto& key : PlainBasis) {
        // Magnification is left out because a zero there is refused, so no two matrices could be
        // compared.
        if (key.first == "Magn")
            continue;
        SCOPED_TRACE("without " + key.first);
        // With 0.6 and 0.8 the spin has unit length (0.36 + 0.64 = 1) and two non-zero parts, so
        // dropping either one really changes the rotation. With the plain basis, a missing SpinY
        // would make no difference.
        std::map<std::string, std::string> lacking = PlainBasisWith({{"SpinT", "0.6"}, {"SpinY", "0.8"}});
        std::map<std::string, std::string> zeroed = lacking;
        lacking.erase(key.first);
        zeroed[key.first] = "0";
        Entries withoutIt, withZero;
        AddBasis(withoutIt, "BasisLeft", lacking);
        AddBasis(withZero, "BasisLeft", zeroed);
        double read[16], expected[16];
        ASSERT_EQ(0, ReadBasisTransform(Metadata(withoutIt).Get(), "BasisLeft", read));
        ASSERT_EQ(0, ReadBasisTransform(Metadata(withZero).Get(), "BasisLeft", expected));
        EXPECT_EQ(Values(expected), Values(read));
    }
}

TEST(FrameStereoTransform, BasisGivesTheStageAxesScaledByMagnification)
{
    struct Case {
        const char* name;
        std::map<std::string, std::string> changes;
    };
    // Half a turn about z, a quarter turn about x, an unnormalised spin and
    // a translation that must not enter the matrix.
    const Case cases[] = {
        {"identity", {}},
        {"half turn about z", {{"SpinT", "0"}, {"SpinZ", "1"}, {"Magn", "512"}}},
        {"quarter turn about x", {{"SpinT", "0.7071067811865476"}, {"SpinX", "0.7071067811865476"}, {"Magn", "64"}}},
        {"unnormalised", {{"SpinT", "2"}, {"SpinY", "2"}, {"TransX", "9"}, {"TransZ", "-4"}}},
        {"translation that is no number", {{"TransX", "nan"}, {"TransY", "inf"}, {"TransZ", "-inf"}}},
        {"zero spin", {{"SpinT", "0"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<std::string, std::string> values = PlainBasisWith(c.changes);
        Entries entries;
        AddBasis(entries, "BasisLeft", values);
        double out[16];
        ASSERT_EQ(0, ReadBasisTransform(Metadata(entries).Get(), "BasisLeft", out));
        // Reads the same text the map was given, independently of the locale; the translation
        // values are never asked for.
        auto number = [&values](const char* name) { return qvl::utils::ReadDoubleInCLocale(values[name].c_str()); };
        // The expected rotation comes from QuaternionToMatrix itself, so this test checks the
        // element order and the scale rather than the quaternion formula.
        const cv::Matx44d q = QuaternionToMatrix(number("SpinX"), number("SpinY"), number("SpinZ"), number("SpinT"));
        const double* r = q.val;
        // The columns of the rotation move round by one place, and the scale stands alone in the
        // last element: 512 / 256 = 2 for the half turn, 64 / 256 = 0.25 for the quarter turn.
        const double expected[16] = {r[1], r[2],  r[0], 0, r[5], r[6], r[4], 0,
                                     r[9], r[10], r[8], 0, 0,    0,    0,    number("Magn") / 256};
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(expected[i], out[i], 1e-12) << "element " << i;
    }
}

// Normalising a zero quaternion would divide by zero; the identity keeps the matrix finite, and
// the "zero spin" case above relies on it.
TEST(FrameStereoTransform, QuaternionOfZeroLengthIsTheIdentity)
{
    EXPECT_EQ(std::vector<double>({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}),
              Values(QuaternionToMatrix(0, 0, 0, 0).val));
}

}  // namespace
