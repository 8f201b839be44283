// RapidJSON's compact writer with doubles written as C's "%g" writes them,
// in the C locale, with more digits only where those six would not read back
// as the same value, and non-finite values (which JSON cannot hold) written
// as null.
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
        // "%g" keeps six significant digits: a saved 123456.789 would come
        // back as 123457. The precision grows until the text reads back
        // exactly, which seventeen digits always do.
        char text[32];
        std::to_chars_result end{};
        for (int precision = 6; precision <= 17; ++precision) {
            end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, precision);
            double back = 0;
            std::from_chars(text, end.ptr, back);
            if (back == value)
                break;
        }
        return Base::RawValue(text, static_cast<size_t>(end.ptr - text), rapidjson::kNumberType);
    }
};

}  // namespace netvole
