// Says in the settings whether the browser keeps this device's data for good (persistent
// storage granted) or may clear it when space runs short.
import { useEffect, useState } from 'preact/hooks';
import { demanderStockagePersistant, type EtatPersistance } from '../../platform/stockagePersistant';

export const TEXTES_PERSISTANCE: Record<EtatPersistance, string> = {
  accordee: 'Stockage persistant accordé : le navigateur conserve les données de cet appareil.',
  refusee:
    "Stockage persistant refusé : le navigateur pourrait effacer les données de cet appareil s'il manque de place. Faites des sauvegardes régulières.",
  indisponible:
    "Stockage persistant non proposé sur cet appareil (connexion non sécurisée) : les données restent sur l'ordinateur principal.",
};

export function EtatStockage() {
  const [etat, setEtat] = useState<EtatPersistance | null>(null);
  useEffect(() => {
    let actif = true;
    void demanderStockagePersistant().then((e) => actif && setEtat(e));
    return () => {
      actif = false;
    };
  }, []);
  if (!etat) return null;
  return (
    <p class={`korval-etat-stockage ${etat}`} data-etat={etat} role="status">
      {TEXTES_PERSISTANCE[etat]}
    </p>
  );
}
