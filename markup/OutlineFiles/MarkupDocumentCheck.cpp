#include "MarkupDocumentCheck.h"

#include <netvole/JsonEnvelope.h>
#include <qvl/utils/FloatNarrowing.h>
#include <qvl/utils/TextEncoding.h>
#include <vk/IContour2dData.h>

#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <cstring>
#include <utility>
#include <vector>

namespace {

using rapidjson::SizeType;

// The format name without its version ("name/1.0").
std::string FormatName(const char* serid, size_t length)
{
    const std::string text(serid, length);
    const size_t slash = text.rfind('/');
    return slash != std::string::npos ? text.substr(0, slash) : text;
}

std::string FormatName(const char* serid) { return FormatName(serid, std::strlen(serid)); }

bool IsAllowed(const std::string& name)
{
    static const char* const kAllowed[] = {
        vk::outline::kDataFormat,
        vk::outline::kContainerFormat,
        vk::outline::kContourFormat,
        vk::outline::kPointArrayFormat,
        "com.velquor.general.qvl.GenericCollectionImplementationFormat/1.0",
        "com.velquor.general.qvl.GenericSimpleMapImplementationFormat/1.1",
        "com.velquor.general.qvl.GenericMapImplementationFormat/1.1",
        "com.velquor.general.qvl.GenericVariantImplementationFormat/1.1",
        "com.velquor.general.qvl.GenericVariantArrayImplementationFormat/1.0",
        "com.velquor.general.qvl.NamedVariantFormat/1.0",
    };
    for (const char* allowed : kAllowed)
        if (FormatName(allowed) == name)
            return true;
    return false;
}

constexpr unsigned kFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseStopWhenDoneFlag;
// The document's numbers come as their text, which is read as the codec's
// reader reads it: the parser's own reading of a number is not always the
// nearest double, and a coordinate's nearest float depends on it.
constexpr unsigned kNumberTextFlags = kFlags | rapidjson::kParseNumbersAsStringsFlag;

// A number's text as a reason quotes it: a text of thousands of digits is
// cut short.
std::string Quoted(const char* text, size_t length)
{
    constexpr size_t kLongest = 40;
    return length <= kLongest ? std::string(text, length) : std::string(text, kLongest) + "...";
}

// A number without an exponent and with fewer than 38 digits before its
// point lies within 1e38, which both a double and a float hold: the text
// says so without reading it, as it does for nearly every number of a
// markup.
bool WellWithin(const char* text, size_t length)
{
    size_t whole = 0;
    bool fraction = false;
    for (const char* c = text; c != text + length; ++c) {
        if (*c == 'e' || *c == 'E')
            return false;
        fraction = fraction || *c == '.';
        whole += !fraction && *c != '-';
    }
    return whole < 38;
}

// The number as the codec's reader reads it; false, with the reason, for one
// that no double holds, for which the reader refuses the whole text.
bool ReadNumber(const char* text, size_t length, double* out, std::string* reason)
{
    if (netvole::ReadNumber(text, length, out))
        return true;
    *reason = "it holds the number " + Quoted(text, length) + ", larger than any number that it may hold";
    return false;
}

// Counts the nesting of a scan and stops it past the limit: the parser's own
// stack grows with every level.
class DepthGuard {
protected:
    explicit DepthGuard(size_t limit) : m_limit(limit) {}
    bool Enter()
    {
        if (++m_depth <= m_limit)
            return true;
        reason = "its objects nest deeper than " + std::to_string(m_limit) + " levels";
        return false;
    }
    void Leave() { --m_depth; }
    size_t Depth() const { return m_depth; }

public:
    std::string reason;
    // Whether the codec's reader itself would refuse what was found.
    bool unreadable = false;

private:
    size_t m_limit;
    size_t m_depth = 0;
};

// The top-level members of the text that say what kind of envelope it is,
// each as it first appears.
class EnvelopeFacts : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, EnvelopeFacts>, public DepthGuard {
public:
    explicit EnvelopeFacts(size_t depth) : DepthGuard(depth) {}
    bool Default() { return Value(nullptr); }
    bool Null() { return Value("null"); }
    bool Bool(bool value) { return Value(value ? "true" : "false"); }
    bool Uint(unsigned value) { return Number(value); }
    bool Uint64(uint64_t value) { return Number(value); }
    bool String(const char* text, SizeType length, bool)
    {
        if (Depth() == 1 && m_key == "Data" && !sawData)
            data.assign(text, length);
        if (Depth() == 1 && m_key == "FormatVer" && !m_sawVersion)
            versionOne = std::string(text, length) == "1.0";
        return Value("string");
    }
    bool Key(const char* text, SizeType length, bool)
    {
        if (Depth() == 1)
            m_key.assign(text, length);
        return true;
    }
    bool StartObject()
    {
        if (Depth() == 0)
            rootIsObject = true;
        return Value("object") && Enter();
    }
    bool EndObject(SizeType) { return Leave(), true; }
    bool StartArray() { return Value("array") && Enter(); }
    bool EndArray(SizeType) { return Leave(), true; }

