/*
 * Checks that ParseInt32 reads the decimal text "12" as 12.
 */
#include "text/number_text.h"

#include <gtest/gtest.h>

TEST(ParseInt32, AcceptsPlainDecimal) { EXPECT_EQ(varkon::text::ParseInt32("12"), 12); }
