#include <qvl/helpers/Environment.h>

#include <cstdlib>

namespace qvl {

namespace {
// Enough for any honest nesting; a cycle stops here.
constexpr int kMaxReplacements = 256;
// Guards against a value that doubles at every step.
constexpr size_t kMaxLength = 1 << 20;

bool IsNameChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}
}  // namespace

void ExpandEnvironmentReferences(std::string& text)
{
    for (int replacements = 0; replacements < kMaxReplacements; ++replacements) {
        size_t dollar = 0;
        size_t nameEnd = 0;
        bool found = false;
        for (size_t pos = text.find('$'); pos != std::string::npos; pos = text.find('$', pos + 1)) {
            size_t end = pos + 1;
            while (end < text.size() && IsNameChar(text[end]))
                ++end;
            if (end > pos + 1) {
                dollar = pos;
                nameEnd = end;
                found = true;
                break;
            }
        }
        if (!found)
            return;
        const std::string name = text.substr(dollar + 1, nameEnd - dollar - 1);
        const char* value = std::getenv(name.c_str());
        text.replace(dollar, nameEnd - dollar, value != nullptr ? value : "");
        if (text.size() > kMaxLength)
            return;
    }
}

std::string ExpandedEnvironmentReferences(std::string text)
{
    ExpandEnvironmentReferences(text);
    return text;
}

}  // namespace qvl