    bool rootIsObject = false;
    bool envelope = false;
    // The envelope's version is the one the reader takes.
    bool versionOne = false;
    bool compressed = false;
    bool encrypted = false;
    bool sawData = false;
    bool dataIsString = false;
    bool sawSize = false;
    uint64_t size = 0;
    std::string data;

private:
    bool Number(uint64_t value)
    {
        if (Depth() == 1 && m_key == "Size" && !sawSize)
            size = value;
        return Value("number");
    }
    // Records the first value of each member that decides the envelope.
    bool Value(const char* type)
    {
        if (Depth() != 1)
            return true;
        const bool isNull = type != nullptr && std::strcmp(type, "null") == 0;
        if (m_key == "FormatVer" && !m_sawVersion) {
            m_sawVersion = true;
            envelope = !isNull;
        } else if (m_key == "Compressed" && !m_sawCompressed) {
            m_sawCompressed = true;
            compressed = type != nullptr && std::strcmp(type, "true") == 0;
        } else if (m_key == "Encrypted" && !m_sawEncrypted) {
            m_sawEncrypted = true;
            encrypted = type != nullptr && std::strcmp(type, "true") == 0;
        } else if (m_key == "Data" && !sawData) {
            sawData = !isNull;
            dataIsString = type != nullptr && std::strcmp(type, "string") == 0;
        } else if (m_key == "Size" && !sawSize) {
            sawSize = type != nullptr && std::strcmp(type, "number") == 0;
        }
        m_key.clear();
        return true;
    }

    std::string m_key;
    bool m_sawVersion = false;
    bool m_sawCompressed = false;
    bool m_sawEncrypted = false;
};

// Walks the document without building it: counts its values and contours,
// adds up what its frames and contours cost, checks every "serid" and the
// coordinates of every point array, and finds the markup under "data". The
// document is the root object, or the object under the envelope's "Data".
class DocumentScan : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, DocumentScan>, public DepthGuard {
public:
    DocumentScan(const MarkupLimits& limits, bool insideEnvelope)
        : DepthGuard(limits.depth), m_limits(limits), m_insideEnvelope(insideEnvelope)
    {
    }

