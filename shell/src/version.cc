/*
 * Reports the program's fixed version number as text.
 */
#include "korval/shell/version.hh"
namespace korval::shell {
const char *version() { return "1.2.1"; }
} // namespace korval::shell
