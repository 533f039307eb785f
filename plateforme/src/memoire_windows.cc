// The Windows heap decides on its own when freed memory leaves the process; nothing is tuned.
#include "korval/plateforme/memoire.hh"

namespace korval::plateforme {

void garderMemoireLiberee() {}

} // namespace korval::plateforme
