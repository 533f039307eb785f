/*
 * Pins the shell's public version string to 1.2.1.
 */
#include "korval/shell/version.hh"
#include <gtest/gtest.h>
#include <string>
TEST(Version, EstPublique) { EXPECT_EQ(std::string(korval::shell::version()), "1.2.1"); }
