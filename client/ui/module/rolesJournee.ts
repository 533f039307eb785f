// Who may close the cash, change a payment of a closed day or merge two patient files: the
// owner and the manager. An operator records payments; a reader reads.
export function peutGererCaisse(role: string | undefined): boolean {
  return role === 'proprietaire' || role === 'gestionnaire';
}