    bool Null() { return Count() && NoSerid() && Element("has null for a coordinate, which is no number"); }
    bool Bool(bool value)
    {
        return Count() && NoSerid() &&
               Element(value ? "has true for a coordinate, which is no number"
                             : "has false for a coordinate, which is no number");
    }
    bool RawNumber(const char* text, SizeType length, bool)
    {
        if (!Count() || !NoSerid() || !Element())
            return false;
        if (WellWithin(text, length))
            return true;
        double value = 0;
        if (!ReadNumber(text, length, &value, &reason)) {
            unreadable = true;
            return false;
        }
        float coordinate = 0;
        if (!qvl::utils::NarrowToFloat(value, &coordinate))
            Fault("lies at " + Quoted(text, length) +
                  ", beyond the coordinates that a point holds (up to about 3.40282e+38 either way)");
        return true;
    }
    bool String(const char* text, SizeType length, bool)
    {
        if (!Count() || !Element("has a text for a coordinate, which is no number"))
            return false;
        if (!m_seridPending)
            return true;
        m_seridPending = false;
        const std::string name = FormatName(text, length);
        if (!IsAllowed(name))
            return Fail("it names the class \"" + std::string(text, length) + "\", which is no markup");
        if (m_frames.back().role == kDataItem)
            markup = name == FormatName(vk::outline::kDataFormat);
        m_frames.back().pointArray = name == FormatName(vk::outline::kPointArrayFormat);
        const bool contour = name == FormatName(vk::outline::kContourFormat);
        if (contour && ++m_contours > m_limits.contours)
            return Fail("it holds more than " + std::to_string(m_limits.contours) + " contours");
        if (contour)
            m_objectBytes += m_limits.contourBytes;
        else if (name == FormatName(vk::outline::kContainerFormat))
            m_objectBytes += m_limits.frameBytes;
        if (m_objectBytes > m_limits.objectBytes)
            return Fail("its frames and contours would take more than " + std::to_string(m_limits.objectBytes >> 20) +
                        " MiB once built");
        return true;
    }
    bool Key(const char* text, SizeType length, bool)
    {
        if (!Count())
            return false;
        Frame& frame = m_frames.back();
        frame.key.assign(text, length);
        frame.pointsAhead = frame.key == "points" && !frame.sawPoints;
        frame.sawPoints = frame.sawPoints || frame.pointsAhead;
        if (frame.key != "serid")
            return true;
        if (frame.hasSerid)
            return Fail("an object in it names its class twice");
        frame.hasSerid = true;
        m_seridPending = true;
        return true;
    }
    bool StartObject()
    {
        if (!Count() || !NoSerid() || !Element("has an object for a coordinate, which is no number") || !Enter())
            return false;
        Role role = kOther;
        if (m_frames.empty()) {
            role = m_insideEnvelope ? kEnvelope : kDocument;
        } else if (m_frames.back().role == kEnvelope && m_frames.back().key == "Data") {
            role = kDocument;
        } else if (m_frames.back().role == kDocument && m_frames.back().key == "data") {
            role = kDataItem;
        }
        if ((role == kDocument && m_sawDocument) || (role == kDataItem && m_sawDataItem))
            return Fail("it holds more than one document");
        m_sawDocument = m_sawDocument || role == kDocument;
        m_sawDataItem = m_sawDataItem || role == kDataItem;
        m_frames.emplace_back();
        m_frames.back().role = role;
        return true;
    }
    bool EndObject(SizeType)
    {
        const Frame& frame = m_frames.back();
        if (frame.pointArray && !frame.fault.empty())
            return Fail("a point of it " + frame.fault);
        return Close();
    }
    bool StartArray()
    {
        if (!Count() || !NoSerid() || !Element("has an array for a coordinate, which is no number") || !Enter())
            return false;
        // The reader takes the numbers of an object's first "points" array
        // two by two, as a point array's coordinates.
        const bool coordinates = !m_frames.empty() && m_frames.back().pointsAhead;
        m_frames.emplace_back();
        m_frames.back().coordinates = coordinates;
        return true;
    }
    bool EndArray(SizeType)
    {
        const Frame array = std::move(m_frames.back());
        Close();
        // With an odd count the last value is no coordinate: it is not read.
        if (!array.fault.empty() && !m_frames.empty() && array.faultAt < array.elements - array.elements % 2)
            m_frames.back().fault = array.fault;
        return true;
    }

    bool markup = false;

private:
    enum Role { kOther, kEnvelope, kDocument, kDataItem };
    struct Frame {
        Role role = kOther;
        std::string key;
        bool hasSerid = false;
        // An object: whether it names the point array's class, whether a
        // member "points" came before, whether the value now ahead is the
        // first one, and what is wrong with the first coordinate of that
        // array that no point holds.
        bool pointArray = false;
        bool sawPoints = false;
        bool pointsAhead = false;
        // An array: whether its elements are a point array's coordinates,
        // how many came, and what is wrong with the first coordinate that no
        // point holds, with its place.
        bool coordinates = false;
        size_t elements = 0;
        std::string fault;
        size_t faultAt = 0;
    };

    bool Fail(const std::string& why)
    {
        reason = why;
        return false;
    }
    bool Count()
    {
        if (++m_values <= m_limits.values)
            return true;
        return Fail("it holds more than " + std::to_string(m_limits.values) + " values");
    }
    // A "serid" must name its class in a text.
    bool NoSerid()
    {
        if (!m_seridPending)
            return true;
        return Fail("it names a class by something other than a text");
    }
    // Counts a value of the array (or object) it stands in; in a point
    // array's coordinates, a value of another kind than a number is what is
    // wrong with it.
    bool Element(const char* noNumber = nullptr)
    {
        if (m_frames.empty())
            return true;
        ++m_frames.back().elements;
        if (noNumber != nullptr && m_frames.back().coordinates)
            Fault(noNumber);
        return true;
    }
    // What is wrong with the coordinate just counted, kept when it is the
    // first of its array.
    void Fault(const std::string& what)
    {
        if (m_frames.empty())
            return;
        Frame& frame = m_frames.back();
        if (frame.coordinates && frame.fault.empty()) {
            frame.fault = what;
            frame.faultAt = frame.elements - 1;
        }
    }
    bool Close()
    {
        m_frames.pop_back();
        Leave();
        return true;
    }

