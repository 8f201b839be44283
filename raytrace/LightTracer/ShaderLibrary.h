// The catalogue of GLSL sources that a renderer builds its programs from. Shared
// pieces of GLSL (subroutines) are written once and spliced into the sources that
// name them between "%%" markers; preprocessor lines are written between "@@" markers
// so that they survive in one-line strings. The catalogue makes no OpenGL call.
#pragma once

#include <map>
#include <string>
#include <utility>

namespace gem {

class ShaderLibrary {
public:
    // Holds the subroutines "BasicFramework" and "ExtraFramework" and no shaders.
    ShaderLibrary();

    // Stores a pair of sources under a name, replacing an earlier one; true when the
    // name was new.
    bool AddShader(const std::string& name, std::string vertexSource, std::string fragmentSource);
    // The stored pair, both texts expanded. An unknown name gives two empty texts; a
    // failed expansion gives the text as far as it went. Either leaves a message.
    std::pair<std::string, std::string> GetShader(const std::string& name);
    // Splices the named subroutines, then turns every pair of "@@" markers into a
    // directive line. False, with a message, for unmatched markers or an unknown
    // subroutine.
    bool Preprocess(std::string& text);

    const std::string& Errors() const { return m_errors; }

private:
    void Fail(const std::string& message);

    std::map<std::string, std::string> m_subroutines;
    std::map<std::string, std::pair<std::string, std::string>> m_shaders;
    std::string m_errors;
};

}  // namespace gem
