// The serializer's envelope as readers outside the codec meet it: what a
// document's payload will inflate to, read without building the document,
// and the inflating itself, which commits memory only as output appears;
// and the number that the codec's reader makes of a number's text, with the
// zeros that the parser would take for numbers too large. Plug-ins
// that take documents from files or peers link this beside the codec, so
// that a small file cannot ask the codec for gigabytes, and so that what
// they check of a document before the codec reads it is what it reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace netvole {

// zlib cannot expand more than about 1032 to 1: output beyond that ratio of
// the input consumed is no deflate stream.
constexpr uint64_t kMaxInflateRatio = 1032;

// The bytes that the codec would inflate the text's compressed payload to
// ("Size", the largest given when the member stands twice); 0 for a plain
// document or text that is no envelope.
uint64_t InflatedSize(const char* text, size_t length);
inline bool InflatesBeyond(const char* text, size_t length, uint64_t maxBytes)
{
    return InflatedSize(text, length) > maxBytes;
}

// Inflates the zlib stream into *out, which must end at exactly `expected`
// bytes together with the stream. Stops, false, as soon as the output passes
// `expected` or outgrows the input consumed by more than kMaxInflateRatio,
// and when the stream is damaged or ends early.
bool InflateExactly(const char* packed, size_t size, uint64_t expected, std::string* out);

// The double that the codec's reader makes of the text of a JSON number,
// correctly rounded whatever the locale: a number too small for a double
// rounds to zero or a subnormal. False for one too large for any double, for
// which the reader refuses the whole text.
bool ReadNumber(const char* text, size_t length, double* out);

// RapidJSON's parser stops at a zero written with an exponent past the
// double's range ("0e400", "-0.0E+999") as at a number too large, where the
// number is 0, as "1e-999" is. Given where a parse stopped at a number too
// large, true when the number there is such a zero: *out is then the text
// with the exponent of every zero from there on written with zeros ("0e000"),
// of the same length and values, which the parser reads to the end or to the
// first fault that the text really holds, at the same offset.
bool ClearZeroExponents(const char* text, size_t length, size_t stoppedAt, std::string* out);

}  // namespace netvole
