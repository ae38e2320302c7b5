// Removed once the game tests exist.
#include <gtest/gtest.h>
TEST(Placeholder, Builds) { SUCCEED(); }
