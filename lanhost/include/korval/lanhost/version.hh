#pragma once
namespace korval::lanhost {
const char *version();
}
