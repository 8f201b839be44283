#include "ShaderLibrary.h"

#include "Shaders.h"

namespace gem {

ShaderLibrary::ShaderLibrary()
{
    m_subroutines["BasicFramework"] = shaders::kBasicFramework;
    m_subroutines["ExtraFramework"] = shaders::kExtraFramework;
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
    // Every splice restarts from the front. The two subroutines hold no "%%" of
    // their own, so the splicing ends once every name in the text is replaced.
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
        text.replace(b, d + 2 - b, found->second);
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
