// What a collaborator's device is called in the owner's list of connected devices.

const REGLES: [RegExp, string][] = [
  [/android/i, 'Téléphone / Tablette Android'],
  [/iphone|ipad|ios/i, 'iPhone / iPad'],
  [/windows/i, 'Ordinateur Windows'],
  [/mac/i, 'Ordinateur Mac'],
];

export function libelleAppareil(agent: string): string {
  for (const [motif, libelle] of REGLES) if (motif.test(agent)) return libelle;
  return 'Navigateur collaborateur';
}
