// The one automatic-backup service of this page, over the desktop's native backup folders,
// and the hook screens read it through. Outside the desktop it exists but is never started.
import { useEffect, useState } from 'preact/hooks';
import { dossiersNatifs } from '../../platform/dossiersSauvegarde';
import { lireStructure } from '../../store';
import { alerteSauvegarde, creerSauvegardesAuto, type VueSauvegardes } from '../../sync';
import { maintenant } from '../../platform/horloge';

export const sauvegardesAuto = creerSauvegardesAuto({ dossiers: dossiersNatifs, structure: lireStructure });

/** Starts the schedule on the desktop (principal device); a no-op elsewhere. */
export function demarrerSauvegardesAuto(): void {
  if (dossiersNatifs.disponible()) void sauvegardesAuto.demarrer();
}

export function useSauvegardesAuto(): VueSauvegardes {
  const [vue, setVue] = useState(sauvegardesAuto.vue());
  useEffect(() => {
    setVue(sauvegardesAuto.vue());
    return sauvegardesAuto.abonner(setVue);
  }, []);
  return vue;
}

/** The warning owner and managers see (banner, dashboard), or null. */
export function useAlerteSauvegarde(): string | null {
  const vue = useSauvegardesAuto();
  if (!vue.disponible) return null;
  // A fresh installation with nothing typed yet has nothing to lose: no warning until then.
  if (!vue.cles && vue.etat.derniereModification === null) return null;
  if (!vue.cles)
    return 'Sauvegardes automatiques non configurées : définissez une phrase de sauvegarde dans les Paramètres.';
  return alerteSauvegarde(vue.etat, maintenant().getTime());
}
