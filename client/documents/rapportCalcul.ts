// The monthly report computed without freezing the screen: the pure computation runs in
// slices, and between two slices the event loop is handed back (`ceder`), with the progress
// reported as a fraction.
import { etapesRapportMensuel, type DonneesRapport, type Mois, type RapportMensuel } from './rapportMensuel';

export interface OptionsCalcul {
  /** Resolves on a later turn of the event loop. */
  ceder: () => Promise<void>;
  /** Fraction done, from 0 to 1. */
  progression?: (fraction: number) => void;
}

export async function calculerRapportParTranches(
  donnees: DonneesRapport,
  periode: Mois,
  aujourdhui: string,
  { ceder, progression }: OptionsCalcul,
): Promise<RapportMensuel> {
  const etapes = etapesRapportMensuel(donnees, periode, aujourdhui);
  for (;;) {
    const r = etapes.next();
    if (r.done) {
      progression?.(1);
      return r.value;
    }
    progression?.(r.value.total ? r.value.faits / r.value.total : 1);
    await ceder();
  }
}
