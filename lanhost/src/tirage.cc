// The principal's pull in two steps: a pull hands over every pending change with a cursor,
// and only the cursor's confirmation, once the principal has stored them, lets them leave.
// The cursor names this host's numbering (its instance), so that one read from another state
// file confirms nothing. Called with the state lock held.
#include <algorithm>

#include "api.hh"
#include "garde.hh"
#include "texte.hh"

namespace korval::lanhost {

std::string curseurChangements(EtatHoteWifi &etat) {
  assurerIdentiteHote(etat);
  std::uint64_t dernier = etat.sequence_mutations;
  if (etat.mutations.is_array() && !etat.mutations.empty())
    dernier = membreEntierNonNegatif(etat.mutations.back(), "seq").value_or(dernier);
  return etat.instance + ":" + std::to_string(dernier);
}

std::size_t confirmerChangements(EtatHoteWifi &etat, std::string_view curseur) {
  assurerIdentiteHote(etat);
  const auto deuxPoints = curseur.rfind(':');
  if (deuxPoints == std::string_view::npos || curseur.substr(0, deuxPoints) != etat.instance) return 0;
  // A list changed again since that pull stays flagged for the next one.
  if (etat.comptes_maj && etat.comptes_tires == etat.comptes) etat.comptes_maj = false;
  if (etat.invitations_maj && etat.invitations_tires == etat.invitations) etat.invitations_maj = false;
  etat.comptes_tires = etat.invitations_tires = nullptr;
  const Json nombre = Json::parse(curseur.substr(deuxPoints + 1), nullptr, false);
  const auto jusqua = entierNonNegatif(nombre);
  if (!jusqua || !etat.mutations.is_array()) return 0;
  auto &liste = etat.mutations.get_ref<Json::array_t &>();
  std::size_t n = 0;
  while (n < liste.size() && membreEntierNonNegatif(liste[n], "seq").value_or(0) <= *jusqua) ++n;
  if (n == 0) return 0;
  liste.erase(liste.begin(), liste.begin() + static_cast<std::ptrdiff_t>(n));
  // Those already on disk leave it with the next write; the others were never written.
  SuiviEcriture &s = etat.suivi_ecriture;
  const std::size_t surDisque = std::min(n, s.mutations_ecrites);
  s.mutations_tirees += surDisque;
  s.mutations_ecrites -= surDisque;
  return n;
}

void numeroterChangements(EtatHoteWifi &etat, std::uint64_t dejaDonne) {
  std::uint64_t dernier = std::max(etat.sequence_mutations, dejaDonne);
  if (!etat.mutations.is_array()) return;
  for (const auto &m : etat.mutations)
    if (const auto seq = membreEntierNonNegatif(m, "seq")) dernier = std::max(dernier, *seq);
  // Changes from an older file carry no number: they get the next ones, in their order.
  for (auto &m : etat.mutations)
    if (m.is_object() && !membreEntierNonNegatif(m, "seq")) m["seq"] = ++dernier;
  etat.sequence_mutations = dernier;
}

} // namespace korval::lanhost
