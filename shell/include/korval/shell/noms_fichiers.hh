// Name cleaning for saved files and folders, and the lenient base64 decoding of saved
// contents. Both are pure and shared with the LAN host's state file.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace korval::shell {

// nettoyerNomFichier: every character (a whole UTF-8 sequence counts as one) other than an
// ASCII letter or digit, a space, "_", "-" or "." becomes "_"; then spaces are trimmed at
// both ends, then dots. Returns `defaut` when nothing is left or ".." remains anywhere.
std::string nettoyerNomFichier(std::string_view texte, std::string_view defaut);

// Standard alphabet ("+", "/"). Space, tab, LF, FF and CR are skipped; decoding stops at the
// first "="; leftover bits that do not make a byte are dropped. nullopt when any other
// character appears before the first "=".
std::optional<std::string> decoderBase64(std::string_view texte);

} // namespace korval::shell
