// Stores the module screen's reducer state. Transitions apply at once (not at the next
// render), so that two events in one task (a back action right after a click) see each other.
import { useCallback, useRef, useState } from 'preact/hooks';
import { ETAT_ECRAN_INITIAL, reduireEcran, type ActionEcran, type EtatEcran } from './etatEcran';

export type Envoyer = (action: ActionEcran) => void;

export function useEtatEcran(): { etat: EtatEcran; envoyer: Envoyer; etatRef: { readonly current: EtatEcran } } {
  const [etat, setEtat] = useState<EtatEcran>(ETAT_ECRAN_INITIAL);
  const etatRef = useRef(etat);
  const envoyer = useCallback((action: ActionEcran) => {
    const suivant = reduireEcran(etatRef.current, action);
    if (suivant === etatRef.current) return;
    etatRef.current = suivant;
    setEtat(suivant);
  }, []);
  return { etat, envoyer, etatRef };
}
