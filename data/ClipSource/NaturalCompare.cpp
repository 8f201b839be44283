#include "NaturalCompare.h"

namespace clipsource {

namespace {

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

size_t DigitRun(const std::string& s, size_t from)
{
    size_t end = from;
    while (end < s.size() && IsDigit(static_cast<unsigned char>(s[end])))
        ++end;
    return end - from;
}

// Both runs begin with a digit other than 0, so the longer run is the larger
// number and runs of equal length compare as text: exact for any length.
int CompareRuns(const std::string& a, size_t i, size_t p, const std::string& b, size_t q)
{
    if (p != q)
        return p < q ? -1 : 1;
    const int c = a.compare(i, p, b, i, q);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace

int NaturalCompare(const std::string& a, const std::string& b)
{
    const size_t n = a.size() > b.size() ? a.size() : b.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
        const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
        if (IsDigit(x) && IsDigit(y) && x != '0' && y != '0') {
            const size_t p = DigitRun(a, i);
            const size_t q = DigitRun(b, i);
            const int c = CompareRuns(a, i, p, b, q);
            if (c != 0)
                return c;
            i += p < q ? p : q;
            continue;
        }
        if (x != y)
            return x < y ? -1 : 1;
        ++i;
    }
    return 0;
}

}  // namespace clipsource
