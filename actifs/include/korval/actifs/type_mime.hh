// MIME types by file extension, one table for the embedded assets, the desktop window and
// the LAN host's development folder, so that a file is served with the same type whichever
// way it is read.
#pragma once
#include <string>
#include <string_view>

namespace korval::actifs {

// MIME type from the file name's extension (case-insensitive), "application/octet-stream" otherwise.
std::string typeMimeParExtension(std::string_view nomFichier);

} // namespace korval::actifs
