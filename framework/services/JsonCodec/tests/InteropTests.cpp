#include <gtest/gtest.h>
TEST(Interop, Placeholder) {}
