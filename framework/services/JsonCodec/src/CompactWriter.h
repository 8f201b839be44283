// RapidJSON's compact writer with doubles written as C's "%g" writes them,
// in the C locale, with more digits only where those six would not read back
// as the same value, and non-finite values (which JSON cannot hold) written
// as null. The serializer refuses a document given one before it comes
// here: a null reads back as no number.
#pragma once

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace netvole {

// The text of "%.*g" at the smallest precision from 6 up whose text reads
// back as the same finite value (seventeen digits always do); `text` holds
// at least 32 characters. Returns the end of the text.
inline char* FormatRoundTripDouble(char* text, double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const bool subnormal = (bits & 0x7ff0000000000000ull) == 0;
    const bool powerOfTwo = (bits & 0x000fffffffffffffull) == 0;
    if (subnormal || powerOfTwo) {
        // Where the values that read back as this one do not lie evenly
        // around it (a power of two), or are wide against the digits (a
        // subnormal, zero), "%.*g" may round to other digits than the
        // shortest ones: each precision is tried and read back.
        char* end = text;
        for (int precision = 6; precision <= 17; ++precision) {
            end = std::to_chars(text, text + 32, value, std::chars_format::general, precision).ptr;
            double back = 0;
            std::from_chars(text, end, back);
            if (back == value)
                break;
        }
        return end;
    }
    // Elsewhere those values lie evenly around this one, so the nearest
    // number of any precision that reads back is the shortest one that does
    // (the nearest such, ties to even: the standard library's shortest
    // form), and no lower precision reads back; with fewer than six digits,
    // "%.6g" gives the same digits, since no other number of six digits lies
    // as near. Written as "%g" writes them: exponent form where the exponent
    // is below -4 or not below the precision, else a plain number, without
    // trailing zeros either way. The library's shortest exponent form,
    // "d.ddde-xx" with at least two digits of exponent, is already the
    // first.
    char* const end = std::to_chars(text, text + 32, value, std::chars_format::scientific).ptr;
    char* const lead = std::signbit(value) ? text + 1 : text;
    // Two or three digits of exponent after "e+" or "e-".
    const char* const mark = end[-4] == 'e' ? end - 4 : end - 5;
    int exponent = 0;
    for (const char* digit = mark + 2; digit != end; ++digit)
        exponent = exponent * 10 + (*digit - '0');
    if (mark[1] == '-')
        exponent = -exponent;
    const int count = mark - lead > 1 ? static_cast<int>(mark - lead) - 1 : 1;
    const int precision = count > 6 ? count : 6;
    if (exponent < -4 || exponent >= precision)
        return end;

    // The plain number, laid out in place over "d.ddd": the digits after the
    // first move by one or more places.
    const size_t rest = static_cast<size_t>(count - 1);
    if (exponent < 0) {
        const char first = lead[0];
        char* const digits = lead + 1 - exponent;
        std::memmove(digits + 1, lead + 2, rest);
        digits[0] = first;
        lead[0] = '0';
        lead[1] = '.';
        std::memset(lead + 2, '0', static_cast<size_t>(-exponent - 1));
        return digits + count;
    }
    const int whole = exponent + 1;
    if (count <= whole) {
        std::memmove(lead + 1, lead + 2, rest);
        std::memset(lead + count, '0', static_cast<size_t>(whole - count));
        return lead + whole;
    }
    std::memmove(lead + 1, lead + 2, static_cast<size_t>(whole - 1));
    lead[whole] = '.';
    return lead + count + 1;
}

class CompactWriter : public rapidjson::Writer<rapidjson::StringBuffer> {
public:
    using Base = rapidjson::Writer<rapidjson::StringBuffer>;
    using Base::Base;

    // Hides the base's Double: Accept() calls the handler's own.
    bool Double(double value)
    {
        if (!std::isfinite(value))
            return Base::Null();
        // "%g" keeps six significant digits: a saved 123456.789 would come
        // back as 123457. The precision grows until the text reads back
        // exactly. The text goes straight into the output, as the base's
        // own numbers do.
        Prefix(rapidjson::kNumberType);
        char* const text = os_->Push(kLongestText);
        const char* const end = FormatRoundTripDouble(text, value);
        os_->Pop(kLongestText - static_cast<size_t>(end - text));
        return EndValue(true);
    }

private:
    static constexpr size_t kLongestText = 32;
};

}  // namespace netvole
