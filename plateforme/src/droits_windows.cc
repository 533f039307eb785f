// Owner-only rights on Windows (see droits_windows.hh), written as an SDDL string: "P" cuts
// inheritance, the single ACE gives FILE_ALL_ACCESS to the user this process runs as.
#include "korval/plateforme/droits_windows.hh"

#include <aclapi.h>
#include <sddl.h>

#include <memory>
#include <string>
#include <vector>

namespace korval::plateforme {
namespace {

// The token's user SID, in a buffer that owns it; empty on failure.
std::vector<unsigned char> sidUtilisateur() {
  HANDLE jeton = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &jeton)) return {};
  DWORD taille = 0;
  GetTokenInformation(jeton, TokenUser, nullptr, 0, &taille);
  std::vector<unsigned char> tampon(taille);
  const bool ok = taille > 0 && GetTokenInformation(jeton, TokenUser, tampon.data(), taille, &taille);
  CloseHandle(jeton);
  if (!ok) return {};
  const PSID sid = reinterpret_cast<TOKEN_USER *>(tampon.data())->User.Sid;
  std::vector<unsigned char> copie(GetLengthSid(sid));
  if (!CopySid(static_cast<DWORD>(copie.size()), copie.data(), sid)) return {};
  return copie;
}

} // namespace

AttributsPrives::AttributsPrives() {
  auto sid = sidUtilisateur();
  if (sid.empty()) return;
  wchar_t *texte = nullptr;
  if (!ConvertSidToStringSidW(sid.data(), &texte)) return;
  const std::wstring sddl = L"D:P(A;;FA;;;" + std::wstring(texte) + L")";
  LocalFree(texte);
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &m_descripteur, nullptr))
    m_descripteur = nullptr;
  m_attributs.nLength = sizeof m_attributs;
  m_attributs.lpSecurityDescriptor = m_descripteur;
  m_attributs.bInheritHandle = FALSE;
}

AttributsPrives::~AttributsPrives() {
  if (m_descripteur) LocalFree(m_descripteur);
}

bool reserveAuProprietaire(const std::filesystem::path &chemin) {
  const auto sid = sidUtilisateur();
  if (sid.empty()) return false;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descripteur = nullptr;
  if (GetNamedSecurityInfoW(chemin.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr,
                            &descripteur) != ERROR_SUCCESS)
    return false;
  std::unique_ptr<void, decltype(&LocalFree)> libere(descripteur, &LocalFree);
  SECURITY_DESCRIPTOR_CONTROL controle = 0;
  DWORD revision = 0;
  if (!dacl || !GetSecurityDescriptorControl(descripteur, &controle, &revision) || !(controle & SE_DACL_PROTECTED))
    return false;
  ACL_SIZE_INFORMATION info{};
  if (!GetAclInformation(dacl, &info, sizeof info, AclSizeInformation) || info.AceCount != 1) return false;
  void *ace = nullptr;
  if (!GetAce(dacl, 0, &ace)) return false;
  const auto *autorise = static_cast<ACCESS_ALLOWED_ACE *>(ace);
  if (autorise->Header.AceType != ACCESS_ALLOWED_ACE_TYPE) return false;
  return EqualSid(const_cast<DWORD *>(&autorise->SidStart), const_cast<unsigned char *>(sid.data())) != 0;
}

} // namespace korval::plateforme