    const MarkupLimits& m_limits;
    const bool m_insideEnvelope;
    std::vector<Frame> m_frames;
    size_t m_values = 0;
    size_t m_contours = 0;
    size_t m_objectBytes = 0;
    bool m_seridPending = false;
    bool m_sawDocument = false;
    bool m_sawDataItem = false;
};

// False, with *cleared empty, when the text does not parse; *cleared is the
// text to check in its place when the parse stopped at a zero that the parser
// took for a number too large, which the codec's reader reads as 0.
template <unsigned flags = kFlags, class Handler>
bool Scan(const char* text, size_t length, Handler& handler, std::string* cleared)
{
    rapidjson::Reader reader;
    rapidjson::MemoryStream stream(text, length);
    const rapidjson::ParseResult result = reader.Parse<flags>(stream, handler);
    if (result.Code() == rapidjson::kParseErrorNumberTooBig && handler.reason.empty() &&
        netvole::ClearZeroExponents(text, length, result.Offset(), cleared))
        return false;
    cleared->clear();
    // The parser itself stops at some numbers too large for a double, the
    // codec's reader at the same ones: the number is the reason.
    if (result.Code() == rapidjson::kParseErrorNumberTooBig && handler.reason.empty() && result.Offset() < length) {
        const char* const start = text + result.Offset();
        const char* end = start;
        while (end != text + length && std::strchr("+-.0123456789eE", *end) != nullptr && *end != '\0')
            ++end;
        double ignored = 0;
        if (ReadNumber(start, static_cast<size_t>(end - start), &ignored, &handler.reason))
            handler.reason.clear();
        handler.unreadable = true;
    }
    return !result.IsError();
}

bool ScanDocument(const char* text, size_t length, const MarkupLimits& limits, bool insideEnvelope, std::string* reason,
                  bool* notReadable)
{
    DocumentScan scan(limits, insideEnvelope);
    std::string cleared;
    if (!Scan<kNumberTextFlags>(text, length, scan, &cleared)) {
        if (!cleared.empty())
            return ScanDocument(cleared.data(), cleared.size(), limits, insideEnvelope, reason, notReadable);
        *notReadable = scan.reason.empty() || scan.unreadable;
        *reason = scan.reason.empty() ? "it is no JSON document" : scan.reason;
        return false;
    }
    if (!scan.markup) {
        *reason = "it holds no markup";
        return false;
    }
    return true;
}

}  // namespace

namespace MarkupDocumentCheck {

bool NamesOnlyMarkup(const std::string& text, const MarkupLimits& limits, std::string* reason, bool* notReadable)
{
    std::string ignored;
    if (reason == nullptr)
        reason = &ignored;
    bool unused = false;
    if (notReadable == nullptr)
        notReadable = &unused;
    *notReadable = false;
    if (text.size() > limits.bytes) {
        *reason = "it is larger than " + std::to_string(limits.bytes) + " bytes";
        return false;
    }
    EnvelopeFacts facts(limits.depth);
    std::string cleared;
    if (!Scan(text.data(), text.size(), facts, &cleared)) {
        if (!cleared.empty())
            return NamesOnlyMarkup(cleared, limits, reason, notReadable);
        *notReadable = facts.reason.empty() || facts.unreadable;
        *reason = facts.reason.empty() ? "it is no JSON document" : facts.reason;
        return false;
    }
    if (!facts.rootIsObject) {
        *reason = "it is no JSON document";
        return false;
    }
    if (!facts.envelope)
        return ScanDocument(text.data(), text.size(), limits, false, reason, notReadable);
    if (!facts.versionOne) {
        *notReadable = true;
        *reason = "its envelope is of another version";
        return false;
    }
    if (!facts.sawData) {
        *notReadable = true;
        *reason = "it holds no document";
        return false;
    }
    if (facts.encrypted) {
        *notReadable = true;
        *reason = "it is encrypted";
        return false;
    }
    if (!facts.compressed)
        return ScanDocument(text.data(), text.size(), limits, true, reason, notReadable);
    if (facts.sawSize && facts.size > limits.bytes) {
        *reason = "its compressed document is larger than " + std::to_string(limits.bytes) + " bytes";
        return false;
    }
    *notReadable = true;
    *reason = "its compressed document is damaged";
    if (!facts.dataIsString || !facts.sawSize)
        return false;
    const std::string packed = Base64Decode(facts.data);
    std::string inflated;
    if (!netvole::InflateExactly(packed.data(), packed.size(), facts.size, &inflated))
        return false;
    *notReadable = false;
    reason->clear();
    return ScanDocument(inflated.data(), inflated.size(), limits, false, reason, notReadable);
}

}  // namespace MarkupDocumentCheck
