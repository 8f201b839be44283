#include <qvl/helpers/Logger.h>

#include <vector>

namespace qvl {
namespace internal {

namespace {

// Calls visit(i) for each character of text outside template brackets (the
// brackets themselves excluded) until visit returns true.
template <class Visit>
void WalkOutsideTemplates(const std::string& text, Visit visit)
{
    int depth = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '<')
            ++depth;
        else if (c == '>')
            --depth;
        else if (depth == 0 && visit(i))
            return;
    }
}

}  // namespace

std::string FunctionName(const char* prettyFunction)
{
    std::string text(prettyFunction != nullptr ? prettyFunction : "");
    // Cut the argument list: the first '(' outside template brackets.
    size_t open = std::string::npos;
    WalkOutsideTemplates(text, [&](size_t i) {
        if (text[i] != '(')
            return false;
        open = i;
        return true;
    });
    if (open != std::string::npos)
        text.resize(open);
    // Drop the return type: the last blank outside template brackets.
    size_t start = 0;
    WalkOutsideTemplates(text, [&](size_t i) {
        if (text[i] == ' ')
            start = i + 1;
        return false;
    });
    text.erase(0, start);
    // The scope is the class and the method: namespaces are dropped, so
    // "vk::CVideoDataController::GetFrame" is "CVideoDataController::GetFrame".
    std::vector<size_t> separators;
    WalkOutsideTemplates(text, [&](size_t i) {
        if (text.compare(i, 2, "::") == 0)
            separators.push_back(i);
        return false;
    });
    if (separators.size() >= 2)
        text.erase(0, separators[separators.size() - 2] + 2);
    return text;
}

std::string TypeName(const std::type_info& type)
{
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled != nullptr ? demangled : type.name();
    std::free(demangled);
    return name;
}

}  // namespace internal
}  // namespace qvl
