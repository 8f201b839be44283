// Export marker of the gem geometry library: the library is built with hidden
// visibility, and only its exported functions carry this.
#pragma once

#define GEOMETRY_API __attribute__((visibility("default")))
