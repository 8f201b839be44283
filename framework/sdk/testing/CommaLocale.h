// A user's locale whose decimal separator is a comma (de_DE.UTF-8), for tests
// that show numbers read and written the C way whatever locale the user has.
// The machine need not have the locale: it is made with localedef into a
// folder of the test's own, which LOCPATH then names.
#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace qvltest {

constexpr const char* kCommaLocale = "de_DE.UTF-8";

// Makes de_DE.UTF-8 in `folder` (kept when it is there already) and points
// LOCPATH at it; true when the locale can be set afterwards.
inline bool MakeCommaLocale(const std::filesystem::path& folder)
{
    const std::string target = (folder / kCommaLocale).string();
    if (!std::filesystem::exists(folder / kCommaLocale / "LC_NUMERIC")) {
        std::filesystem::create_directories(folder);
        const std::string command = "localedef -i de_DE -f UTF-8 '" + target + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0)
            return false;
    }
    ::setenv("LOCPATH", folder.string().c_str(), 1);
    return true;
}

// While it lives, the C library's numbers follow de_DE (LC_NUMERIC, and the
// whole locale with `everything`); the locale the test ran in comes back at
// its end. Check Active() with ASSERT_TRUE before relying on it.
class CommaLocale {
public:
    explicit CommaLocale(bool everything = false) : m_category(everything ? LC_ALL : LC_NUMERIC)
    {
        if (const char* current = std::setlocale(m_category, nullptr))
            m_previous = current;
        if (const char* path = std::getenv("LOCPATH")) {
            m_hadLocPath = true;
            m_previousLocPath = path;
        }
        if (std::setlocale(m_category, kCommaLocale) == nullptr &&
            MakeCommaLocale(std::filesystem::path(::testing::TempDir()) / "comma-locale"))
            std::setlocale(m_category, kCommaLocale);
        const char* point = std::localeconv()->decimal_point;
        m_active = point != nullptr && std::string(point) == ",";
    }
    ~CommaLocale()
    {
        std::setlocale(m_category, m_previous.empty() ? "C" : m_previous.c_str());
        if (m_hadLocPath)
            ::setenv("LOCPATH", m_previousLocPath.c_str(), 1);
        else
            ::unsetenv("LOCPATH");
    }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    bool Active() const { return m_active; }

private:
    int m_category;
    std::string m_previous;
    bool m_hadLocPath = false;
    std::string m_previousLocPath;
    bool m_active = false;
};

}  // namespace qvltest
