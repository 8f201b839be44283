// Export marker of the vector library: only what carries it is visible to callers.
#pragma once

#define VECTOR_API __attribute__((visibility("default")))
