// RapidJSON's compact writer with doubles written as C's "%g" writes them,
// in the C locale, with more digits only where those six would not read back
// as the same value, and non-finite values (which JSON cannot hold) written
// as null.
#pragma once

#include <fmt/format.h>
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
    // (the nearest such, ties to even: {fmt}'s Dragonbox, which its own
    // shortest output is made of), and no lower precision reads back; with
    // fewer than six digits, "%.6g" gives the same digits, since no other
    // number of six digits lies as near. Written as "%g" writes them:
    // exponent form where the exponent is below -4 or not below the
    // precision, else a plain number, without trailing zeros either way.
    auto shortest = fmt::detail::dragonbox::to_decimal(value);
    std::uint64_t significand = shortest.significand;
    int exponent = shortest.exponent;
    while (significand % 10 == 0) {
        significand /= 10;
        ++exponent;
    }
    char digits[20];
    char* const digitsEnd = digits + sizeof digits;
    char* first = digitsEnd;
    do {
        *--first = static_cast<char>('0' + significand % 10);
        significand /= 10;
    } while (significand != 0);
    const int count = static_cast<int>(digitsEnd - first);
    exponent += count - 1;
    const int precision = count > 6 ? count : 6;

    char* out = text;
    if (value < 0)
        *out++ = '-';
    if (exponent < -4 || exponent >= precision) {
        *out++ = first[0];
        if (count > 1) {
            *out++ = '.';
            std::memcpy(out, first + 1, static_cast<size_t>(count - 1));
            out += count - 1;
        }
        *out++ = 'e';
        *out++ = exponent < 0 ? '-' : '+';
        const int magnitude = exponent < 0 ? -exponent : exponent;
        if (magnitude >= 100)
            *out++ = static_cast<char>('0' + magnitude / 100);
        *out++ = static_cast<char>('0' + magnitude / 10 % 10);
        *out++ = static_cast<char>('0' + magnitude % 10);
        return out;
    }
    if (exponent < 0) {
        *out++ = '0';
        *out++ = '.';
        for (int zero = -1; zero > exponent; --zero)
            *out++ = '0';
        std::memcpy(out, first, static_cast<size_t>(count));
        return out + count;
    }
    const int whole = exponent + 1;
    if (count <= whole) {
        std::memcpy(out, first, static_cast<size_t>(count));
        out += count;
        for (int zero = count; zero < whole; ++zero)
            *out++ = '0';
        return out;
    }
    std::memcpy(out, first, static_cast<size_t>(whole));
    out += whole;
    *out++ = '.';
    std::memcpy(out, first + whole, static_cast<size_t>(count - whole));
    return out + (count - whole);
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
