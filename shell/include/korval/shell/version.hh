#pragma once
namespace korval::shell {
const char *version();
}
