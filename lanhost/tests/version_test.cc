/*
 * Checks that the public version() call reports the expected release string.
 */
#include "korval/lanhost/version.hh"
#include <gtest/gtest.h>
#include <string>
TEST(Version, EstPublique) { EXPECT_EQ(std::string(korval::lanhost::version()), "1.2.1"); }
