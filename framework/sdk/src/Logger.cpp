#include <qvl/InterfacesHelpers/Logger.h>

namespace qvl {
namespace internal {

std::string FunctionName(const char* prettyFunction)
{
    std::string text(prettyFunction != nullptr ? prettyFunction : "");
    // Cut the argument list: the first '(' outside template brackets.
    int depth = 0;
    size_t open = std::string::npos;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '<')
            ++depth;
        else if (c == '>')
            --depth;
        else if (c == '(' && depth == 0) {
            open = i;
            break;
        }
    }
    if (open != std::string::npos)
        text.resize(open);
    // Drop the return type: the last blank outside template brackets.
    depth = 0;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '<')
            ++depth;
        else if (c == '>')
            --depth;
        else if (c == ' ' && depth == 0)
            start = i + 1;
    }
    return text.substr(start);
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
