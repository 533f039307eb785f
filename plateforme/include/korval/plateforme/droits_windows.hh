// Windows only: files readable and writable by their owner alone, the ACL counterpart of
// mode 0600. The state file, the journal and private saves are created with these rights
// instead of inheriting the folder's, so no other account of the computer can read them.
#pragma once
#include <windows.h>

#include <filesystem>

namespace korval::plateforme {

// Security attributes for CreateFileW: one entry granting the current user full access,
// nothing inherited from the folder. attributs() is nullptr when they could not be built
// (never expected); the caller then refuses to create the file rather than widen it.
class AttributsPrives {
public:
  AttributsPrives();
  ~AttributsPrives();
  AttributsPrives(const AttributsPrives &) = delete;
  AttributsPrives &operator=(const AttributsPrives &) = delete;
  SECURITY_ATTRIBUTES *attributs() { return m_descripteur ? &m_attributs : nullptr; }

private:
  PSECURITY_DESCRIPTOR m_descripteur = nullptr;
  SECURITY_ATTRIBUTES m_attributs{};
};

// True under wine, which keeps no access list of its own on files (it answers one made from
// the Unix mode): owner-only rights can then be neither set nor checked.
bool sousWine();

// True when the file's access list is protected from inheritance and grants access to the
// current user alone.
bool reserveAuProprietaire(const std::filesystem::path &chemin);

} // namespace korval::plateforme
