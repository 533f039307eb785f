#include "korval/lanhost/version.hh"
namespace korval::lanhost {
const char *version() { return "1.2.1"; }
} // namespace korval::lanhost
