// GLSL sources of the renderers. None carries a version line: the renderer puts the
// version and the define lines of a variant in front.
#pragma once

namespace gem::shaders {

extern const char* const kQuadVertex;
extern const char* const kTracerFragment;
extern const char* const kDilateFragment;
extern const char* const kPostProcessFragment;
extern const char* const kLayerMaskFragment;
extern const char* const kGradientFragment;

}  // namespace gem::shaders
