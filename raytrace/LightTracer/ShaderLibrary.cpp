#include "ShaderLibrary.h"

#include "Shaders.h"

#include <vector>

namespace gem {

ShaderLibrary::ShaderLibrary()
{
    m_subroutines["BasicFramework"] = shaders::kBasicFramework;
    m_subroutines["ExtraFramework"] = shaders::kExtraFramework;
}

bool ShaderLibrary::AddSubroutine(const std::string& name, std::string text)
{
    return m_subroutines.insert_or_assign(name, std::move(text)).second;
}

bool ShaderLibrary::AddShader(const std::string& name, std::string vertexSource, std::string fragmentSource)
{
    return m_shaders.insert_or_assign(name, std::make_pair(std::move(vertexSource), std::move(fragmentSource))).second;
}

std::pair<std::string, std::string> ShaderLibrary::GetShader(const std::string& name)
{
    const auto found = m_shaders.find(name);
    if (found == m_shaders.end()) {
        Fail("Shader '" + name + "' could not be found.\n");
        return {};
    }
    auto sources = found->second;
    Preprocess(sources.first);
    Preprocess(sources.second);
    return sources;
}

// Every failure is kept: the sources are the renderers' own, so a message here is a
// fault of a source, and there are only as many as sources.
void ShaderLibrary::Fail(const std::string& message) { m_errors += message; }

bool ShaderLibrary::Preprocess(std::string& text)
{
    // Every splice restarts from the front, so the subroutine just spliced is expanded
    // before anything after it. The subroutines still open (name and the end of their
    // text) tell a subroutine that names itself, directly or through others, which
    // would otherwise splice for ever.
    struct Open {
        std::string name;
        std::size_t end;
    };
    std::vector<Open> open;
    for (std::size_t b = text.find("%%"); b != std::string::npos; b = text.find("%%")) {
        const std::size_t c = b + 2;
        const std::size_t d = text.find("%%", c);
        if (d == std::string::npos) {
            Fail("Error at symbol " + std::to_string(c) + ": '%%' markers should match.\n");
            return false;
        }
        const std::string name = text.substr(c, d - c);
        const auto found = m_subroutines.find(name);
        if (found == m_subroutines.end()) {
            Fail("Error at symbol " + std::to_string(c) + ": Subroutine \"" + name + "\" could not be found.\n");
            return false;
        }
        while (!open.empty() && open.back().end <= b)
            open.pop_back();
        for (const Open& outer : open)
            if (outer.name == name) {
                Fail("Error at symbol " + std::to_string(c) + ": Subroutine \"" + name + "\" includes itself.\n");
                return false;
            }
        const std::size_t replaced = d + 2 - b;
        text.replace(b, replaced, found->second);
        for (Open& outer : open)
            outer.end = outer.end + found->second.size() - replaced;
        open.push_back({name, b + found->second.size()});
    }
    for (std::size_t c = text.find("@@"); c != std::string::npos; c = text.find("@@", c)) {
        const std::size_t d = text.find("@@", c + 1);
        if (d == std::string::npos) {
            Fail("Error at symbol " + std::to_string(c) + ": '@@' markers should match.\n");
            return false;
        }
        text.replace(c, 2, "\n#");
        text.replace(d, 2, "\n\n");
    }
    return true;
}

}  // namespace gem
