// Compiled into the test programs that also run under a user's locale (the
// comma-locale runs of qvl_add_test): there the program takes the locale from
// its environment before any test starts, as a Qt program does on Unix, and a
// run whose locale has no decimal comma stops at once instead of passing
// without having tried anything.
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const bool qvlTestUserLocaleTaken = [] {
    const char* wanted = std::getenv("QVL_TEST_COMMA_LOCALE");
    if (wanted == nullptr || *wanted == '\0')
        return false;
    const char* set = std::setlocale(LC_ALL, "");
    const char* point = std::localeconv()->decimal_point;
    if (set == nullptr || point == nullptr || std::strcmp(point, ",") != 0) {
        std::fprintf(stderr, "the comma-locale run has no decimal comma (LC_ALL=%s, LOCPATH=%s)\n",
                     std::getenv("LC_ALL") ? std::getenv("LC_ALL") : "",
                     std::getenv("LOCPATH") ? std::getenv("LOCPATH") : "");
        std::exit(2);
    }
    return true;
}();

}  // namespace
