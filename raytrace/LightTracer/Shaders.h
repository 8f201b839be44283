// GLSL sources of the renderers and the subroutines they splice in (see
// ShaderLibrary). None carries a version line: the renderer puts the version and the
// define lines of a variant in front.
#pragma once

namespace gem::shaders {

extern const char* const kBasicFramework;
extern const char* const kExtraFramework;
extern const char* const kQuadVertex;
extern const char* const kTracerFragment;
extern const char* const kDilateFragment;
extern const char* const kPostProcessFragment;
extern const char* const kLayerMaskFragment;
extern const char* const kGradientFragment;

}  // namespace gem::shaders
