// The badge colour of a status, from the words it contains; lists and record sheets share it.
export type CouleurStatut = 'vert' | 'orange' | 'rouge' | 'gris' | 'bleu';

export function couleurStatut(statut: unknown): CouleurStatut {
  const t = String(statut ?? '').toLowerCase();
  const contient = (mots: string[]) => mots.some((m) => t.includes(m));
  if (contient(['pay', 'valid', 'term', 'actif', 'service', 'confirm'])) return 'vert';
  if (contient(['attent', 'cours', 'bas', 'planif', 'garage', 'suivi'])) return 'orange';
  if (contient(['annul', 'rejet', 'retard', 'suspend'])) return 'rouge';
  if (contient(['archiv'])) return 'gris';
  return 'bleu';
}
