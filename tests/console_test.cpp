#include <gtest/gtest.h>

#include "console/console.h"

namespace nova {
TEST(ConsoleTest, Placeholder) { EXPECT_EQ(numberText(250), " 250 "); }
}  // namespace nova
