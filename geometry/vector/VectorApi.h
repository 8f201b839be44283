// Export marker of the vector library: only what carries it is visible to callers.
// A library that compiles the algebra into itself defines it empty.
#pragma once

#ifndef VECTOR_API
#define VECTOR_API __attribute__((visibility("default")))
#endif
