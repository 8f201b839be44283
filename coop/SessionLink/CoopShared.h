// What every object of the cooperative client shares: text objects made by
// the imported string factory, log lines through the imported logger, the
// single-slot cell that hands values between the network thread and the
// GUI thread, and the reading of peer-controlled JSON fields.
#pragma once

#include <qvl/helpers/Ref.h>
#include <qvl/interfaces/ICollection.h>
#include <qvl/interfaces/ILogger.h>
#include <qvl/interfaces/IString.h>

#include <rapidjson/document.h>

#include <mutex>
#include <stdexcept>
#include <string>

namespace coop {

// A new text object from the string factory import; null without one.
qvl::Ref<qvl::IString> MakeString(const std::string& text);
// Stores a new text object in out (nothing when out is null).
void StoreString(const std::string& text, qvl::IString** out);
// The text of a text object, "" for null.
std::string TextOf(qvl::IString* text);
// A new collection from the collection factory import; null without one.
qvl::Ref<qvl::ICollection> MakeCollection();
// One entry of the system log through the logger import, naming the source
// unit that wrote it.
void LogLine(const char* channel, int level, const char* function, const std::string& message,
             const char* file = "coop/SessionLink/CooperativeClient");

// A value handed between threads: a write replaces the value, a read returns
// a copy of the latest one and leaves it in place.
template <class T>
class Cell {
public:
    Cell() = default;
    explicit Cell(T value) : m_value(std::move(value)) {}
    T Read() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_value;
    }
    void Write(T value)
    {
        T previous;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            previous = std::move(m_value);
            m_value = std::move(value);
        }
        // The previous value (perhaps the last reference to a list) goes
        // outside the lock.
    }

private:
    mutable std::mutex m_lock;
    T m_value{};
};

// A peer sent a field that cannot be read; the frame that carried it is
// dropped as a whole.
class PeerDataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace json {

// The member, or null when value is not an object or has no such member.
const rapidjson::Value* Member(const rapidjson::Value& value, const char* name);
// True and the text (up to its first zero byte) when the member is a string.
bool String(const rapidjson::Value& value, const char* name, std::string* out);
// The base64-decoded text of a string member, "" otherwise.
std::string Base64Text(const rapidjson::Value& value, const char* name);
// A time: a JSON integer (64-bit, an unsigned value keeps its bits), a
// string of a decimal integer; other kinds give 0. A string that is not a
// decimal integer throws PeerDataError.
int64_t Time(const rapidjson::Value& value, const char* name);
// A decimal integer with an optional sign, the whole text, within the range.
bool ParseInt64(const std::string& text, int64_t* out);

}  // namespace json
}  // namespace coop
