// PIN input helpers shared by the set-up and sign-in screens.

export const LONGUEUR_PIN = 6;

/** Drops every non-digit and keeps at most six digits. */
export function filtrerPin(saisie: string): string {
  return saisie.replace(/\D/g, '').slice(0, LONGUEUR_PIN);
}

export function statutPin(pin: string, verification: boolean): string {
  if (verification) return 'Vérification sécurisée…';
  if (pin.length === 0) return 'Saisissez vos 6 chiffres';
  if (pin.length < LONGUEUR_PIN) return `${pin.length} / 6 chiffres saisis`;
  return 'PIN complet — prêt à déverrouiller';
}
