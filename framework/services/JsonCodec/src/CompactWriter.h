// RapidJSON's compact writer with doubles written as the shortest text that
// reads back to the same value, and non-finite values (which JSON cannot
// hold) written as null.
#pragma once

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <charconv>
#include <cmath>

namespace netvole {

class CompactWriter : public rapidjson::Writer<rapidjson::StringBuffer> {
public:
    using Base = rapidjson::Writer<rapidjson::StringBuffer>;
    using Base::Base;

    // Hides the base's Double: Accept() calls the handler's own.
    bool Double(double value)
    {
        if (!std::isfinite(value))
            return Base::Null();
        // "-0" would read back as the integer 0.
        if (value == 0 && std::signbit(value))
            return Base::RawValue("-0.0", 4, rapidjson::kNumberType);
        char text[32];
        const std::to_chars_result end = std::to_chars(text, text + sizeof text, value);
        return Base::RawValue(text, static_cast<size_t>(end.ptr - text), rapidjson::kNumberType);
    }
};

}  // namespace netvole
